// The desktop session: this process's slot and socket, window handles, and other processes' windows.
#include "host/window/Desktop.h"

#include "host/base/LastError.h"
#include "host/base/Root.h"
#include "host/window/DesktopProtocol.h"
#include "host/window/DesktopServer.h"
#include "host/window/Messages.h"
#include "host/window/PeerLink.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace host {

using namespace desktop;

// The page all processes of the session map: the Z order counter and the foreground window.
struct Desktop::SharedPage {
    // Both fields are reached through atomic_ref, since several processes change them at once. A
    // newly grown file reads as zeros, so the counter starts at 0 and the foreground at no window.
    std::int64_t zCounter;
    std::uint32_t foreground;
};

namespace {

// Slots run from 1 to this value; 0 means that no slot is held, as Join and IsForeign rely on.
constexpr DWORD MaxSlot = (1u << Desktop::SlotBits) - 1;
constexpr DWORD SerialMask = (1u << Desktop::SerialBits) - 1;
// Descriptions and lists come from the peer's listener; one that does not answer in time is passed by.
constexpr int QueryTimeoutMs = 5000;

// Guards the two variables below it. The environment string is the ORB_ROOT value that the current
// desktop was made for, and a difference from it makes Current() switch sessions.
std::mutex currentMutex;
Desktop* current = nullptr;
std::string currentEnvironment;

std::string RootEnvironment() {
    const char* env = std::getenv("ORB_ROOT");
    return env != nullptr ? env : "";
}

// This thread's links to other processes, for the desktop they were made for.
struct Links {
    const Desktop* desktop = nullptr;
    std::map<DWORD, std::shared_ptr<PeerLink>> bySlot;
};
// Being per thread, the links need no mutex. Comparing the desktop's address is enough to notice a
// new session, because Current() keeps earlier desktops alive and their addresses are not reused.
thread_local Links links;

// Returns a shared pointer, so a caller's link outlives a Forget() of its slot. Links are made on
// first use and kept for later calls of the same thread.
std::shared_ptr<PeerLink> LinkTo(Desktop& desktop, DWORD slot) {
    if (links.desktop != &desktop) {
        links.bySlot.clear();
        links.desktop = &desktop;
    }
    auto& link = links.bySlot[slot];
    // A link whose process ended connects anew when it next writes (PeerLink.h).
    if (!link || !link->valid())
        link = std::make_shared<PeerLink>(desktop.SocketPath(slot));
    return link;
}

void Forget(DWORD slot) {
    links.bySlot.erase(slot);
}

// Returns the value after the addition, while fetch_add returns the one before: 7 plus 1 answers
// 8.
std::int64_t AtomicAdd(std::int64_t& value, std::int64_t delta) {
    return std::atomic_ref<std::int64_t>(value).fetch_add(delta) + delta;
}

} // namespace

Desktop& Desktop::Current() {
    std::lock_guard guard(currentMutex);
    std::string environment = RootEnvironment();
    if (current == nullptr || environment != currentEnvironment) {
        // A process that changes its root (test programs do) joins the session of the new root; the old
        // session object stays, unserved, for threads that may still hold it.
        static std::vector<std::unique_ptr<Desktop>> earlier;
        // The serial carries over to the new desktop, so a handle made under the old root is not
        // repeated if the new session gives the same slot number. It must be stored before Join(),
        // which only raises it.
        DWORD serialFloor = 1;
        if (current != nullptr) {
            // Stops the old listener, but the object keeps its slot lock, so no other process can
            // take that slot in the old session.
            current->server_.reset();
            serialFloor = current->nextSerial_.load();
            earlier.emplace_back(current);
        }
        current = new Desktop(InstallRoot());
        current->nextSerial_ = serialFloor;
        currentEnvironment = environment;
        // The result is not used: a desktop that got no slot or socket still becomes current, and
        // its methods cope with a null page and slot 0.
        current->Join();
    }
    return *current;
}

// Null until the first Current(). It neither joins nor looks at ORB_ROOT, so it can return the
// desktop of the root used before a change.
Desktop* Desktop::IfJoined() {
    std::lock_guard guard(currentMutex);
    return current;
}

