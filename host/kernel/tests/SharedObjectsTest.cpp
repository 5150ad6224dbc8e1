// Named objects between Linux accounts: in a machine-wide installation they are the machine's, as on
// Windows, so a second account (a forked child dropped to an unused uid) opens the mutex and the section
// a process of the first account made; a self-contained installation's objects stay their owner's.
#include "HelperProcess.h"
#include "host/base/LastError.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/ObjectName.h"
#include "host/kernel/Wait.h"
#include "testing/MachineWideLayout.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

mode_t ModeOfObjectFile(const std::string& run, const char* name) {
    std::string key;
    DWORD error = 0;
    if (!NormalizeObjectName(name, key, error))
        return 0;
    struct stat status {};
    return ::stat((run + "/" + ObjectFileName(key)).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(SharedObjects, MachineWideASecondAccountOpensTheMutexAndSectionOfTheFirst) {
    if (geteuid() != 0)
        GTEST_SKIP() << "dropping to another account needs root";
    orbtest::MachineWideLayout layout;
    if (!layout.SecondUserReachesIt())
        GTEST_SKIP() << "the scratch directory's parents are closed to other accounts";
    // The first account's objects live in processes of their own: a forked child would inherit this
    // process's directory of named objects instead of opening their files.
    const std::string owned = layout.path() + "/first/owned", held = layout.path() + "/first/held";
    orbtest::HelperProcess mutexOwner("hold-mutex \"Global\\shared mutex\" \"" + owned + "\"");
    orbtest::HelperProcess sectionOwner("hold-section \"shared section\" 4096 first-account \"" + held +
                                        "\"");
    ASSERT_EQ(orbtest::AwaitReport(owned), "owned");
    ASSERT_EQ(orbtest::AwaitReport(held), "new");
    EXPECT_EQ(ModeOfObjectFile(layout.runtime(), "shared mutex"), 0666u);
    EXPECT_EQ(ModeOfObjectFile(layout.runtime(), "shared section"), 0666u);

    enum : int { kOpened = 1, kOwnedByTheFirst = 2, kSameMutex = 4, kReadTheSection = 8, kWroteIt = 16 };
    const int seen = layout.RunAsSecondUser([] {
        int result = 0;
        UniqueHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, "Global\\shared mutex"));
        if (mutex)
            result |= kOpened;
        if (mutex && WaitForSingleObject(mutex.get(), 0) == WAIT_TIMEOUT)
            result |= kOwnedByTheFirst;
        UniqueHandle again(CreateMutexA(nullptr, FALSE, "shared mutex"));
        if (again && GetLastError() == ERROR_ALREADY_EXISTS)
            result |= kSameMutex;
        UniqueHandle section(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "shared section"));
        auto* view = section ? static_cast<char*>(MapViewOfFile(section.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0))
                             : nullptr;
        if (view != nullptr && std::strcmp(view, "first-account") == 0)
            result |= kReadTheSection;
        if (view != nullptr) {
            std::strcpy(view, "second-account");
            result |= kWroteIt;
            UnmapViewOfFile(view);
        }
        return result;
    });
    EXPECT_EQ(seen, kOpened | kOwnedByTheFirst | kSameMutex | kReadTheSection | kWroteIt);

    // What the second account wrote is in the first account's section.
    UniqueHandle section(OpenFileMappingA(FILE_MAP_READ, FALSE, "shared section"));
    ASSERT_TRUE(section);
    auto* view = static_cast<const char*>(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view, "second-account");
    UnmapViewOfFile(view);
}

TEST(SharedObjects, SelfContainedObjectFilesStayTheOwnersOwn) {
    orbtest::TempRoot root;
    const mode_t previous = ::umask(0);
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, "own mutex"));
    ::umask(previous);
    ASSERT_TRUE(mutex);
    EXPECT_EQ(ModeOfObjectFile(root.path() + "/run", "own mutex"), 0600u);
}

} // namespace
} // namespace host
