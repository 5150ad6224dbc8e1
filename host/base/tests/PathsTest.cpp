// Tests of the virtual drive: drive C in any spelling, names without case, double-byte names, temp files.
#include "host/base/Paths.h"

#include "host/base/LastError.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// Checks how Windows paths turn into native ones, and the calls that give out system directories
// and temp file names. The tests build a tree below the root's drive_c with native file calls,
// name it through Windows spellings and compare the result with the exact native path. Paths that
// come back in Windows form go through ResolvePath again before the file system is asked about
// them. gtest makes a new fixture object for each test, so each has its own root object. Code page
// and current directory belong to the whole process, so tests that change them do so for a limited
// stretch.
class PathsTest : public ::testing::Test {
protected:
    std::string Drive() const { return root_.path() + "/drive_c"; }
    // Takes a native path with forward slashes and exact case, so the tree doesn't depend on the
    // mapping under test. The temporary stream closes at the end of its statement, so the one-byte
    // file is complete when the next call looks for it.
    void MakeFile(const std::string& relative) {
        fs::create_directories(fs::path(Drive() + "/" + relative).parent_path());
        std::ofstream(Drive() + "/" + relative) << "x";
    }
    orbtest::TempRoot root_;
};

struct MappingCase {
    const char* windows;
    const char* native; // below drive_c
};

// One file serves all rows, so only the spelling varies. "." and "x\.." drop out although no x
// exists, and ".." at the top of the drive stays there. A trailing separator is dropped, so "C:\"
// gives drive_c with no slash after it.
TEST_F(PathsTest, MapsDriveCWithAnyCaseAndSeparator) {
    MakeFile("Windows/System32/Foo.INI");
    const MappingCase cases[] = {
        {"C:\\Windows\\System32\\Foo.INI", "/Windows/System32/Foo.INI"},
        {"c:\\WINDOWS\\SYSTEM32\\foo.ini", "/Windows/System32/Foo.INI"},
        {"C:/windows/system32/FOO.ini", "/Windows/System32/Foo.INI"},
        {"c:\\windows/System32\\\\foo.INI", "/Windows/System32/Foo.INI"},
        {"\\WINDOWS\\system32", "/Windows/System32"},
        {"C:\\WINDOWS\\SYSTEM32\\", "/Windows/System32"},
        {"C:\\windows\\.\\x\\..\\system32\\foo.ini", "/Windows/System32/Foo.INI"},
        {"C:\\..\\..\\windows", "/Windows"},
        {"C:\\WINDOWS\\NewDir\\Sub\\x.txt", "/Windows/NewDir/Sub/x.txt"}, // missing names stay as given
        {"C:\\", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(c.windows), Drive() + c.native) << c.windows;
}

// Needs a native file system that tells case apart, as data and Data stand side by side. "DATA"
// matches neither exactly and takes Data, since 'D' (0x44) comes before 'd' (0x64).
TEST_F(PathsTest, ExactNameWinsOverOneDifferingInCase) {
    MakeFile("data/a");
    MakeFile("Data/b");
    EXPECT_EQ(ResolvePath("C:\\data\\a"), Drive() + "/data/a");
    // No Data/a exists, yet the answer stays in Data: an exact match on a directory is final, and
    // the missing last name doesn't send the search back to data/a.
    EXPECT_EQ(ResolvePath("C:\\Data\\a"), Drive() + "/Data/a");
    EXPECT_EQ(ResolvePath("C:\\DATA"), Drive() + "/Data"); // the first in byte order
}

TEST_F(PathsTest, NativeAndRelativePaths) {
    // A leading slash marks a native path, which passes unchanged with its backslash; a leading
    // backslash, as in the mapping cases, means drive C.
    EXPECT_EQ(ResolvePath("/usr/Lib/x\\y"), "/usr/Lib/x\\y");
    EXPECT_EQ(ResolvePath(""), "");
    EXPECT_EQ(ResolvePath("D:\\x"), root_.path() + "/drive_d/x");

    MakeFile("Work/Sub/File.txt");
    // The current directory belongs to the process, so it is put back at the end; otherwise later
    // tests would start inside this test's tree.
    auto previous = fs::current_path();
    fs::current_path(Drive() + "/Work");
    EXPECT_EQ(ResolvePath("sub\\file.TXT"), Drive() + "/Work/Sub/File.txt");
    EXPECT_EQ(ResolvePath("..\\work"), Drive() + "/Work");
    fs::current_path(previous);
}

// "\x95\x5C" is one kanji in code page 932 whose second byte is a backslash: no separator there.
TEST_F(PathsTest, DoubleByteNamesWithABackslashByteStayWhole) {
    orbtest::ScopedEnvironment env;
    env.Set("ORB_CODEPAGE", "932");
    const std::string kanji = "\x95\x5C";
    MakeFile(kanji + "/Data.txt");
    EXPECT_EQ(ResolvePath("C:\\" + kanji + "\\data.TXT"), Drive() + "/" + kanji + "/Data.txt");
    // The bytes are 'C', ':', '\', 0x95, 0x5C: index 2 is the real separator and index 4 is the
    // kanji's second byte. The join below must therefore still add a backslash after the kanji.
    EXPECT_EQ(FindLastSeparator("C:\\" + kanji), 2u);
    EXPECT_EQ(JoinWindowsPath("C:\\" + kanji, "x"), "C:\\" + kanji + "\\x");
    char name[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(("C:\\" + kanji).c_str(), "N_L", 0, name), 0u);
    EXPECT_EQ(std::string(name).rfind("C:\\" + kanji + "\\N_L", 0), 0u) << name;
    EXPECT_TRUE(fs::is_regular_file(ResolvePath(name)));

    env.Set("ORB_CODEPAGE", "1252"); // in 1252 the same bytes are two characters and a separator
    EXPECT_EQ(FindLastSeparator("C:\\" + kanji), 4u);
}

// On success the answer is the length without the NUL: 3 + 7 = 10 for C:\WINDOWS, 10 + 1 + 8 = 19
// with \SYSTEM32, and 16 for the temp path, whose closing backslash counts.
TEST_F(PathsTest, SystemDirectoriesExistAndFollowTheSizeRules) {
    char buffer[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buffer, MAX_PATH), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    EXPECT_TRUE(fs::is_directory(Drive() + "/WINDOWS"));
    EXPECT_EQ(GetSystemDirectoryA(buffer, MAX_PATH), 19u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM32");
    EXPECT_TRUE(fs::is_directory(ResolvePath(buffer)));
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 16u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\TEMP\\");
    EXPECT_TRUE(fs::is_directory(ResolvePath(buffer)));

    // Too small: the size needed with the NUL, and nothing written.
    char small[10] = "untouched";
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), 11u);
    EXPECT_STREQ(small, "untouched");
    EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), 11u);
    // The path is 16 characters and needs 17 with its NUL, so a capacity of 16 is one short.
    EXPECT_EQ(GetTempPathA(16, small), 17u);
    // Eleven bytes are the smallest buffer that works: ten characters and the NUL.
    char exact[11];
    EXPECT_EQ(GetWindowsDirectoryA(exact, sizeof exact), 10u);
}