Desktop::Desktop(std::string root) : root_(std::move(root)) {}

Desktop::~Desktop() {
    // The listener goes before the slot lock, since another process may take the slot and bind its
    // socket as soon as the lock's descriptor is closed.
    server_.reset();
    if (shared_ != nullptr)
        munmap(shared_, sizeof(SharedPage));
    if (slotLockFd_ >= 0)
        close(slotLockFd_);
}

std::string Desktop::SocketPath(DWORD slot) const {
    return directory_ + "/" + std::to_string(slot) + ".sock";
}

// Takes the shared page, then a slot, then the socket of that slot. The page is optional: without
// it the Z order is counted privately and there is no foreground window. Without a slot or a
// listening socket the answer is false.
bool Desktop::Join() {
    directory_ = RootSubdirectory("run") + "/desktop";
    // The result is ignored because the directory usually exists already; if it is really missing,
    // the opens below fail.
    mkdir(directory_.c_str(), 0700);
    // The shared page; growing the file keeps what another process wrote.
    int pageFd = open((directory_ + "/shared").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (pageFd >= 0) {
        struct stat info {};
        // The file must cover the mapping before it is touched, as access to a page wholly beyond
        // the end of a file raises SIGBUS.
        if (fstat(pageFd, &info) == 0 && info.st_size < 4096) [[maybe_unused]]
            int grown = ftruncate(pageFd, 4096);
        void* page = mmap(nullptr, sizeof(SharedPage), PROT_READ | PROT_WRITE, MAP_SHARED, pageFd, 0);
        if (page != MAP_FAILED)
            shared_ = static_cast<SharedPage*>(page);
        // The mapping stays valid after its descriptor is closed.
        close(pageFd);
    }
    // A slot is ours while we hold the lock on its file; the file keeps the next serial across owners.
    for (DWORD slot = 1; slot <= MaxSlot; ++slot) {
        std::string lockPath = directory_ + "/" + std::to_string(slot) + ".lock";
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // Another process holding the slot makes this fail at once instead of waiting, and the
        // next slot is tried. The kernel drops the lock when its holder dies, so slots of ended
        // processes are found again.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        // Handles of this process made under an earlier root stay unique too.
        std::uint32_t serial = 0;
        // A new, short or out-of-range file counts as serial 1. This also covers the 0 that
        // NewWindowHandle stores when the next serial wraps.
        if (pread(fd, &serial, sizeof serial, 0) != sizeof serial || serial == 0 || serial > SerialMask)
            serial = 1;
        // With a floor of 40 from the earlier root and 12 in the file, numbering goes on at 40;
        // with a floor of 1 and 57 in the file, at 57.
        nextSerial_ = std::max<DWORD>(nextSerial_.load(), serial);
        slotLockFd_ = fd;
        slot_ = slot;
        break;
    }
    if (slot_ == 0)
        return false;
    std::string path = SocketPath(slot_);
    sockaddr_un address{};
    int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Equality is refused too, because sun_path must also hold the NUL that the copy below
    // includes.
    if (path.size() >= sizeof address.sun_path || listenFd < 0) {
        if (listenFd >= 0)
            close(listenFd);
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // bind fails on a path that exists. Removing it is right only because the slot's lock is
    // already held, so no running owner is listening there.
    unlink(path.c_str()); // left by the slot's previous owner
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd, 64) != 0) {
        close(listenFd);
        return false;
    }
    server_ = std::make_unique<DesktopServer>(listenFd);
    return true;
}

// A handle is the slot in the high bits and the serial in the low ones, so processes with
// different slots cannot make the same one.
HWND Desktop::NewWindowHandle() {
    DWORD serial = nextSerial_.fetch_add(1);
    // Serial 0 is skipped when the counter wraps, so the serial part of a handle is not 0.
    if ((serial & SerialMask) == 0)
        serial = nextSerial_.fetch_add(1);
    serial &= SerialMask;
    if (slotLockFd_ >= 0) {
        // The next serial is written with each handle, so a process that takes this slot later
        // continues after it and does not soon reuse handles that others may still remember.
        std::uint32_t next = (serial + 1) & SerialMask;
        [[maybe_unused]] auto written = pwrite(slotLockFd_, &next, sizeof next, 0);
    }
    return HwndFromValue((slot_ << SerialBits) | serial);
}

