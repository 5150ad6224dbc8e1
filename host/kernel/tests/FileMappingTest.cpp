// Tests of shared sections: shared views, argument checks, lifetime across processes and their deaths.
#include "host/kernel/FileMapping.h"

#include "HelperProcess.h"
#include "host/base/LastError.h"
#include "host/kernel/Wait.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

namespace host {
namespace {

// Checks sections that have no file behind them, by writing through one view and reading through
// another, in this process or in the helper program. A section lives as long as a handle or a view
// of it remains in some process: until then creating it again reports ERROR_ALREADY_EXISTS and
// shows the old bytes, and afterwards it starts new and zero-filled. Creation succeeds in both
// cases, so the tests read the last error straight after it. The helper writes its report after
// filling the section, so a test that has the report can rely on the bytes.
HANDLE CreateSection(const char* name, DWORD size, DWORD protection = PAGE_READWRITE) {
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protection, 0, size, name);
}

bool AllZero(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(FileMapping, ViewsOfOneSectionShareTheirBytes) {
    orbtest::TempRoot root;
    for (const char* name : {static_cast<const char*>(nullptr), "OrbV3MapFile_Page_01"}) {
        UniqueHandle section(CreateSection(name, 200000));
        ASSERT_TRUE(section);
        // A length of 0 maps from the offset to the end of the section, here all 200000 bytes.
        auto* whole = static_cast<char*>(MapViewOfFile(section.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
        // The offset of a view must be a multiple of 64 KiB, so 65536 is the smallest one above
        // zero. This view starts at the byte that whole + 65536 names.
        auto* tail = static_cast<char*>(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 65536, 100));
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(tail, nullptr);
        // Must come before the write below, since it checks that a new section is all zero.
        EXPECT_TRUE(AllZero(whole, 200000));
        std::strcpy(whole + 65536, "shared");
        EXPECT_STREQ(tail, "shared");
        EXPECT_TRUE(UnmapViewOfFile(tail));
        EXPECT_TRUE(UnmapViewOfFile(whole));
    }
}

TEST(FileMapping, ArgumentsAreCheckedAsWindowsDoes) {
    orbtest::TempRoot root;
    EXPECT_EQ(CreateSection("empty", 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    UniqueHandle section(CreateSection("checked", 4096));
    // 4096 is a page boundary but no multiple of 64 KiB, so the offset is refused for its
    // alignment.
    EXPECT_EQ(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
    // One byte more than the section's 4096 is refused, not cut down to fit.
    EXPECT_EQ(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 4097), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    int local = 0;
    // The address of a local variable belongs to no view.
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));

    UniqueHandle readOnly(CreateSection(nullptr, 4096, PAGE_READONLY));
    // A view cannot ask for more than the section's protection grants: writing is refused, while
    // reading below works.
    EXPECT_EQ(MapViewOfFile(readOnly.get(), FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    void* view = MapViewOfFile(readOnly.get(), FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(view, nullptr);
    UnmapViewOfFile(view);
}

TEST(FileMapping, AViewKeepsTheSectionAfterItsHandlesClose) {
    orbtest::TempRoot root;
    // A plain handle, because the test closes it midway while the view stays mapped.
    HANDLE section = CreateSection("kept by its view", 4096);
    auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
    std::strcpy(view, "still here");
    CloseHandle(section);

    // No handle is open at this point; the view alone keeps both the name and the bytes.
    UniqueHandle again(CreateSection("kept by its view", 4096));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* seen = static_cast<char*>(MapViewOfFile(again.get(), FILE_MAP_READ, 0, 0, 0));
    EXPECT_STREQ(seen, "still here");
    UnmapViewOfFile(seen);
    UnmapViewOfFile(view);
    // The last holder goes here. The views were unmapped above, and either one of them or this
    // handle would have kept the section alive.
    again.reset();

    UniqueHandle fresh(CreateSection("kept by its view", 4096));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* zero = static_cast<char*>(MapViewOfFile(fresh.get(), FILE_MAP_READ, 0, 0, 0));
    EXPECT_TRUE(AllZero(zero, 4096));
    UnmapViewOfFile(zero);
}

TEST(FileMapping, ASectionIsSharedAcrossProcessesWhileAnyHoldsIt) {
    orbtest::TempRoot root;
    const std::string report = root.path() + "/held";
    orbtest::HelperProcess holder("hold-section OrbV3MapFile_Page_01 8192 \"from the helper\" \"" + report +
                                  "\"");
    // "new" shows that the helper created the section, so the ERROR_ALREADY_EXISTS below is due to
    // the helper's hold on it.
    ASSERT_EQ(orbtest::AwaitReport(report), "new");

    UniqueHandle section(CreateSection("OrbV3MapFile_Page_01", 8192));
    ASSERT_TRUE(section);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* view = static_cast<char*>(MapViewOfFile(section.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view, "from the helper");

    // Our writes are seen by another process that opens it.
    std::strcpy(view, "from the test");
    const std::string readReport = root.path() + "/read";
    orbtest::HelperProcess reader("read-section OrbV3MapFile_Page_01 \"" + readReport + "\"");
    EXPECT_EQ(orbtest::AwaitReport(readReport), "from the test");
    EXPECT_EQ(reader.Join(), 0u);

    // The holder is killed; we still hold the section, so it keeps its bytes.
    kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    // Waits for the holder's real end, since kill returns without waiting for it. SIGKILL gives
    // the holder no chance to clean up.
    ASSERT_EQ(WaitForSingleObject(holder.handle(), 5000), WAIT_OBJECT_0);
    EXPECT_STREQ(view, "from the test");
    UnmapViewOfFile(view);
    // With the holder dead and the reader ended, this was the last handle, and the last view went
    // just before it.
    section.reset();

    // All gone: the next creator finds it new and zero-filled.
    UniqueHandle fresh(CreateSection("OrbV3MapFile_Page_01", 8192));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* zero = static_cast<char*>(MapViewOfFile(fresh.get(), FILE_MAP_READ, 0, 0, 0));
    EXPECT_TRUE(AllZero(zero, 8192));
    UnmapViewOfFile(zero);
}

TEST(FileMapping, ASectionWhoseOnlyHolderWasKilledIsGone) {
    orbtest::TempRoot root;
    const std::string report = root.path() + "/held";
    {
        orbtest::HelperProcess holder("hold-section stale 4096 leftover \"" + report + "\"");
        ASSERT_EQ(orbtest::AwaitReport(report), "new");
        kill(static_cast<pid_t>(holder.processId()), SIGKILL);
        ASSERT_EQ(WaitForSingleObject(holder.handle(), 5000), WAIT_OBJECT_0);
    }
    UniqueHandle fresh(CreateSection("stale", 4096));
    // A section left behind by a killed process counts as gone: its name is free, and its text
    // "leftover" must not show in the new one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* zero = static_cast<char*>(MapViewOfFile(fresh.get(), FILE_MAP_READ, 0, 0, 0));
    EXPECT_TRUE(AllZero(zero, 4096));
    UnmapViewOfFile(zero);
}

TEST(FileMapping, OfManyProcessesCreatingAtOnceExactlyOneFindsItNew) {
    orbtest::TempRoot root;
    constexpr int kProcesses = 8;
    std::vector<std::unique_ptr<orbtest::HelperProcess>> helpers;
    // All helpers are started before the first report is read, so that their creations overlap.
    // Each one holds the section until the vector's end kills it, so a late starter cannot find
    // the name free again and report "new" a second time.
    for (int i = 0; i < kProcesses; ++i)
        helpers.push_back(std::make_unique<orbtest::HelperProcess>(
            "hold-section race 4096 x \"" + root.path() + "/held" + std::to_string(i) + "\""));
    int created = 0;
    for (int i = 0; i < kProcesses; ++i) {
        const std::string report = orbtest::AwaitReport(root.path() + "/held" + std::to_string(i));
        // Also catches a helper that never reported, for which AwaitReport answers an empty
        // string.
        EXPECT_TRUE(report == "new" || report == "existed") << report;
        created += report == "new";
    }
    EXPECT_EQ(created, 1);
}

} // namespace
} // namespace host