// A nonzero number is only formatted, so the directory needn't exist. Its low 16 bits count,
// 0x51A2B giving 1A2B, and the prefix is cut to three characters. The hex digits aren't padded,
// and a directory that ends in a separator gets no second one.
TEST_F(PathsTest, TempFileNameWithAGivenNumberCreatesNothing) {
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA("C:\\nowhere", "N_Lprefix", 0x51A2B, name), 0x1A2Bu);
    EXPECT_STREQ(name, "C:\\nowhere\\N_L1A2B.tmp");
    EXPECT_FALSE(fs::exists(ResolvePath(name)));
    EXPECT_EQ(GetTempFileNameA("C:\\x\\", "", 7, name), 7u);
    EXPECT_STREQ(name, "C:\\x\\7.tmp");
}

// Number 0 asks the call to pick a number and create the empty file, so here the directory must
// exist.
TEST_F(PathsTest, TempFileNameCreatesAFreshFile) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    char name[MAX_PATH];
    UINT number = GetTempFileNameA(dir, "N_L", 0, name);
    ASSERT_NE(number, 0u);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X", number);
    EXPECT_EQ(std::string(name), std::string(dir) + "N_L" + digits + ".tmp");
    EXPECT_TRUE(fs::is_regular_file(ResolvePath(name)));
    EXPECT_EQ(fs::file_size(ResolvePath(name)), 0u);

    // Cleared first, so that an error left by an earlier call can't satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameA("C:\\missing", "N_L", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    // 3 + MAX_PATH characters are too long before any file name is added.
    std::string tooLong = "C:\\" + std::string(MAX_PATH, 'd');
    EXPECT_EQ(GetTempFileNameA(tooLong.c_str(), "N_L", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

// Threads of this process and forked processes draw names in one directory at once: every call
// must end with a file of its own.
TEST_F(PathsTest, TempFileNamesStayUniqueUnderConcurrency) {
    constexpr int Processes = 4, Threads = 6, PerWorker = 60;
    ASSERT_TRUE(EnsureDirectory("C:\\Spool"));
    std::vector<pid_t> children;
    // The children are forked before this test starts its threads: a forked child gets only the
    // calling thread, and a lock held by another would stay locked in it.
    for (int p = 0; p < Processes; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char name[MAX_PATH];
            for (int i = 0; i < PerWorker; ++i) {
                if (GetTempFileNameA("C:\\Spool", "N_L", 0, name) == 0)
                    _exit(1);
            }
            // _exit ends the child here, so it neither goes on with the parent's half of the test
            // nor runs exit handlers copied from it.
            _exit(0);
        }
        children.push_back(child);
    }
    // Sized before the threads start and never resized; each thread appends to its own inner
    // vector, so no lock is needed. A failed call adds no name and shows up below as a short list.
    std::vector<std::vector<std::string>> names(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&names, t] {
            char name[MAX_PATH];
            for (int i = 0; i < PerWorker; ++i) {
                if (GetTempFileNameA("C:\\Spool", "N_L", 0, name) != 0)
                    names[t].push_back(name);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> distinct;
    for (const auto& list : names) {
        EXPECT_EQ(list.size(), static_cast<size_t>(PerWorker));
        distinct.insert(list.begin(), list.end());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(Threads * PerWorker));
    // The children's names never reach this process, so the files are counted instead: (4 + 6) *
    // 60 = 600. A name given out twice, even across processes, would leave fewer.
    auto files = std::distance(fs::directory_iterator(Drive() + "/Spool"), fs::directory_iterator());
    EXPECT_EQ(files, (Processes + Threads) * PerWorker);
}

} // namespace
} // namespace host
