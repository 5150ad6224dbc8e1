// The clipboard while a thread of this process has it open: the lock, the data as blocks, and what
// changed; everything else reads what the last closer published (ClipboardStore.h).
#include "host/window/Clipboard.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/kernel/Thread.h"
#include "host/window/ClipboardStore.h"
#include "host/window/ClipboardText.h"
#include "host/window/ClipboardWatch.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace host {
namespace {

// One format while the clipboard is open.
struct HeldDatum {
    UINT format = 0;
    std::vector<BYTE> bytes; // as published, for data read at opening
    HGLOBAL block = nullptr; // the clipboard's block of it, once there is one
    bool given = false;      // the block came from SetClipboardData: it holds the data
};

struct OpenState {
    std::unique_ptr<ClipboardLock> lock;
    DWORD thread = 0;
    HWND window = nullptr;
    DWORD owner = 0;
    UINT textCodePage = 0;
    std::vector<HeldDatum> data;
    std::vector<HeldDatum> converted; // text formats made on demand: handed out, never published
    bool changed = false;
};

std::mutex clipboardMutex;
std::unique_ptr<OpenState>& Open() {
    static auto* state = new std::unique_ptr<OpenState>;
    return *state;
}

// The open state when the calling thread opened the clipboard; else null with ERROR_CLIPBOARD_NOT_OPEN.
OpenState* OpenedByThisThread() {
    auto& state = Open();
    if (state && state->thread == GetCurrentThreadId())
        return state.get();
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
}

std::vector<BYTE> BytesOf(const HeldDatum& datum) {
    if (!datum.given)
        return datum.bytes;
    SIZE_T size = GlobalSize(datum.block);
    auto* data = static_cast<const BYTE*>(GlobalLock(datum.block));
    std::vector<BYTE> bytes;
    if (data != nullptr)
        bytes.assign(data, data + size);
    GlobalUnlock(datum.block);
    return bytes;
}

HGLOBAL BlockOf(const std::vector<BYTE>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (block == nullptr)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

void FreeBlocks(std::vector<HeldDatum>& data) {
    for (auto& datum : data)
        if (datum.block != nullptr)
            GlobalFree(datum.block);
    data.clear();
}

// The formats in the order they were put, then the text formats that the ones there convert to.
std::vector<UINT> ListedFormats(const std::vector<UINT>& present) {
    std::vector<UINT> listed = present;
    bool hasText = std::any_of(present.begin(), present.end(), IsClipboardTextFormat);
    if (!hasText)
        return listed;
    for (UINT text : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})
        if (std::find(present.begin(), present.end(), text) == present.end())
            listed.push_back(text);
    return listed;
}

// The formats there now: this process's pending ones while it has the clipboard open, else the
// published ones.
std::vector<UINT> FormatsNow() {
    std::vector<UINT> present;
    {
        std::lock_guard guard(clipboardMutex);
        if (auto& state = Open()) {
            for (const auto& datum : state->data)
                present.push_back(datum.format);
            return ListedFormats(present);
        }
    }
    for (const auto& datum : ReadClipboardContent(ClipboardDirectory()).data)
        present.push_back(datum.format);
    return ListedFormats(present);
}

HeldDatum* Find(std::vector<HeldDatum>& data, UINT format) {
    auto it = std::find_if(data.begin(), data.end(), [&](const HeldDatum& d) { return d.format == format; });
    return it == data.end() ? nullptr : &*it;
}

// A text format converted from the text there (CF_UNICODETEXT first: it loses nothing), or null.
HGLOBAL Convert(OpenState& state, UINT format) {
    if (!IsClipboardTextFormat(format))
        return nullptr;
    const HeldDatum* source = Find(state.data, CF_UNICODETEXT);
    for (UINT text : {CF_TEXT, CF_OEMTEXT})
        if (source == nullptr)
            source = Find(state.data, text);
    if (source == nullptr)
        return nullptr;
    HGLOBAL block =
        BlockOf(ConvertClipboardText(source->format, BytesOf(*source), format, state.textCodePage));
    if (block != nullptr)
        state.converted.push_back(HeldDatum{format, {}, block, false});
    return block;
}

// What a program of the display copied since, when it is not one of this session: it is the clipboard's
// content for this opening, as CF_UNICODETEXT with no owner window, as when another program empties the
// clipboard and puts its text. It is not published: it stays the display's until an opener changes it.
void TakeTextOfDisplay(OpenState& state, const std::string& utf8) {
    std::vector<BYTE> bytes(utf8.begin(), utf8.end());
    FreeBlocks(state.data);
    FreeBlocks(state.converted);
    state.owner = 0;
    // CF_TEXT is made from it in this process's code page, with '?' for what the code page lacks.
    state.textCodePage = GetACP();
    state.data.push_back(HeldDatum{
        CF_UNICODETEXT, ConvertClipboardText(CF_TEXT, bytes, CF_UNICODETEXT, CP_UTF8), nullptr, false});
}

} // namespace