// A handle with slot 0 belongs to no process and is not foreign. While this process has no slot,
// every other handle is.
bool Desktop::IsForeign(HWND hwnd) const {
    DWORD slot = SlotOf(hwnd);
    return slot != 0 && slot != slot_;
}

// Stamps grow across the whole session, so windows of different processes can be compared. With no
// shared page they are ordered within this process only.
std::int64_t Desktop::NextZStamp() {
    static std::int64_t privateCounter = 0;
    return AtomicAdd(shared_ != nullptr ? shared_->zCounter : privateCounter, 1);
}

HWND Desktop::Foreground() const {
    if (shared_ == nullptr)
        return nullptr;
    return HwndFromValue(std::atomic_ref<std::uint32_t>(shared_->foreground).load());
}

void Desktop::SetForeground(HWND hwnd) {
    if (shared_ != nullptr)
        std::atomic_ref<std::uint32_t>(shared_->foreground).store(HwndValue(hwnd));
}

void Desktop::ClearForeground(HWND hwnd) {
    if (shared_ == nullptr)
        return;
    // Clears the foreground only while it is still this window. If another process has made its
    // own window the foreground meanwhile, the exchange fails and that choice stays.
    std::uint32_t expected = HwndValue(hwnd);
    std::atomic_ref<std::uint32_t>(shared_->foreground).compare_exchange_strong(expected, 0);
}

