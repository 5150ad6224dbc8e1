// The display's watch on the clipboard: change notices and text the display's other programs hold.
#include "host/window/ClipboardWatch.h"

#include "host/window/Clipboard.h"
#include "host/window/ClipboardStore.h"
#include "host/window/ClipboardText.h"

#include <mutex>

#include <unistd.h>

namespace host {
namespace {

std::mutex watcherMutex;
ClipboardWatcher& Watcher() {
    // Never deleted, so a call made while the process exits still finds the object.
    static auto* watcher = new ClipboardWatcher;
    return *watcher;
}

// Apart from the watcher's: a source may wait for the display while a change is told.
std::mutex sourceMutex;
ClipboardSource& Source() {
    static auto* source = new ClipboardSource;
    return *source;
}

} // namespace

void SetClipboardWatcher(ClipboardWatcher watcher) {
    std::lock_guard guard(watcherMutex);
    Watcher() = std::move(watcher);
}

void NotifyClipboardWatcher(bool holdsText) {
    std::lock_guard guard(watcherMutex);
    if (Watcher())
        Watcher()(holdsText);
}

void SetClipboardSource(ClipboardSource source) {
    std::lock_guard guard(sourceMutex);
    Source() = std::move(source);
}

bool ReadClipboardSource(std::string* utf8) {
    std::lock_guard guard(sourceMutex);
    return Source() && Source()(utf8);
}

std::string ClipboardSessionName() {
    return ClipboardDirectory() + ":" + std::to_string(geteuid());
}

bool ClipboardTextAsUtf8(std::string* text) {
    ClipboardContent content = ReadClipboardContent(ClipboardDirectory());
    const ClipboardContent::Datum* best = nullptr;
    // The first text datum is taken and only CF_UNICODETEXT replaces it: of CF_OEMTEXT, CF_TEXT
    // and CF_UNICODETEXT the last wins; without it, CF_OEMTEXT does.
    for (const auto& datum : content.data)
        if (IsClipboardTextFormat(datum.format) && (best == nullptr || datum.format == CF_UNICODETEXT))
            best = &datum;
    if (best == nullptr)
        return false;
    *text = ClipboardTextToUtf8(best->format, best->bytes, content.textCodePage);
    return true;
}

} // namespace host