BOOL OpenClipboard(HWND window) {
    if (window != nullptr && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard guard(clipboardMutex);
        auto& state = Open();
        if (state) {
            if (state->thread == GetCurrentThreadId() && state->window == window)
                return TRUE;
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        auto lock = std::make_unique<ClipboardLock>();
        if (!lock->held()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        ClipboardContent content = ReadClipboardContent(lock->directory());
        state = std::make_unique<OpenState>();
        state->lock = std::move(lock);
        state->thread = GetCurrentThreadId();
        state->window = window;
        state->owner = content.owner;
        state->textCodePage = content.textCodePage;
        for (auto& datum : content.data)
            state->data.push_back(HeldDatum{datum.format, std::move(datum.bytes), nullptr, false});
    }
    // Asked without the mutex, since the display's program may take a while to answer; meanwhile the
    // clipboard is this thread's (other threads are refused), so nobody else touches the state.
    std::string utf8;
    if (ReadClipboardSource(&utf8)) {
        std::lock_guard guard(clipboardMutex);
        if (OpenState* state = Open().get(); state != nullptr && state->thread == GetCurrentThreadId())
            TakeTextOfDisplay(*state, utf8);
    }
    return TRUE;
}

BOOL CloseClipboard() {
    bool changed = false, holdsText = false, published = true;
    DWORD error = 0;
    {
        std::lock_guard guard(clipboardMutex);
        OpenState* state = OpenedByThisThread();
        if (state == nullptr)
            return FALSE;
        changed = state->changed;
        if (changed) {
            ClipboardContent content;
            content.owner = state->owner;
            content.textCodePage = state->textCodePage;
            for (const auto& datum : state->data) {
                content.data.push_back(ClipboardContent::Datum{datum.format, BytesOf(datum)});
                holdsText = holdsText || IsClipboardTextFormat(datum.format);
            }
            published = WriteClipboardContent(state->lock->directory(), content, &error);
        }
        FreeBlocks(state->data);
        FreeBlocks(state->converted);
        Open().reset();
    }
    if (!published) {
        SetLastError(error);
        return FALSE;
    }
    // Told without the clipboard's lock: the display reads the published text when asked for it.
    if (changed)
        NotifyClipboardWatcher(holdsText);
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard guard(clipboardMutex);
    OpenState* state = OpenedByThisThread();
    if (state == nullptr)
        return FALSE;
    FreeBlocks(state->data);
    FreeBlocks(state->converted);
    state->owner = HwndValue(state->window);
    state->textCodePage = 0;
    state->changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard guard(clipboardMutex);
    OpenState* state = OpenedByThisThread();
    if (state == nullptr)
        return nullptr;
    if (format == 0 || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (IsClipboardTextFormat(format)) {
        // Text just put is in this process's code page; conversions made from the old text are stale.
        state->textCodePage = GetACP();
        FreeBlocks(state->converted);
    }
    HeldDatum* datum = Find(state->data, format);
    if (datum == nullptr) {
        state->data.push_back(HeldDatum{format, {}, nullptr, false});
        datum = &state->data.back();
    }
    if (datum->block != nullptr && datum->block != data)
        GlobalFree(datum->block);
    *datum = HeldDatum{format, {}, data, true};
    state->changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard guard(clipboardMutex);
    OpenState* state = OpenedByThisThread();
    if (state == nullptr)
        return nullptr;
    if (HeldDatum* datum = Find(state->data, format)) {
        if (datum->block == nullptr)
            datum->block = BlockOf(datum->bytes);
        return datum->block;
    }
    if (HeldDatum* converted = Find(state->converted, format))
        return converted->block;
    return Convert(*state, format);
}

BOOL IsClipboardFormatAvailable(UINT format) {
    std::vector<UINT> listed = FormatsNow();
    return format != 0 && std::find(listed.begin(), listed.end(), format) != listed.end();
}

int CountClipboardFormats() {
    return static_cast<int>(FormatsNow().size());
}

UINT EnumClipboardFormats(UINT format) {
    std::vector<UINT> present;
    {
        std::lock_guard guard(clipboardMutex);
        OpenState* state = OpenedByThisThread();
        if (state == nullptr)
            return 0;
        for (const auto& datum : state->data)
            present.push_back(datum.format);
    }
    std::vector<UINT> listed = ListedFormats(present);
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return listed.empty() ? 0 : listed.front();
    auto it = std::find(listed.begin(), listed.end(), format);
    if (it == listed.end() || ++it == listed.end())
        return 0;
    return *it;
}

HWND GetClipboardOwner() {
    DWORD owner = 0;
    {
        std::lock_guard guard(clipboardMutex);
        if (auto& state = Open())
            owner = state->owner;
        else
            owner = ReadClipboardContent(ClipboardDirectory()).owner;
    }
    HWND window = HwndFromValue(owner);
    return owner != 0 && IsWindow(window) ? window : nullptr;
}

} // namespace host
