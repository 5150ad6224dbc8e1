// Tests of the file functions: creation dispositions, failures, access, deletes, copies, special files.
#include "host/base/Files.h"

#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/base/Paths.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the case's body, so no case runs without
    // its directory.
    void SetUp() override { ASSERT_TRUE(EnsureDirectory("C:\\Work")); }
    // Replaces any earlier content. The stream is a temporary, so it is flushed and closed by the
    // end of the statement, before the next call looks at the file.
    static void Put(const std::string& windowsPath, const std::string& bytes) {
        std::ofstream(ResolvePath(windowsPath), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, just like an empty one, so FileExists is needed
    // where the difference matters.
    static std::string Get(const std::string& windowsPath) {
        std::ifstream in(ResolvePath(windowsPath), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static DWORD Error() { return GetLastError(); }
    orbtest::TempRoot root_;
};

// One row: the disposition, whether a file holding hello is there beforehand, whether the open
// succeeds, the last-error code and the content left behind. The code is checked for successful
// opens too.
struct DispositionCase {
    DWORD disposition;
    bool exists;
    bool opens;
    LONG error;
    const char* contentAfter; // null: no file
};

// CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file but report ERROR_ALREADY_EXISTS, which
// is how a caller learns that the file was not new. The first empties it, the second keeps hello.
TEST_F(FilesTest, CreateDispositionsActAsOnWindows) {
    const DispositionCase cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "hello"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "hello"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "hello"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        // Removes what the previous row left; a file that is not there is no error for remove.
        fs::remove(ResolvePath("C:\\Work\\f.dat"));
        if (c.exists)
            Put("C:\\Work\\f.dat", "hello");
        // An arbitrary code that no row expects, so rows with ERROR_SUCCESS show that a successful
        // open resets the last error.
        SetLastError(12345);
        UniqueHandle file(CreateFileA("c:/WORK/F.DAT", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      c.disposition, 0, nullptr));
        std::string label =
            "disposition " + std::to_string(c.disposition) + (c.exists ? " on a file" : " on none");
        EXPECT_EQ(static_cast<bool>(file), c.opens) << label;
        // A failed open answers INVALID_HANDLE_VALUE and not null, and UniqueHandle has to treat
        // that value as empty.
        EXPECT_EQ(file.get() == INVALID_HANDLE_VALUE, !c.opens) << label;
        EXPECT_EQ(Error(), static_cast<DWORD>(c.error)) << label;
        // Closed before the file is inspected, so that the content read back is final and the next
        // row can start afresh.
        file.reset();
        EXPECT_EQ(FileExists("C:\\Work\\f.dat"), c.contentAfter != nullptr) << label;
        if (c.contentAfter != nullptr) {
            EXPECT_EQ(Get("C:\\Work\\f.dat"), c.contentAfter) << label;
        }
    }
}

// A missing directory gives ERROR_PATH_NOT_FOUND, as distinct from a missing file, even for
// CREATE_ALWAYS, which does not create the directories leading to the file.
TEST_F(FilesTest, OpenFailures) {
    EXPECT_EQ(CreateFileA("C:\\Nowhere\\f.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateFileA("C:\\Nowhere\\f.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A directory can be opened just with FILE_FLAG_BACKUP_SEMANTICS; without it the answer is
    // ERROR_ACCESS_DENIED.
    EXPECT_EQ(CreateFileA("C:\\Work", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    UniqueHandle directory(CreateFileA("C:\\Work", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    EXPECT_TRUE(directory);
    Put("C:\\Work\\a", "x");
    // Truncating needs write access, and asking for it with GENERIC_READ alone counts as a wrong
    // parameter rather than denied access.
    EXPECT_EQ(CreateFileA("C:\\Work\\a", GENERIC_READ, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FilesTest, ReadWriteSeekAndSize) {
    UniqueHandle file(
        CreateFileA("C:\\Work\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD done = 0;
    ASSERT_EQ(WriteFile(file.get(), "hello world", 11, &done, nullptr), TRUE);
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(GetFileSize(file.get(), nullptr), 11u);
    // Offset 6 of the 11 bytes leaves 5 to read. Asking for 32 then succeeds with a count of 5,
    // and the zeroed buffer supplies the NUL that the string comparison needs.
    EXPECT_EQ(SetFilePointer(file.get(), 6, nullptr, FILE_BEGIN), 6u);
    char buffer[32] = {};
    ASSERT_EQ(ReadFile(file.get(), buffer, sizeof buffer, &done, nullptr), TRUE);
    EXPECT_EQ(done, 5u);
    EXPECT_STREQ(buffer, "world");
    ASSERT_EQ(ReadFile(file.get(), buffer, sizeof buffer, &done, nullptr), TRUE); // at the end: TRUE and 0
    EXPECT_EQ(done, 0u);
    // From the end, 11 - 5 = 6; from there, 6 - 2 = 4.
    EXPECT_EQ(SetFilePointer(file.get(), -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(file.get(), -2, nullptr, FILE_CURRENT), 4u);
    // A target before the start of the file is refused. The reply is also a possible low half of a
    // valid offset, so the error code is what settles it.
    EXPECT_EQ(SetFilePointer(file.get(), -5, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(FlushFileBuffers(file.get()), TRUE);

    // Past 4 GiB: the upper half travels in *high, on both architectures (the file stays sparse).
    LONG high = 1;
    // High 1 and low 2 name offset 4294967298. The call also writes the new upper half back
    // through the same pointer.
    EXPECT_EQ(SetFilePointer(file.get(), 2, &high, FILE_BEGIN), 2u);
    EXPECT_EQ(high, 1);
    ASSERT_EQ(WriteFile(file.get(), "!", 1, &done, nullptr), TRUE);
    DWORD sizeHigh = 0;
    // One byte written at 4294967298 makes a size of 4294967299, which is high 1 and low 3.
    EXPECT_EQ(GetFileSize(file.get(), &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 1u);
}

TEST_F(FilesTest, AccessIsCheckedAndBadHandlesRefused) {
    Put("C:\\Work\\r.txt", "abc");
    UniqueHandle reader(
        CreateFileA("C:\\Work\\r.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // Starts at 7 so that the check for 0 shows the failed write reset the count.
    DWORD done = 7;
    EXPECT_EQ(WriteFile(reader.get(), "x", 1, &done, nullptr), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(done, 0u);
    UniqueHandle writer(CreateFileA("C:\\Work\\r.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    char buffer[4];
    EXPECT_EQ(ReadFile(writer.get(), buffer, 3, &done, nullptr), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A made-up value that no open returned: it must be recognised as unknown and not followed as
    // a pointer.
    EXPECT_EQ(ReadFile(reinterpret_cast<HANDLE>(0x7FF0), buffer, 3, &done, nullptr), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST_F(FilesTest, DeleteOnCloseRemovesTheFile) {
    // Held as a plain handle, so the close happens at a visible point: the file must exist up to
    // CloseHandle and be gone after it.
    HANDLE file = CreateFileA("C:\\Work\\t.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FileExists("C:\\Work\\t.tmp"));
    CloseHandle(file);
    EXPECT_FALSE(FileExists("C:\\Work\\t.tmp"));
}

TEST_F(FilesTest, DeleteCopyAndMove) {
    Put("C:\\Work\\a.txt", "alpha");
    // TRUE as the last argument forbids replacing an existing target; the target does not exist
    // yet, so the copy goes ahead.
    ASSERT_EQ(CopyFileA("C:\\WORK\\A.TXT", "C:\\Work\\b.txt", TRUE), TRUE);
    EXPECT_EQ(Get("C:\\Work\\b.txt"), "alpha");
    // Different content in the target shows whether the refused copy below touched it.
    Put("C:\\Work\\b.txt", "beta");
    EXPECT_EQ(CopyFileA("C:\\Work\\a.txt", "C:\\Work\\b.txt", TRUE), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Get("C:\\Work\\b.txt"), "beta");
    EXPECT_EQ(CopyFileA("C:\\Work\\a.txt", "C:\\Work\\b.txt", FALSE), TRUE);
    EXPECT_EQ(Get("C:\\Work\\b.txt"), "alpha");
    // The two spellings name one file. Opening the target for writing first would empty the
    // source, so the content is checked again afterwards.
    EXPECT_EQ(CopyFileA("C:\\Work\\a.txt", "c:\\work\\A.txt", FALSE), FALSE); // itself, by another spelling
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Get("C:\\Work\\a.txt"), "alpha");
    EXPECT_EQ(CopyFileA("C:\\Work\\none", "C:\\Work\\c.txt", FALSE), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A move does not replace an existing target, and it reports ERROR_ALREADY_EXISTS where a copy
    // reports ERROR_FILE_EXISTS.
    EXPECT_EQ(MoveFileA("C:\\Work\\a.txt", "C:\\Work\\b.txt"), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(EnsureDirectory("C:\\Other"));
    ASSERT_EQ(MoveFileA("C:\\Work\\a.txt", "C:\\Other\\moved.txt"), TRUE);
    EXPECT_FALSE(FileExists("C:\\Work\\a.txt"));
    EXPECT_EQ(Get("C:\\Other\\moved.txt"), "alpha");
    // The source went away with the move above, so a second move finds nothing.
    EXPECT_EQ(MoveFileA("C:\\Work\\a.txt", "C:\\Work\\z.txt"), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(DeleteFileA("C:\\work\\B.TXT"), TRUE);
    EXPECT_FALSE(FileExists("C:\\Work\\b.txt"));
    EXPECT_EQ(DeleteFileA("C:\\Work\\b.txt"), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // DeleteFileA refuses directories, with ERROR_ACCESS_DENIED; RemoveDirectoryA is the call for
    // those.
    EXPECT_EQ(DeleteFileA("C:\\Work"), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Files that are no files: a FIFO, a socket and, where this user may make one, a character device that
// reads zeros, all in the test's own root. Opening one never waits for a peer; none is deleted.
TEST_F(FilesTest, SpecialFilesOpenWithoutWaitingTellTheirTypeAndAreNotDeleted) {
    const std::string dir = ResolvePath("C:\\Work");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0666), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir + "/socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const bool device = ::mknod((dir + "/zeros").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    Put("C:\\Work\\plain.txt", "text");

    struct OpenCase {
        const char* name;
        DWORD type;
    };
    for (const OpenCase& c : {OpenCase{"fifo", FILE_TYPE_PIPE}, OpenCase{"zeros", FILE_TYPE_CHAR},
                              OpenCase{"plain.txt", FILE_TYPE_DISK}}) {
        if (std::string(c.name) == "zeros" && !device)
            continue;
        const std::string name = std::string("C:\\Work\\") + c.name;
        auto opening = std::async(std::launch::async, [&] {
            return CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Still waiting for a writer: give it one, so that the test ends.
            ::close(::open((dir + "/" + c.name).c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << c.name << ": the open waited for a peer";
        }
        const HANDLE file = opening.get();
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetFileType(file), c.type) << c.name;
        CloseHandle(file);
    }
    EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), static_cast<DWORD>(FILE_TYPE_UNKNOWN));

    for (const char* special : {"fifo", "socket", "zeros"}) {
        if (std::string(special) == "zeros" && !device)
            continue;
        EXPECT_FALSE(DeleteFileA((std::string("C:\\Work\\") + special).c_str())) << special;
        EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << special;
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir + "/" + special))) << special;
    }
    ::close(listener);
    EXPECT_TRUE(DeleteFileA("C:\\Work\\plain.txt"));
}

TEST_F(FilesTest, DirectoriesAndAttributes) {
    EXPECT_EQ(CreateDirectoryA("C:\\Work\\Sub", nullptr), TRUE);
    // Another spelling of the same directory collides with it instead of making a second one
    // beside it.
    EXPECT_EQ(CreateDirectoryA("C:\\work\\sub", nullptr), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(CreateDirectoryA("C:\\Work\\No\\Sub", nullptr), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    Put("C:\\Work\\Sub\\f.txt", "x");
    EXPECT_EQ(RemoveDirectoryA("C:\\Work\\Sub"), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // Here the path exists but is a file, which has its own code, ERROR_DIRECTORY.
    EXPECT_EQ(RemoveDirectoryA("C:\\Work\\Sub\\f.txt"), FALSE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_DIRECTORY));

    EXPECT_EQ(GetFileAttributesA("C:\\Work\\SUB"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\Sub\\F.txt"), FILE_ATTRIBUTE_ARCHIVE);
    // This replaces the whole mode and leaves no write permission, which must show up as the
    // read-only attribute.
    fs::permissions(ResolvePath("C:\\Work\\Sub\\f.txt"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\Sub\\f.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    // POSIX lets a read-only file be unlinked as long as its directory is writable, so the refusal
    // needs a check of the file itself.
    EXPECT_EQ(DeleteFileA("C:\\Work\\Sub\\f.txt"), FALSE); // read-only files are kept, as on Windows
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A missing last name and a missing directory before it give different codes, as the next two
    // calls show.
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("C:\\None\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    EXPECT_TRUE(FileExists("c:\\work\\sub\\f.TXT"));
    // FileExists answers for files, so an existing directory counts as false.
    EXPECT_FALSE(FileExists("C:\\Work\\Sub"));
    EXPECT_FALSE(FileExists("C:\\Work\\none"));
}

// Collects the names in the order the search gives them; a search that cannot start yields an
// empty list. It also checks that a finished search ends with ERROR_NO_MORE_FILES and that its
// handle closes.
std::vector<std::string> FindAll(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // The loop tests at its end because FindFirstFileA has already filled in the first entry.
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(FindClose(find), TRUE);
    return names;
}

TEST_F(FilesTest, FindsByWildcardWithoutCaseInNameOrder) {
    // Six files of five bytes, and with the directory below seven entries in all, the number the
    // catch-all patterns must find.
    for (const char* name : {"N_L1.tmp", "n_l2.TMP", "N_L3.txt", "XN_L4.tmp", "N_LA.tmp", "N_L10.tmp"})
        Put(std::string("C:\\Work\\") + name, "12345");
    ASSERT_TRUE(EnsureDirectory("C:\\Work\\N_Ldir.tmp"));
    using Names = std::vector<std::string>;
    // XN_L4.tmp is left out because the pattern has to match from the first character. The order
    // ignores case: by plain byte values n_l2.TMP would come last.
    EXPECT_EQ(FindAll("C:\\Work\\N_L*.tmp"),
              (Names{"N_L1.tmp", "N_L10.tmp", "n_l2.TMP", "N_LA.tmp", "N_Ldir.tmp"}));
    EXPECT_EQ(FindAll("c:/WORK/n_l*.TMP").size(), 5u);
    // A question mark stands for one character, so N_L10.tmp and N_Ldir.tmp drop out.
    EXPECT_EQ(FindAll("C:\\Work\\N_L?.tmp"), (Names{"N_L1.tmp", "n_l2.TMP", "N_LA.tmp"}));
    // Seven is just the entries made above, so the search does not list the directory itself or
    // its parent.
    EXPECT_EQ(FindAll("C:\\Work\\*.*").size(), 7u);
    EXPECT_EQ(FindAll("C:\\Work\\*").size(), 7u);
    EXPECT_EQ(FindAll("C:\\Work\\n_l3.TXT"), (Names{"N_L3.txt"})); // a plain name: its own spelling

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("C:\\Work\\N_L3*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // The upper half of a file time is zero for only about the first seven minutes of 1601, so any
    // real time passes.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(find);
    find = FindFirstFileA("C:\\Work\\N_Ld*", &data);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);

    // No match and an absent plain name both give ERROR_FILE_NOT_FOUND; a missing directory gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileA("C:\\Work\\Q*.tmp", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("C:\\Work\\absent.tmp", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("C:\\Missing\\*.tmp", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    orbtest::ScopedEnvironment env;
    env.Set("ORB_CODEPAGE", "932"); // a kanji ending in a backslash byte is part of the directory's name
    ASSERT_TRUE(EnsureDirectory("C:\\Work\\\x95\x5C"));
    Put("C:\\Work\\\x95\x5C\\N_L9.tmp", "");
    // If 0x5C were taken for a separator here, the search would look in a directory named by 0x95
    // alone and miss the file.
    EXPECT_EQ(FindAll("C:\\Work\\\x95\x5C\\N_L*.tmp"), (Names{"N_L9.tmp"}));
    env.Clear("ORB_CODEPAGE");

    UniqueHandle file(CreateFileA("C:\\Work\\N_L1.tmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The handle is open and valid, so the refusal shows that FindClose checks the kind of handle.
    // UniqueHandle still owns it.
    EXPECT_EQ(FindClose(file.get()), FALSE); // a file handle is no search
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
} // namespace host
