// The process's shared input, published by the desktop and polled by waiting threads.
#include "host/window/SharedInput.h"

#include <mutex>

namespace host {

namespace {

std::mutex& PublishedMutex() {
    static auto* mutex = new std::mutex; // never destroyed: threads may wait after main
    return *mutex;
}

std::shared_ptr<SharedInput>& Published() {
    static auto* input = new std::shared_ptr<SharedInput>;
    return *input;
}

} // namespace

std::shared_ptr<SharedInput> CurrentSharedInput() {
    std::lock_guard guard(PublishedMutex());
    return Published();
}

void PublishSharedInput(const std::shared_ptr<SharedInput>& input) {
    std::lock_guard guard(PublishedMutex());
    Published() = input;
}

void WithdrawSharedInput(const SharedInput* input) {
    std::lock_guard guard(PublishedMutex());
    if (Published().get() == input)
        Published().reset();
}

} // namespace host
