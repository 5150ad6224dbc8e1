// Playing one sound on its own worker thread, in pieces, until its end or a stop.
#include "host/sound/Playback.h"

#include <algorithm>

namespace host::sound {

namespace {

// Samples go out in pieces of this length, so that a stop is seen soon after it is asked for.
constexpr std::size_t kPiecesPerSecond = 20;

} // namespace

Playback::Playback(WaveSound sound, std::unique_ptr<SoundOutput> output)
    : sound_(std::move(sound)), output_(std::move(output)),
      worker_([this](std::stop_token stop) { Run(stop); }) {}

Playback::~Playback() {
    Stop();
}

bool Playback::Stop() {
    worker_.request_stop();
    if (worker_.joinable())
        worker_.join();
    return cutShort_; // written by the worker before it ended
}

void Playback::WaitUntilDone() {
    std::unique_lock lock(mutex_);
    doneChanged_.wait(lock, [this] { return done_; });
}

void Playback::Run(std::stop_token stop) {
    const std::size_t frameSize = sound_.FrameSize();
    const std::size_t piece = std::max<std::size_t>(1, sound_.samplesPerSecond / kPiecesPerSecond);
    const std::size_t frames = sound_.FrameCount();
    bool deviceWorks = true;
    for (std::size_t at = 0; at < frames && deviceWorks && !stop.stop_requested(); at += piece) {
        const std::size_t count = std::min(piece, frames - at);
        deviceWorks = output_->Write(sound_.samples.data() + at * frameSize, count, stop);
    }
    if (stop.stop_requested()) {
        output_->Abort();
        cutShort_ = true;
    } else if (deviceWorks)
        output_->Finish();
    MarkDone();
}

void Playback::MarkDone() {
    std::lock_guard lock(mutex_);
    done_ = true;
    doneChanged_.notify_all();
}

} // namespace host::sound
