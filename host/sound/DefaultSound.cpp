// The short soft beep that plays in place of a sound that cannot be found.
#include "host/sound/DefaultSound.h"

#include <cmath>
#include <numbers>

namespace host::sound {

WaveSound MakeDefaultSound() {
    constexpr DWORD kRate = 11025;
    constexpr double kPitch = 880.0;   // Hz
    constexpr double kLength = 0.15;   // seconds
    constexpr double kDecay = 0.05;    // seconds for the beep to fall to a third
    constexpr double kLoudness = 60.0; // of the 127 steps of an 8-bit sample
    WaveSound sound;
    sound.channels = 1;
    sound.samplesPerSecond = kRate;
    sound.bitsPerSample = 8;
    const auto frames = static_cast<std::size_t>(kRate * kLength);
    sound.samples.reserve(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double value = kLoudness * std::exp(-t / kDecay) * std::sin(2 * std::numbers::pi * kPitch * t);
        sound.samples.push_back(static_cast<BYTE>(128 + std::lround(value)));
    }
    return sound;
}

} // namespace host::sound
