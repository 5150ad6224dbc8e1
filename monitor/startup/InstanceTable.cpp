// The instance table the running copies of orbmon share: registering windows, probes and cleanup.
#include "monitor/startup/InstanceTable.h"

#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Thread.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "monitor/startup/FixedText.h"

#include <atomic>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr unsigned char kFree = 0x00;
// The table itself has no lock, so two copies starting for different printers at the same moment could
// take the same free record and one registration would be lost. Our copies take kInstanceTableLockName
// around every change of the table; the wait is bounded, so a stuck holder cannot stop a start.
constexpr host::DWORD kTableLockWait = 5000;
constexpr unsigned char kEndMarker = 0xFF;
// A window that ignores WM_CLOSE must not keep cleanup waiting for ever: it is asked this often.
constexpr int kCloseWaitRounds = 20; // 20 x 500 ms unless a test shortens the step
std::atomic<host::DWORD> closeWaitStep{500};

// Holds the table lock for one change of the table (abandoned by a dead holder: taken over).
class TableLock {
public:
    TableLock() : mutex_(host::CreateMutexA(nullptr, 0, kInstanceTableLockName)) {
        if (mutex_) {
            const host::DWORD waited = host::WaitForSingleObject(mutex_.get(), kTableLockWait);
            held_ = waited == host::WAIT_OBJECT_0 || waited == host::WAIT_ABANDONED;
        }
    }
    ~TableLock() {
        if (held_)
            host::ReleaseMutex(mutex_.get());
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    host::UniqueHandle mutex_;
    bool held_ = false;
};

// One mapped view of the table, unmapped on scope exit.
class TableView {
public:
    explicit TableView(host::HANDLE table)
        : records_(table != nullptr ? static_cast<InstanceRecord*>(host::MapViewOfFile(
                                          table, host::FILE_MAP_ALL_ACCESS, 0, 0, kInstanceTableSize))
                                    : nullptr) {}
    ~TableView() {
        if (records_ != nullptr)
            host::UnmapViewOfFile(records_);
    }
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;
    InstanceRecord* records() const { return records_; }

private:
    InstanceRecord* records_;
};

const char* KeyName(const char* printer, const char* port) {
    if (printer != nullptr && *printer != '\0')
        return printer;
    return port != nullptr ? port : "";
}

bool IsEnd(const InstanceRecord& r) {
    return static_cast<unsigned char>(r.keyName[0]) == kEndMarker;
}
bool IsFree(const InstanceRecord& r) {
    return static_cast<unsigned char>(r.keyName[0]) == kFree;
}

bool Matches(const InstanceRecord& r, const char* key, const char* user) {
    return !IsFree(r) && !IsEnd(r) && strncasecmp(r.keyName, key, sizeof r.keyName) == 0 &&
           strncasecmp(r.userName, user != nullptr ? user : "", sizeof r.userName) == 0;
}

std::uint32_t& Slot(InstanceRecord& r, int kind) {
    switch (kind) {
    case 0:
        return r.prefsWindow;
    case 3:
        return r.kind3Window;
    case 5:
        return r.kind5Window;
    default:
        return r.statusWindow; // kinds 1 and 2
    }
}

host::HWND AsWindow(std::uint32_t value) {
    return reinterpret_cast<host::HWND>(static_cast<host::UINT_PTR>(value));
}

std::uint32_t FromWindow(host::HWND window) {
    return static_cast<std::uint32_t>(reinterpret_cast<host::UINT_PTR>(window));
}

// Sends WM_CLOSE to the windows of a record, preferences first, and waits for each.
void CloseRecordWindows(const InstanceRecord& r) {
    for (std::uint32_t window : {r.prefsWindow, r.kind3Window, r.statusWindow}) {
        if (window != 0)
            host::SendMessageA(AsWindow(window), host::WM_CLOSE, 0, 0);
    }
}

// Closes the windows of every record up to the end marker that `wanted` picks. The windows are taken
// from a copy, because a closing window releases its record meanwhile.
template <class Pick>
void CloseRecords(Pick wanted) {
    host::UniqueHandle table(host::OpenFileMappingA(host::FILE_MAP_ALL_ACCESS, 0, kInstanceTableName));
    if (!table)
        return;
    InstanceRecord copies[kInstancePositions];
    int count = 0;
    {
        TableView view(table.get());
        if (view.records() == nullptr)
            return;
        for (; count < kInstancePositions && !IsEnd(view.records()[count]); ++count)
            copies[count] = view.records()[count];
    }
    for (int i = 0; i < count; ++i) {
        if (!IsFree(copies[i]) && wanted(copies[i]))
            CloseRecordWindows(copies[i]);
    }
}

} // namespace

