// The one place that calls ALSA.
#include "host/sound/SoundOutput.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

namespace host::sound {

namespace {

// A buffer this long keeps the sound smooth and lets a stop take effect soon.
constexpr unsigned kLatencyMicroseconds = 100000;

// ALSA prints its complaints (no card, no configuration) on stderr; here a missing device only means
// that sounds play silently.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaError); });
}

class AlsaOutput final : public SoundOutput {
public:
    AlsaOutput(snd_pcm_t* pcm, std::string device) : pcm_(pcm), device_(std::move(device)) {}
    ~AlsaOutput() override { snd_pcm_close(pcm_); }
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    bool Write(const BYTE* frames, std::size_t count, std::stop_token stop) override {
        const std::size_t frameSize = static_cast<std::size_t>(snd_pcm_frames_to_bytes(pcm_, 1));
        while (count > 0 && !stop.stop_requested()) {
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, frames, count);
            if (written < 0) {
                // An underrun (the worker was late) or a suspend: recover and go on.
                if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0)
                    return false;
                continue;
            }
            frames += static_cast<std::size_t>(written) * frameSize;
            count -= static_cast<std::size_t>(written);
        }
        return true;
    }
    void Finish() override { snd_pcm_drain(pcm_); }
    void Abort() override { snd_pcm_drop(pcm_); }
    std::string Name() const override { return device_; }

private:
    snd_pcm_t* pcm_;
    std::string device_;
};

} // namespace

DeviceState OpenAlsaOutput(const std::string& device, const WaveSound& format, bool waitWhileBusy,
                           std::unique_ptr<SoundOutput>& output) {
    QuietAlsa();
    snd_pcm_t* pcm = nullptr;
    const int opened =
        snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, waitWhileBusy ? 0 : SND_PCM_NONBLOCK);
    if (opened == -EBUSY || opened == -EAGAIN)
        return DeviceState::Busy;
    if (opened < 0)
        return DeviceState::Absent;
    auto alsa = std::make_unique<AlsaOutput>(pcm, device);
    // Opened without waiting only to learn whether it is busy; the samples are written waiting.
    if (!waitWhileBusy && snd_pcm_nonblock(pcm, 0) < 0)
        return DeviceState::Absent;
    const snd_pcm_format_t sampleFormat =
        format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.samplesPerSecond, 1, kLatencyMicroseconds) < 0)
        return DeviceState::Absent;
    output = std::move(alsa);
    return DeviceState::Opened;
}

} // namespace host::sound
