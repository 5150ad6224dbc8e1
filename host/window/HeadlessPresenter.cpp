// The presenter without a display.
#include "host/window/HeadlessPresenter.h"

#include "host/base/SystemInfo.h"

#include <mutex>

namespace host {

// Keeps the process's current presenter in one slot guarded by a mutex, starting with the headless
// one, whose screen size comes from the host settings.
SIZE HeadlessPresenter::ScreenSize() const {
    auto screen = GetScreenSize();
    return {screen.width, screen.height};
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
    // A null presenter leaves the current one in place, so the slot is never empty.
    if (presenter)
        PresenterSlot() = std::move(presenter);
}

} // namespace host