int RegisterInstance(const char* printer, const char* port, const char* user, int kind, host::HWND window,
                     host::HWND* existing, host::HANDLE* table) {
    if (existing != nullptr)
        *existing = nullptr;
    if (table == nullptr)
        return kInstanceNoTable;
    // Created and marked under the lock, so that no other copy sees the new table before its end marker.
    TableLock lock;
    *table = host::CreateFileMappingA(host::INVALID_HANDLE_VALUE, nullptr, host::PAGE_READWRITE, 0,
                                      kInstanceTableSize, kInstanceTableName);
    if (*table == nullptr)
        return kInstanceNoTable;
    const bool created = host::GetLastError() != static_cast<host::DWORD>(host::ERROR_ALREADY_EXISTS);
    TableView view(*table);
    InstanceRecord* records = view.records();
    if (records == nullptr)
        return kInstanceTableFull;
    if (created)
        records[0].keyName[0] = static_cast<char>(kEndMarker);

    const char* key = KeyName(printer, port);
    int firstFree = -1;
    int end = -1;
    for (int i = 0; i < kInstancePositions; ++i) {
        InstanceRecord& r = records[i];
        if (IsEnd(r)) {
            end = i;
            break;
        }
        if (IsFree(r)) {
            if (firstFree < 0)
                firstFree = i;
            continue;
        }
        if (!Matches(r, key, user))
            continue;
        std::uint32_t& slot = Slot(r, kind);
        if (slot != 0 && host::IsWindow(AsWindow(slot))) {
            if (existing != nullptr)
                *existing = AsWindow(slot);
            return kInstanceAlreadyShown;
        }
        slot = FromWindow(window); // a dead registrant's handle is replaced
        return kInstanceRegistered;
    }

    int position = firstFree;
    if (position < 0) {
        if (end < 0 || end + 1 >= kInstancePositions)
            return kInstanceTableFull; // the end marker needs a position of its own
        position = end;
        records[end + 1].keyName[0] = static_cast<char>(kEndMarker);
    }
    InstanceRecord& r = records[position];
    std::memset(&r, 0, sizeof r);
    CopyFixed(r.portName, port);
    CopyFixed(r.userName, user);
    Slot(r, kind) = FromWindow(window);
    CopyFixed(r.keyName, key); // written last: the record is in use from here on
    return kInstanceRegistered;
}

namespace {

// Releases the record's slot of the kind, when `onlyWindow` is given only while the slot holds that window.
void Release(host::HANDLE table, const char* printer, const char* port, const char* user, int kind,
             const std::uint32_t* onlyWindow) {
    TableLock lock;
    TableView view(table);
    InstanceRecord* records = view.records();
    if (records == nullptr)
        return;
    const char* key = KeyName(printer, port);
    for (int i = 0; i < kInstancePositions && !IsEnd(records[i]); ++i) {
        InstanceRecord& r = records[i];
        if (!Matches(r, key, user))
            continue;
        std::uint32_t& own = Slot(r, kind);
        if (onlyWindow != nullptr && own != *onlyWindow)
            return; // another window has registered here since
        const bool othersEmpty = (&r.statusWindow == &own || r.statusWindow == 0) &&
                                 (&r.prefsWindow == &own || r.prefsWindow == 0) &&
                                 (&r.kind3Window == &own || r.kind3Window == 0) &&
                                 (&r.kind5Window == &own || r.kind5Window == 0);
        if (othersEmpty)
            r.keyName[0] = static_cast<char>(kFree);
        own = 0;
        return;
    }
}

} // namespace

void ReleaseInstance(host::HANDLE table, const char* printer, const char* port, const char* user, int kind) {
    Release(table, printer, port, user, kind, nullptr);
}

void ReleaseInstance(host::HANDLE table, const char* printer, const char* port, const char* user, int kind,
                     host::HWND window) {
    const std::uint32_t registered = FromWindow(window);
    Release(table, printer, port, user, kind, &registered);
}

void CloseInstancesByName(const char* name, const char* secondName) {
    const std::string first = name != nullptr ? name : "";
    const std::string second = secondName != nullptr ? secondName : "";
    CloseRecords([&](const InstanceRecord& r) {
        return (!first.empty() && strncasecmp(r.keyName, first.c_str(), sizeof r.keyName) == 0) ||
               (!second.empty() && strncasecmp(r.keyName, second.c_str(), sizeof r.keyName) == 0);
    });
}

void CloseAllInstances() {
    CloseRecords([](const InstanceRecord& r) { return r.keyName[0] != '\0'; });
}

int CloseMappedWindow(const char* printer, const char* port) {
    // The name comes from the port when a printer is given, else from the (empty) printer name.
    std::string name = std::string("N_ORBS_") +
                       ((printer != nullptr && *printer != '\0') ? (port != nullptr ? port : "") : "");
    for (char& c : name)
        if (c == '\\')
            c = '/';
    host::UniqueHandle mapping(host::OpenFileMappingA(host::FILE_MAP_ALL_ACCESS, 0, name.c_str()));
    if (!mapping)
        return 0;
    auto* words =
        static_cast<std::uint32_t*>(host::MapViewOfFile(mapping.get(), host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (words == nullptr)
        return 0;
    const std::uint32_t window = words[0];
    host::UnmapViewOfFile(words);
    if (window == 0)
        return 0;
    host::SendMessageA(AsWindow(window), host::WM_CLOSE, 0, 0);
    return 1;
}

void SetCloseWaitStep(host::DWORD milliseconds) {
    closeWaitStep = milliseconds;
}

int CloseWindowsOfClass(const char* className) {
    host::HWND asked = nullptr;
    int rounds = 0;
    for (;;) {
        host::HWND window = host::FindWindowA(className, nullptr);
        if (window == nullptr)
            return 1;
        if (window != asked) {
            host::SendMessageA(window, host::WM_CLOSE, 0, 0);
            asked = window;
            rounds = 0;
            continue;
        }
        if (++rounds > kCloseWaitRounds)
            return 1; // it does not close; leave it rather than wait for ever
        host::Sleep(closeWaitStep);
    }
}
