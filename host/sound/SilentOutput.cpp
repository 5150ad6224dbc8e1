// The silent output: a clock that takes a sound's time when no ALSA device plays it.
#include "host/sound/SoundOutput.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host::sound {

namespace {

// Keeps the sound's time so that a silent sound can be cut short and replaced as a heard one can.
class SilentOutput final : public SoundOutput {
public:
    explicit SilentOutput(DWORD samplesPerSecond) : samplesPerSecond_(samplesPerSecond) {}

    bool Write(const BYTE*, std::size_t count, std::stop_token stop) override {
        const auto duration = std::chrono::microseconds(count * 1000000 / samplesPerSecond_);
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, stop, duration, [] { return false; });
        return true;
    }
    void Finish() override {}
    void Abort() override {}
    std::string Name() const override { return "silent"; }

private:
    DWORD samplesPerSecond_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
};

} // namespace

std::unique_ptr<SoundOutput> MakeSilentOutput(const WaveSound& format) {
    return std::make_unique<SilentOutput>(format.samplesPerSecond);
}

} // namespace host::sound
