// The sound that plays in place of one that cannot be found, as Windows plays its default beep.
#pragma once

#include "host/sound/WaveData.h"

namespace host::sound {

// A short soft beep: 8-bit mono PCM.
WaveSound MakeDefaultSound();

} // namespace host::sound
