// Where the samples of a sound go: an ALSA device, or a silent clock that takes the sound's time.
#pragma once

#include "host/sound/WaveData.h"

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>

namespace host::sound {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays `frames` whole frames, returning when the output has taken them; early when `stop` is
    // requested. False when the device failed.
    virtual bool Write(const BYTE* frames, std::size_t count, std::stop_token stop) = 0;
    // Lets what was written play to its end.
    virtual void Finish() = 0;
    // Drops what was written and has not played yet.
    virtual void Abort() = 0;
    // What the log names it: the device name, or "silent".
    virtual std::string Name() const = 0;
};

enum class DeviceState { Opened, Busy, Absent };

// Opens ALSA's playback device `device` for the sound's format. With `waitWhileBusy` false a busy
// device answers Busy at once. Absent when the device does not exist or refuses the format.
DeviceState OpenAlsaOutput(const std::string& device, const WaveSound& format, bool waitWhileBusy,
                           std::unique_ptr<SoundOutput>& output);

// An output that plays nothing and takes as long as the sound would.
std::unique_ptr<SoundOutput> MakeSilentOutput(const WaveSound& format);

} // namespace host::sound