bool Desktop::Describe(HWND hwnd, WindowSummary* summary) {
    DWORD slot = SlotOf(hwnd);
    auto link = LinkTo(*this, slot);
    std::string payload;
    Encode(DescribeRequest{HwndValue(hwnd)}, payload);
    std::string answer;
    bool timedOut = false;
    // The answer is a list, as for ListWindows, and counts only when it holds exactly one window
    // with the handle asked for. The summary is left untouched otherwise.
    WindowList list;
    if (!link->Ask(FrameKind::DescribeWindow, payload, FrameKind::WindowList, false, QueryTimeoutMs, &answer,
                   &timedOut) ||
        !Decode(answer, list) || list.windows.size() != 1 || list.windows[0].hwnd != hwnd) {
        // A link that timed out is kept for the next call; one that failed or answered wrongly is
        // dropped, so the next call connects anew.
        if (!timedOut)
            Forget(slot);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *summary = list.windows[0];
    return true;
}

bool Desktop::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD slot = SlotOf(hwnd);
    std::string payload;
    Encode(PostRequest{HwndValue(hwnd), message, wParam, lParam}, payload);
    // A link that broke since its last use (the peer restarted) is made again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto link = LinkTo(*this, slot);
        if (link->Tell(FrameKind::PostMessage, payload))
            return true;
        // With the slot's entry gone, LinkTo makes a new link for the second attempt.
        Forget(slot);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

// Pointers mean nothing in the peer's process, so the three messages handled here carry their data
// in the request and send lParam as 0. On failure *result is not written, and the last error tells
// why.
bool Desktop::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                   LRESULT* result) {
    SendRequest request{HwndValue(hwnd), message, wParam, lParam, flags, Marshal::None, 0, {}};
    std::size_t textRoom = 0;
    if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Null data is accepted only with a size of 0. The size is checked before the copy, so an
        // oversized block is refused here.
        if (data == nullptr || (data->cbData > 0 && data->lpData == nullptr) || data->cbData > MaxPayload) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        request.marshal = Marshal::CopyData;
        request.dataId = data->dwData;
        request.data.assign(static_cast<const char*>(data->lpData), data->cbData);
        request.lParam = 0;
    } else if (message == WM_SETTEXT) {
        auto* text = reinterpret_cast<LPCSTR>(lParam);
        request.marshal = Marshal::SetText;
        request.data = text != nullptr ? text : "";
        request.lParam = 0;
    } else if (message == WM_GETTEXT) {
        request.marshal = Marshal::GetText;
        textRoom = wParam;
        request.lParam = 0;
        // No room for even a NUL: the answer is 0 characters without asking the peer. The copy at
        // the end relies on this, as it subtracts 1 from the room.
        if (lParam == 0 || wParam == 0) {
            *result = 0;
            return true;
        }
    } else if (CarriesPointer(message)) {
        // Other messages with a pointer have no marshalling here and are refused, rather than
        // handing the peer an address of this process.
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    std::string payload;
    Encode(request, payload);
    DWORD slot = SlotOf(hwnd);
    auto link = LinkTo(*this, slot);
    std::string answer;
    bool timedOut = false;
    // INFINITE becomes -1, no limit. Larger finite values are capped, since 3000000000 would turn
    // negative as an int; it becomes 2147483647.
    int wait = timeout == INFINITE ? -1 : static_cast<int>(std::min<UINT>(timeout, 0x7FFFFFFF));
    Reply reply;
    if (!link->Ask(FrameKind::SendMessage, payload, FrameKind::Reply, (flags & SMTO_BLOCK) == 0, wait,
                   &answer, &timedOut) ||
        !Decode(answer, reply)) {
        if (!timedOut)
            Forget(slot);
        SetLastError(timedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (reply.error != 0) {
        SetLastError(reply.error);
        return false;
    }
    *result = static_cast<LRESULT>(reply.result);
    if (message == WM_GETTEXT) {
        // Copy no more than the caller's room, whatever the peer answered.
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        // With room for 5 and the answer "Window", "Wind" and a NUL are stored and the result is
        // 4.
        std::size_t count = std::min(reply.data.size(), textRoom - 1);
        std::memcpy(buffer, reply.data.data(), count);
        buffer[count] = '\0';
        *result = static_cast<LRESULT>(count);
    }
    return true;
}

// Waits without a limit, unlike Describe. When the peer reports an error, *result is still filled
// from its reply, which Send does not do.
bool Desktop::Operate(HWND hwnd, WindowOperation operation, const OperationArguments& a, LRESULT* result) {
    std::string payload;
    Encode(
        OperateRequest{HwndValue(hwnd), static_cast<std::uint32_t>(operation), a.a, a.b, a.c, a.d, a.e, a.f},
        payload);
    DWORD slot = SlotOf(hwnd);
    auto link = LinkTo(*this, slot);
    std::string answer;
    bool timedOut = false;
    Reply reply;
    if (!link->Ask(FrameKind::Operate, payload, FrameKind::Reply, true, -1, &answer, &timedOut) ||
        !Decode(answer, reply)) {
        Forget(slot);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (reply.error != 0)
        SetLastError(reply.error);
    *result = static_cast<LRESULT>(reply.result);
    return reply.error == 0;
}

std::vector<WindowSummary> Desktop::ForeignTopLevel() {
    std::vector<WindowSummary> all;
    DIR* dir = opendir(directory_.c_str());
    if (dir == nullptr)
        return all;
    // The slots are gathered first and the directory closed before any peer is asked, as each may
    // take up to the timeout.
    std::vector<DWORD> slots;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        unsigned long slot = std::strtoul(entry->d_name, &end, 10);
        // "12.sock" parses as 12 with ".sock" left over and is taken; "12.lock" and "shared" are
        // not. The own slot is left out.
        if (end != entry->d_name && std::strcmp(end, ".sock") == 0 && slot != 0 && slot <= MaxSlot &&
            slot != slot_)
            slots.push_back(static_cast<DWORD>(slot));
    }
    closedir(dir);
    std::string payload;
    Encode(ListRequest{}, payload);
    for (DWORD slot : slots) {
        auto link = LinkTo(*this, slot);
        std::string answer;
        bool timedOut = false;
        WindowList list;
        if (!link->Ask(FrameKind::ListWindows, payload, FrameKind::WindowList, false, QueryTimeoutMs, &answer,
                       &timedOut) ||
            !Decode(answer, list)) {
            // A socket file may outlast its process, so a failure here only skips that slot and
            // the list holds what the others answered.
            Forget(slot);
            continue;
        }
        // Only windows whose handles name the slot they came from are taken.
        for (auto& s : list.windows)
            if (SlotOf(s.hwnd) == slot)
                all.push_back(std::move(s));
    }
    return all;
}

} // namespace host
