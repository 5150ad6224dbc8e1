// The resource library of the monitored printer's model, where the dialogs, pictures and texts live.
#pragma once

#include "host/base/WinTypes.h"

// The module loaded at start-up and kept in the printer profile; null before that.
host::HMODULE GetResourceModule();
