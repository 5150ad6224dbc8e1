#include "host/window/HeadlessPresenter.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace host {

HeadlessPresenter::HeadlessPresenter() : screen_{1024, 768} {
    const char* size = std::getenv("ORB_SCREEN_SIZE");
    int width = 0;
    int height = 0;
    if (size != nullptr && std::sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
        screen_ = {width, height};
}

namespace {

std::mutex presenterMutex;
std::shared_ptr<Presenter>& PresenterSlot() {
    static auto* slot = new std::shared_ptr<Presenter>(std::make_shared<HeadlessPresenter>());
    return *slot;
}

} // namespace

Presenter& CurrentPresenter() {
    std::lock_guard guard(presenterMutex);
    return *PresenterSlot();
}

void SetPresenter(std::shared_ptr<Presenter> presenter) {
    std::lock_guard guard(presenterMutex);
    if (presenter)
        PresenterSlot() = std::move(presenter);
}

} // namespace host
