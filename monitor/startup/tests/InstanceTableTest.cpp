#include "monitor/startup/InstanceTable.h"

#include "host/base/Handle.h"
#include "host/kernel/FileMapping.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A copy in miniature that registers a status window for a printer and runs until it is closed.
class Child {
public:
    Child(const char* printer, const char* user, const char* className = "InstanceChildClass")
        : process_(ORB_INSTANCE_CHILD, {printer, user, className}) {}

    // The line the child writes once registered: its registration result and its window.
    bool Ready(int& registered, host::HWND& window) {
        unsigned handle = 0;
        if (std::sscanf(process_.ReadLine().c_str(), "ready %d %u", &registered, &handle) != 2)
            return false;
        window = reinterpret_cast<host::HWND>(static_cast<host::UINT_PTR>(handle));
        return true;
    }
    void Kill() {
        process_.Kill();
        process_.Wait();
    }

private:
    orbtest::ChildProcess process_;
};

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
    auto* records =
        static_cast<InstanceRecord*>(host::MapViewOfFile(table, host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(records, nullptr);
    EXPECT_STREQ(records[0].keyName, "Demo Printer");
    EXPECT_STREQ(records[0].portName, "SIM1:");
    EXPECT_EQ(static_cast<unsigned char>(records[1].keyName[0]), 0xFF);
    ReleaseInstance(table, "DEMO PRINTER", "", "Alice", 1); // names match without regard to case
    EXPECT_EQ(records[0].keyName[0], '\0');
    // A released record is taken again before the table grows.
    host::HANDLE second = nullptr;
    ASSERT_EQ(RegisterInstance("", "Ne01:", "bob", 0, nullptr, &existing, &second), kInstanceRegistered);
    host::UniqueHandle secondOwner(second);
    EXPECT_STREQ(records[0].keyName, "Ne01:");
    host::UnmapViewOfFile(records);
}

TEST_F(InstanceTableTest, ReleaseOfOneKindKeepsTheRecordOfAnother) {
    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    // Handles stand in for windows; only the slot bookkeeping is looked at here.
    auto fake = [](unsigned value) {
        return reinterpret_cast<host::HWND>(static_cast<host::UINT_PTR>(value));
    };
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
    Child first("Demo Printer", "alice");
    int registered = -1;
    host::HWND window = nullptr;
    ASSERT_TRUE(first.Ready(registered, window));
    EXPECT_EQ(registered, kInstanceRegistered);

    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    EXPECT_EQ(RegisterInstance("Demo Printer", "", "alice", 1, nullptr, &existing, &table),
              kInstanceAlreadyShown);
    EXPECT_EQ(existing, window);
    host::CloseHandle(table);

    first.Kill(); // dies without releasing its record
    Child second("Demo Printer", "alice");
    host::HWND replacement = nullptr;
    ASSERT_TRUE(second.Ready(registered, replacement));
    EXPECT_EQ(registered, kInstanceRegistered);
    EXPECT_NE(replacement, window);
}

TEST_F(InstanceTableTest, CleanupClosesTheWindowsOfOtherProcessesAndWaits) {
    Child a("Printer A", "alice");
    Child b("Printer B", "alice");
    Child other("Printer C", "alice");
    int registered = -1;
    host::HWND wa = nullptr, wb = nullptr, wc = nullptr;
    ASSERT_TRUE(a.Ready(registered, wa));
    ASSERT_TRUE(b.Ready(registered, wb));
    ASSERT_TRUE(other.Ready(registered, wc));
    CloseInstancesByName("printer a", "Printer B");
    // WM_CLOSE is sent, not posted: both windows are gone when the call returns.
    EXPECT_FALSE(host::IsWindow(wa));
    EXPECT_FALSE(host::IsWindow(wb));
    EXPECT_TRUE(host::IsWindow(wc));
    CloseAllInstances();
    EXPECT_FALSE(host::IsWindow(wc));
}

TEST_F(InstanceTableTest, WindowsOfAClassAreClosedOneAfterAnother) {
    Child a("Background 1", "alice", "ORB3V3SBackMon01WClass");
    Child b("Background 2", "alice", "ORB3V3SBackMon01WClass");
    int registered = -1;
    host::HWND wa = nullptr, wb = nullptr;
    ASSERT_TRUE(a.Ready(registered, wa));
    ASSERT_TRUE(b.Ready(registered, wb));
    EXPECT_EQ(CloseWindowsOfClass("ORB3V3SBackMon01WClass"), 1);
    EXPECT_EQ(host::FindWindowA("ORB3V3SBackMon01WClass", nullptr), nullptr);
}

} // namespace
