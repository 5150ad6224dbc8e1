// Tests of the instance table: probes and releases, a full table, dead windows, cleanup, racing copies.
#include "monitor/startup/InstanceTable.h"

#include "InstanceChildProcess.h"

#include "host/base/Handle.h"
#include "host/kernel/Event.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Mutex.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The records in use up to the end marker, as key name and status window; -1 in *used for a table
// without an end marker.
std::map<std::string, std::uint32_t> RecordsInUse(int* used) {
    std::map<std::string, std::uint32_t> records;
    *used = -1;
    host::UniqueHandle table(host::OpenFileMappingA(host::FILE_MAP_ALL_ACCESS, 0, kInstanceTableName));
    if (!table)
        return records;
    auto* view =
        static_cast<InstanceRecord*>(host::MapViewOfFile(table.get(), host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (view == nullptr)
        return records;
    for (int i = 0; i < kInstancePositions; ++i) {
        // The cast matters where char is signed: there the byte 0xFF would compare as -1 and the
        // end marker would be missed.
        if (static_cast<unsigned char>(view[i].keyName[0]) == 0xFF) {
            *used = i;
            break;
        }
        // An empty name is a released record inside the used range, so it is passed over without
        // ending the scan. A name met a second time gets its own "<twice> " entry, which makes a
        // comparison with the expected map fail instead of hiding the duplicate.
        if (view[i].keyName[0] != '\0' && !records.emplace(view[i].keyName, view[i].statusWindow).second)
            records["<twice> " + std::string(view[i].keyName)] = view[i].statusWindow;
    }
    host::UnmapViewOfFile(view);
    return records;
}

class InstanceTableTest : public ::testing::Test {
protected:
    orbtest::TempRoot root;
};

TEST_F(InstanceTableTest, ProbeAddsARecordThatItsReleaseFreesAgain) {
    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    ASSERT_EQ(RegisterInstance("Demo Printer", "SIM1:", "alice", 1, nullptr, &existing, &table),
              kInstanceRegistered);
    EXPECT_EQ(existing, nullptr);
    host::UniqueHandle owner(table);
    // A second view of the same memory: the changes made by the calls below appear in it without
    // mapping again.
    auto* records =
        static_cast<InstanceRecord*>(host::MapViewOfFile(table, host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(records, nullptr);
    EXPECT_STREQ(records[0].keyName, "Demo Printer");
    EXPECT_STREQ(records[0].portName, "SIM1:");
    // The end marker has moved to the position right after the one record in use.
    EXPECT_EQ(static_cast<unsigned char>(records[1].keyName[0]), 0xFF);
    ReleaseInstance(table, "DEMO PRINTER", "", "Alice", 1); // names match without regard to case
    EXPECT_EQ(records[0].keyName[0], '\0');
    // A released record is taken again before the table grows.
    host::HANDLE second = nullptr;
    // With no printer name, the port serves as the key.
    ASSERT_EQ(RegisterInstance("", "Ne01:", "bob", 0, nullptr, &existing, &second), kInstanceRegistered);
    host::UniqueHandle secondOwner(second);
    EXPECT_STREQ(records[0].keyName, "Ne01:");
    host::UnmapViewOfFile(records);
}

// A window that registered into the record a probe made, between the probe and its release, stays.
TEST_F(InstanceTableTest, AProbesReleaseLeavesAWindowRegisteredSinceInPlace) {
    host::HANDLE probe = nullptr;
    host::HWND existing = nullptr;
    ASSERT_EQ(RegisterInstance("P", "", "u", 1, nullptr, &existing, &probe), kInstanceRegistered);
    host::UniqueHandle probeOwner(probe);
    host::HANDLE window = nullptr;
    const auto registered = reinterpret_cast<host::HWND>(static_cast<host::UINT_PTR>(0x5678));
    ASSERT_EQ(RegisterInstance("P", "", "u", 1, registered, &existing, &window), kInstanceRegistered);
    host::UniqueHandle windowOwner(window);
    ReleaseInstance(probe, "P", "", "u", 1, nullptr);
    auto* records =
        static_cast<InstanceRecord*>(host::MapViewOfFile(probe, host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(records, nullptr);
    EXPECT_STREQ(records[0].keyName, "P");
    EXPECT_EQ(records[0].statusWindow, 0x5678u);
    ReleaseInstance(window, "P", "", "u", 1, registered);
    EXPECT_EQ(records[0].keyName[0], '\0') << "its own release frees it";
    host::UnmapViewOfFile(records);
}

TEST_F(InstanceTableTest, ReleaseOfOneKindKeepsTheRecordOfAnother) {
    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    // Handles stand in for windows; only the slot bookkeeping is looked at here.
    auto fake = [](unsigned value) {
        return reinterpret_cast<host::HWND>(static_cast<host::UINT_PTR>(value));
    };
    // The fourth argument selects the window field: 0 fills prefsWindow and 1 fills statusWindow.
    // Both registrations share the one record for "P", and releasing kind 1 clears its own field
    // while the name stays for the other.
    ASSERT_EQ(RegisterInstance("P", "", "u", 0, fake(0x1234), &existing, &table), kInstanceRegistered);
    host::UniqueHandle owner(table);
    host::HANDLE other = nullptr;
    ASSERT_EQ(RegisterInstance("P", "", "u", 1, fake(0x5678), &existing, &other), kInstanceRegistered);
    host::UniqueHandle otherOwner(other);
    ReleaseInstance(table, "P", "", "u", 1);
    auto* records =
        static_cast<InstanceRecord*>(host::MapViewOfFile(table, host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    EXPECT_STREQ(records[0].keyName, "P");
    EXPECT_EQ(records[0].statusWindow, 0u);
    EXPECT_EQ(records[0].prefsWindow, 0x1234u);
    host::UnmapViewOfFile(records);
}

// P0 to P62 take 63 records, and P63 is turned away. The handle from P0 stays open throughout, so
// the table survives while the loop closes the others; closing a handle does not free its record.
TEST_F(InstanceTableTest, FullTableRefusesTheSixtyFourthRecord) {
    host::HANDLE first = nullptr;
    host::HWND existing = nullptr;
    ASSERT_EQ(RegisterInstance("P0", "", "u", 1, nullptr, &existing, &first), kInstanceRegistered);
    host::UniqueHandle owner(first);
    for (int i = 1; i < 63; ++i) {
        host::HANDLE table = nullptr;
        ASSERT_EQ(RegisterInstance(("P" + std::to_string(i)).c_str(), "", "u", 1, nullptr, &existing, &table),
                  kInstanceRegistered);
        host::CloseHandle(table);
    }
    host::HANDLE table = nullptr;
    EXPECT_EQ(RegisterInstance("P63", "", "u", 1, nullptr, &existing, &table), kInstanceTableFull);
    host::CloseHandle(table);
}

TEST_F(InstanceTableTest, LiveWindowIsReportedAndADeadOneReplaced) {
    InstanceChild first("Demo Printer", "alice");
    int registered = -1;
    host::HWND window = nullptr;
    // Ready blocks until the child has written its line, so the record is in the table before the
    // test registers the same printer.
    ASSERT_TRUE(first.Ready(registered, window));
    EXPECT_EQ(registered, kInstanceRegistered);

    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    EXPECT_EQ(RegisterInstance("Demo Printer", "", "alice", 1, nullptr, &existing, &table),
              kInstanceAlreadyShown);
    EXPECT_EQ(existing, window);
    host::CloseHandle(table);

    first.Kill(); // dies without releasing its record
    InstanceChild second("Demo Printer", "alice");
    host::HWND replacement = nullptr;
    // The record still names the killed copy's window. Registration succeeds because that window
    // no longer exists, where the live one above led to kInstanceAlreadyShown.
    ASSERT_TRUE(second.Ready(registered, replacement));
    EXPECT_EQ(registered, kInstanceRegistered);
    EXPECT_NE(replacement, window);
}

TEST_F(InstanceTableTest, CleanupClosesTheWindowsOfOtherProcessesAndWaits) {
    InstanceChild a("Printer A", "alice");
    InstanceChild b("Printer B", "alice");
    InstanceChild other("Printer C", "alice");
    int registered = -1;
    host::HWND wa = nullptr, wb = nullptr, wc = nullptr;
    ASSERT_TRUE(a.Ready(registered, wa));
    ASSERT_TRUE(b.Ready(registered, wb));
    ASSERT_TRUE(other.Ready(registered, wc));
    // "printer a" also reaches the window registered as "Printer A", because case is ignored.
    // Printer C is not named and has to survive this call.
    CloseInstancesByName("printer a", "Printer B");
    // WM_CLOSE is sent, not posted: both windows are gone when the call returns.
    EXPECT_FALSE(host::IsWindow(wa));
    EXPECT_FALSE(host::IsWindow(wb));
    EXPECT_TRUE(host::IsWindow(wc));
    CloseAllInstances();
    EXPECT_FALSE(host::IsWindow(wc));
}

TEST_F(InstanceTableTest, CopiesRegisteringAtTheSameMomentEachKeepTheirOwnRecords) {
    // 16 copies of 3 registrations each, all started by one event: without the table's lock two of them
    // regularly take the same free position and one registration is lost.
    constexpr int kCopies = 16;
    constexpr int kAlso = 2;
    // A manual-reset event, initially not set: one SetEvent lets all waiting copies go. An
    // auto-reset event would release a single one.
    host::UniqueHandle gate(host::CreateEventA(nullptr, 1, 0, "InstanceTableTestGate"));
    ASSERT_TRUE(gate);
    std::vector<std::unique_ptr<InstanceChild>> copies;
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(std::make_unique<InstanceChild>(
            "Printer " + std::to_string(i), "alice", "InstanceChildClass",
            std::vector<std::string>{"--gate", "InstanceTableTestGate", "--also", std::to_string(kAlso)}));
    // Setting the event before the last copy waits would let the early ones register ahead of it
    // and weaken the collision this test is after.
    for (auto& copy : copies)
        ASSERT_EQ(copy->Line(), "waiting");
    ASSERT_TRUE(host::SetEvent(gate.get())); // all of them register now
    std::map<std::string, std::uint32_t> registeredWindows;
    for (int i = 0; i < kCopies; ++i) {
        int registered = -1;
        host::HWND window = nullptr;
        ASSERT_TRUE(copies[i]->Ready(registered, window)) << i;
        EXPECT_EQ(registered, kInstanceRegistered) << i;
        const std::string printer = "Printer " + std::to_string(i);
        // A copy registers its one window under three names, for example "Printer 0", "Printer
        // 0/1" and "Printer 0/2".
        registeredWindows[printer] = Word(window);
        for (int k = 1; k <= kAlso; ++k)
            registeredWindows[printer + "/" + std::to_string(k)] = Word(window);
    }
    // One record each, packed from the start: none taken twice, none lost, each with its own window.
    int used = 0;
    EXPECT_EQ(RecordsInUse(&used), registeredWindows);
    // 16 copies with 3 records each make 48, which stays below the 63 the table takes. An end
    // marker at exactly 48 shows that there are no gaps.
    EXPECT_EQ(used, kCopies * (1 + kAlso));
}

TEST_F(InstanceTableTest, LockOfACopyKilledWhileHoldingItIsTakenOver) {
    InstanceChild holder{InstanceChild::LockHolder{}};
    ASSERT_EQ(holder.Line(), "holding");
    // Another copy's handle keeps the lock alive, as a copy waiting for it does.
    host::UniqueHandle lock(host::OpenMutexA(host::SYNCHRONIZE, 0, kInstanceTableLockName));
    ASSERT_TRUE(lock);
    holder.Kill();

    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    ASSERT_EQ(RegisterInstance("Demo Printer", "SIM1:", "alice", 1, nullptr, &existing, &table),
              kInstanceRegistered);
    host::UniqueHandle owner(table);
    int used = 0;
    // The record carries window 0 because the registration passed no window.
    EXPECT_EQ(RecordsInUse(&used), (std::map<std::string, std::uint32_t>{{"Demo Printer", 0}}));
    // The registration took the abandoned lock over and gave it back: the next copy takes it at once,
    // neither still owned nor abandoned (a registration that had only given up waiting would have left
    // it abandoned).
    InstanceChild next{InstanceChild::LockHolder{}};
    // The child says "holding" only when its wait ends with WAIT_OBJECT_0. An abandoned lock gives
    // another result, on which it exits without that line.
    EXPECT_EQ(next.Line(), "holding");
}

TEST_F(InstanceTableTest, WindowNamedInThePortsMappingIsAskedToClose) {
    struct Case {
        const char* what;
        const char* printer;
        const char* port;
        const char* mapping; // nullptr: none
        bool windowInMapping;
        int result;
    } cases[] = {
        {"the port of a printer names the mapping", "Demo Printer", "SIM1:", "N_ORBS_SIM1:", true, 1},
        {"backslashes become slashes", "Shared", "\\\\srv\\queue", "N_ORBS_//srv/queue", true, 1},
        {"without a printer the bare prefix", "", "SIM1:", "N_ORBS_", true, 1},
        {"a first word of 0 names no window", "Demo Printer", "SIM1:", "N_ORBS_SIM1:", false, 0},
        {"no mapping", "Demo Printer", "SIM1:", nullptr, true, 0},
        {"a mapping of another port", "Demo Printer", "SIM1:", "N_ORBS_SIM2:", true, 0},
    };
    for (const Case& c : cases) {
        InstanceChild copy("Demo Printer", "alice");
        int registered = -1;
        host::HWND window = nullptr;
        ASSERT_TRUE(copy.Ready(registered, window)) << c.what;
        // Declared inside the loop so that the section is gone before the next case. Otherwise "no
        // mapping" would still find the N_ORBS_SIM1: section of the case before it.
        host::UniqueHandle mapping;
        if (c.mapping != nullptr) {
            mapping = MakeMapping(c.mapping, c.windowInMapping ? Word(window) : 0);
            ASSERT_TRUE(mapping) << c.what;
        }
        EXPECT_EQ(CloseMappedWindow(c.printer, c.port), c.result) << c.what;
        // Sent, not posted: a window asked to close is gone when the call returns.
        EXPECT_EQ(host::IsWindow(window) != 0, c.result == 0) << c.what;
    }
}

TEST_F(InstanceTableTest, WindowsOfAClassAreClosedOneAfterAnother) {
    InstanceChild a("Background 1", "alice", "ORB3V3SBackMon01WClass");
    InstanceChild b("Background 2", "alice", "ORB3V3SBackMon01WClass");
    int registered = -1;
    host::HWND wa = nullptr, wb = nullptr;
    ASSERT_TRUE(a.Ready(registered, wa));
    ASSERT_TRUE(b.Ready(registered, wb));
    // The result is 1 with two windows closed, so it is not a count; the search below shows that
    // none is left.
    EXPECT_EQ(CloseWindowsOfClass("ORB3V3SBackMon01WClass"), 1);
    EXPECT_EQ(host::FindWindowA("ORB3V3SBackMon01WClass", nullptr), nullptr);
}

TEST_F(InstanceTableTest, WindowThatIgnoresCloseIsLeftOnceTheWaitIsOver) {
    // This window never goes away, so the call runs through its whole wait; a step of 1 sets how
    // long that takes.
    SetCloseWaitStep(1);
    InstanceChild stubborn("Background", "alice", "ORB3V3SBackMon01WClass", {"--ignore-close"});
    int registered = -1;
    host::HWND window = nullptr;
    ASSERT_TRUE(stubborn.Ready(registered, window));
    // The result is 1 here too, although the window stays open, so callers can't take it as proof
    // that the windows are gone.
    EXPECT_EQ(CloseWindowsOfClass("ORB3V3SBackMon01WClass"), 1);
    // This line comes from the child's WM_CLOSE handler and proves that the request arrived and
    // was refused, not that it was never made.
    EXPECT_EQ(stubborn.Line(), "asked");
    EXPECT_TRUE(host::IsWindow(window));
    EXPECT_TRUE(stubborn.Running());
}

} // namespace
