// One sound playing on its own worker thread, until its end or until it is stopped.
#pragma once

#include "host/sound/SoundOutput.h"
#include "host/sound/WaveData.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace host::sound {

class Playback {
public:
    // Starts the worker at once.
    Playback(WaveSound sound, std::unique_ptr<SoundOutput> output);
    // Stops the sound and waits for the worker.
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Stops the sound and waits for the worker: true when it was still playing. Called by one thread
    // at a time (PlaySoundA's lock).
    bool Stop();
    // Waits until the sound has ended or was stopped; any thread.
    void WaitUntilDone();

private:
    void Run(std::stop_token stop);
    void MarkDone();

    WaveSound sound_;
    std::unique_ptr<SoundOutput> output_;
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    bool cutShort_ = false;
    std::jthread worker_; // last: it starts when everything it uses is there
};

} // namespace host::sound
