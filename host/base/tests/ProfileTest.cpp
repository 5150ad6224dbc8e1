// Tests of the profile functions: reads, lists, writes, edits that keep the file, concurrent writers.
#include "host/base/Profile.h"

#include "host/base/LastError.h"
#include "host/base/Paths.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// Checks the calls that read, list and write INI files, with the raw bytes on disk as a second
// witness. Reading tests put a known file in place with WriteFile and check both the returned
// count and the buffer; writing tests go through the API and compare the whole file with ReadFile.
// Later tests cover win.ini, with a provider that stands in for one of its sections. The last two
// fork, so that separate processes work on one file at once. Most calls use this full path, as a
// bare name would lead to the Windows directory.
constexpr const char* Ini = "C:\\Data\\model.ini";

class ProfileTest : public ::testing::Test {
protected:
    // Writing into a missing directory fails with ERROR_PATH_NOT_FOUND, so the directory comes
    // first. root_ is a member and is already built when SetUp runs.
    void SetUp() override { EnsureDirectory("C:\\Data"); }
    static void WriteFile(const std::string& windowsPath, const std::string& bytes) {
        std::ofstream(ResolvePath(windowsPath), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so tests that care whether it exists ask
    // fs::exists.
    static std::string ReadFile(const std::string& windowsPath) {
        std::ifstream in(ResolvePath(windowsPath), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // A read into a buffer of size bytes: the answer and the buffer's bytes up to it and its NULs.
    static std::pair<DWORD, std::string> Read(LPCSTR section, LPCSTR key, LPCSTR def, DWORD size,
                                              LPCSTR file = Ini) {
        // The '#' fill makes bytes the call didn't write stand out, such as a missing NUL.
        std::vector<char> out(size + 1, '#');
        DWORD got = GetPrivateProfileStringA(section, key, def, out.data(), size, file);
        // Returns all size bytes, with any '#' left after the answer. Callers compare a prefix by
        // substr, or stop at the first NUL through c_str.
        return {got, std::string(out.data(), size)};
    }
    orbtest::TempRoot root_;
};

// Each line serves a rule: blanks around key and value, paired and unpaired quotes, an empty
// value, a commented-out key, numbers with a sign or trailing letters. The second [model] differs
// from the first only in case and must stay hidden behind it in reads and lists.
const char* const Model = "; settings of the model\r\n"
                          "[Model]\r\n"
                          "  Name =  \"Page Printer 5\"  \r\n"
                          "Count=42\r\n"
                          "Negative=-7\r\n"
                          "Text=abc\r\n"
                          "Leading=12abc\r\n"
                          "Empty=\r\n"
                          "Quoted='single'\r\n"
                          "Unbalanced=\"open\r\n"
                          ";Hidden=1\r\n"
                          "\r\n"
                          "[Other]\r\n"
                          "k = v\r\n"
                          "[model]\r\n"
                          "Name=second section of the same name\r\n";

// size is the capacity passed, NUL included; answer is the count returned, without the NUL. A
// value that doesn't fit is cut to size - 1: with 5 bytes "Page Printer 5" becomes "Page" and the
// answer is 4.
struct StringCase {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    DWORD answer;
    const char* text;
};

// The default is trimmed at its end and cut like a value, and a null default counts as empty. It
// applies only when the key is absent: "Empty=" is present, so its empty value wins over "d".
// Quotes go only as a matching pair, so "\"open" keeps its one quote.
TEST_F(ProfileTest, ReadsValuesWithDefaultsTrimmingAndTruncation) {
    WriteFile(Ini, Model);
    const StringCase cases[] = {
        {"Model", "Name", "", 64, 14, "Page Printer 5"},
        {"MODEL", "name", "", 64, 14, "Page Printer 5"},
        {"Model", "Name", "", 5, 4, "Page"},
        {"Model", "Name", "", 1, 0, ""},
        {"Model", "Missing", "fallback  ", 64, 8, "fallback"},
        {"Model", "Missing", "fallback", 4, 3, "fal"},
        {"Model", "Missing", nullptr, 64, 0, ""},
        {"Missing", "Name", "d", 64, 1, "d"},
        {"Model", "Empty", "d", 64, 0, ""},
        {"Model", "Quoted", "", 64, 6, "single"},
        {"Model", "Unbalanced", "", 64, 5, "\"open"},
        {"Model", ";Hidden", "none", 64, 4, "none"},
        {"Other", "K", "", 64, 1, "v"},
    };
    for (const auto& c : cases) {
        auto [answer, bytes] = Read(c.section, c.key, c.def, c.size);
        EXPECT_EQ(answer, c.answer) << c.section << "/" << c.key << " size " << c.size;
        EXPECT_STREQ(bytes.c_str(), c.text) << c.section << "/" << c.key << " size " << c.size;
    }
}

TEST_F(ProfileTest, ListsSectionAndKeyNamesWithListTruncation) {
    WriteFile(Ini, Model);
    using namespace std::string_literals;
    auto sections = Read(nullptr, nullptr, "", 64);
    // The count takes in the NUL after each name but not the one that closes the list: 5 + 1 + 5 +
    // 1 = 12.
    EXPECT_EQ(sections.first, 12u);
    EXPECT_EQ(sections.second.substr(0, 13), "Model\0Other\0\0"s);

    // Name appears once, as only the first of the two sections is listed.
    auto keys = Read("model", nullptr, "", 128);
    std::string expected = "Name\0Count\0Negative\0Text\0Leading\0Empty\0Quoted\0Unbalanced\0"s;
    EXPECT_EQ(keys.first, expected.size());
    EXPECT_EQ(keys.second.substr(0, expected.size() + 1), expected + '\0');

    // Too small: size - 2 characters of the list, then two NULs.
    auto cut = Read(nullptr, nullptr, "", 9);
    EXPECT_EQ(cut.first, 7u);
    EXPECT_EQ(cut.second, "Model\0O\0\0"s);
    // Here the cut falls just after a name: six characters are "Model" and its NUL, and the two
    // closing NULs fill the eight bytes.
    auto atBoundary = Read(nullptr, nullptr, "", 8);
    EXPECT_EQ(atBoundary.first, 6u);
    EXPECT_EQ(atBoundary.second, "Model\0\0\0"s);

    // Lists never fall back on the default: a missing section gives an empty list.
    auto none = Read("Missing", nullptr, "default is not used", 16);
    EXPECT_EQ(none.first, 0u);
    EXPECT_EQ(none.second.substr(0, 2), "\0\0"s);
}

// Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0. The
// default stands in for a missing key, not for a value without digits. Negative numbers come back
// wrapped into UINT.
TEST_F(ProfileTest, ReadsIntegersAndWholeSections) {
    WriteFile(Ini, Model);
    EXPECT_EQ(GetPrivateProfileIntA("Model", "Count", 5, Ini), 42u);
    EXPECT_EQ(GetPrivateProfileIntA("Model", "Negative", 5, Ini), static_cast<UINT>(-7));
    EXPECT_EQ(GetPrivateProfileIntA("Model", "Leading", 5, Ini), 12u);
    EXPECT_EQ(GetPrivateProfileIntA("Model", "Text", 5, Ini), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Model", "Missing", 5, Ini), 5u);
    EXPECT_EQ(GetPrivateProfileIntA("Missing", "Count", -1, Ini), static_cast<UINT>(-1));

    using namespace std::string_literals;
    char out[64];
    // The blanks around '=' are gone: "k = v" comes out as "k=v" with its NUL, four characters.
    // With a size of 4 only two characters fit before the two closing NULs.
    EXPECT_EQ(GetPrivateProfileSectionA("OTHER", out, sizeof out, Ini), 4u);
    EXPECT_EQ(std::string(out, 5), "k=v\0\0"s);
    EXPECT_EQ(GetPrivateProfileSectionA("Other", out, 4, Ini), 2u);
    EXPECT_EQ(std::string(out, 4), "k=\0\0"s);
    EXPECT_EQ(GetPrivateProfileSectionA("Missing", out, sizeof out, Ini), 0u);
    EXPECT_EQ(std::string(out, 2), "\0\0"s);
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    auto [answer, bytes] = Read("Model", "Name", "none", 16, "C:\\Data\\absent.ini");
    EXPECT_EQ(answer, 4u);
    EXPECT_STREQ(bytes.c_str(), "none");
    EXPECT_EQ(GetPrivateProfileIntA("Model", "Count", 3, "C:\\Data\\absent.ini"), 3u);
}

// The steps build on one file, so their order matters. An update keeps the spelling already in the
// file: writing COUNT changes the line "Count=1" to "Count=2". A null value deletes the key, a
// null key the whole section.
TEST_F(ProfileTest, WritesCreateUpdateAndDelete) {
    ASSERT_EQ(WritePrivateProfileStringA("Model", "Name", "P5", Ini), TRUE);
    ASSERT_EQ(WritePrivateProfileStringA("Model", "Count", "1", Ini), TRUE);
    ASSERT_EQ(WritePrivateProfileStringA("Port", "Address", "10.0.0.1", Ini), TRUE);
    ASSERT_EQ(WritePrivateProfileStringA("MODEL", "COUNT", "2", Ini), TRUE); // same key, any case
    EXPECT_EQ(ReadFile(Ini), "[Model]\r\nName=P5\r\nCount=2\r\n[Port]\r\nAddress=10.0.0.1\r\n");

    ASSERT_EQ(WritePrivateProfileStringA("model", "name", nullptr, Ini), TRUE);
    EXPECT_EQ(ReadFile(Ini), "[Model]\r\nCount=2\r\n[Port]\r\nAddress=10.0.0.1\r\n");
    ASSERT_EQ(WritePrivateProfileStringA("Model", nullptr, nullptr, Ini), TRUE);
    EXPECT_EQ(ReadFile(Ini), "[Port]\r\nAddress=10.0.0.1\r\n");

    // Deleting from a file that does not exist succeeds and makes no file.
    EXPECT_EQ(WritePrivateProfileStringA("Model", nullptr, nullptr, "C:\\Data\\none.ini"), TRUE);
    EXPECT_FALSE(fs::exists(ResolvePath("C:\\Data\\none.ini")));
    SetLastError(0);
    EXPECT_EQ(WritePrivateProfileStringA("Model", "Name", "x", "C:\\NoDir\\x.ini"), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(WritePrivateProfileStringA(nullptr, "Name", "x", Ini), FALSE);
}

// The file ends its lines with LF alone, and added lines do the same. The new key goes after the
// section's last entry, before the blank line that parts it from [B].
TEST_F(ProfileTest, EditsKeepTheRestOfTheFileAndItsLineEnds) {
    WriteFile(Ini, "; top\n[A]\nx=1 ; note\n\n[B]\ny=2\n");
    ASSERT_EQ(WritePrivateProfileStringA("A", "z", "3", Ini), TRUE);
    EXPECT_EQ(ReadFile(Ini), "; top\n[A]\nx=1 ; note\nz=3\n\n[B]\ny=2\n");

    // The literal's own closing NUL supplies the empty string that ends the list.
    const char lines[] = "p=1\0q=2\0";
    // Replaces all entries of the section, the one with the note included, but keeps the header as
    // spelled and the blank line after it. A section not yet there, like C below, is added at the
    // end.
    ASSERT_EQ(WritePrivateProfileSectionA("a", lines, Ini), TRUE);
    EXPECT_EQ(ReadFile(Ini), "; top\n[A]\np=1\nq=2\n\n[B]\ny=2\n");
    ASSERT_EQ(WritePrivateProfileSectionA("C", lines, Ini), TRUE);
    EXPECT_EQ(ReadFile(Ini), "; top\n[A]\np=1\nq=2\n\n[B]\ny=2\n[C]\np=1\nq=2\n");
}

TEST_F(ProfileTest, KeepsCodePageBytesAndComparesDoubleByteNamesExactly) {
    orbtest::ScopedEnvironment env;
    env.Set("ORB_CODEPAGE", "932");
    // 0x83 0x61 and 0x83 0x41 are two different characters whose trail bytes look like 'a' and 'A'.
    ASSERT_EQ(WritePrivateProfileStringA("Texts", "\x83\x61", "\x83\x76\x83\x8A\x83\x93\x83\x5E", Ini), TRUE);
    // If trail bytes were folded like letters, this write would overwrite the key above instead of
    // adding a second.
    ASSERT_EQ(WritePrivateProfileStringA("Texts", "\x83\x41", "other", Ini), TRUE);
    auto [answer, bytes] = Read("texts", "\x83\x61", "", 32);
    // The answer counts bytes, not characters: four double-byte characters give 8. The section
    // name in plain letters still matches in any case.
    EXPECT_EQ(answer, 8u);
    EXPECT_STREQ(bytes.c_str(), "\x83\x76\x83\x8A\x83\x93\x83\x5E");
    EXPECT_STREQ(Read("TEXTS", "\x83\x41", "", 32).second.c_str(), "other");
}

// The same file is reached two ways: through the calls that take no file name, and through the
// bare name "WIN.INI" in another case.
TEST_F(ProfileTest, WinIniLivesInTheWindowsDirectory) {
    ASSERT_EQ(WriteProfileStringA("windows", "device", "P5,orbdrv,LPT1:"), TRUE);
    EXPECT_TRUE(fs::exists(ResolvePath("C:\\WINDOWS\\win.ini")));
    char out[64];
    EXPECT_EQ(GetPrivateProfileStringA("Windows", "Device", "", out, sizeof out, "WIN.INI"), 15u);
    EXPECT_STREQ(out, "P5,orbdrv,LPT1:");
    EXPECT_EQ(GetProfileStringA("windows", "device", "", out, sizeof out), 15u);
    ASSERT_EQ(WriteProfileStringA("windows", "Timeout", "45"), TRUE);
    EXPECT_EQ(GetProfileIntA("Windows", "timeout", 0), 45u);

    // Any name that is not a full path is a file of the Windows directory.
    ASSERT_EQ(WritePrivateProfileStringA("S", "k", "v", "model.ini"), TRUE);
    EXPECT_TRUE(fs::exists(ResolvePath("C:\\WINDOWS\\model.ini")));
}

TEST_F(ProfileTest, ProviderAnswersItsSectionOfWinIni) {
    // Written before the provider is set, so that the file holds a key which the provider doesn't
    // give.
    ASSERT_EQ(WriteProfileStringA("PrinterPorts", "Stale", "from the file"), TRUE);
    SetWinIniSectionProvider("PrinterPorts", [] {
        return std::vector<std::pair<std::string, std::string>>{{"P5", "orbdrv,NE00:,15,45"}};
    });
    char out[64];
    EXPECT_EQ(GetProfileStringA("printerports", "P5", "", out, sizeof out), 18u);
    EXPECT_STREQ(out, "orbdrv,NE00:,15,45");
    // While a provider is set it replaces the section as a whole: a key it lacks gets the default,
    // not the value from the file.
    EXPECT_EQ(GetProfileStringA("PrinterPorts", "Stale", "gone", out, sizeof out), 4u);
    EXPECT_EQ(GetPrivateProfileStringA("PrinterPorts", "P5", "", out, sizeof out, Ini), 0u); // only win.ini
    // A null provider brings back the section from the file, which was left as it was. The
    // provider isn't tied to the fixture, so leaving it set could affect later tests.
    SetWinIniSectionProvider("PrinterPorts", nullptr);
    EXPECT_EQ(GetProfileStringA("PrinterPorts", "Stale", "", out, sizeof out), 13u);
}

// Writers in several processes, each with several threads, add keys to one file at once: every key
// must be there at the end.
TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
    constexpr int Processes = 4, Threads = 3, Keys = 25;
    auto writeKeys = [](int process, int thread) {
        bool ok = true;
        for (int k = 0; k < Keys; ++k) {
            std::string key =
                "k" + std::to_string(process) + "_" + std::to_string(thread) + "_" + std::to_string(k);
            // The write stands before && ok, so it still runs after an earlier failure and every
            // key is tried.
            ok = WritePrivateProfileStringA("Shared", key.c_str(), "1", Ini) == TRUE && ok;
        }
        return ok;
    };
    auto runThreads = [&](int process) {
        std::vector<std::thread> threads;
        // Elements are char because each thread writes its own one: vector<bool> packs its flags
        // into shared words, and writing neighbours at once would be a data race.
        std::vector<char> ok(Threads, 0);
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] { ok[t] = writeKeys(process, t); });
        for (auto& thread : threads)
            thread.join();
        return std::all_of(ok.begin(), ok.end(), [](char good) { return good != 0; });
    };
    std::vector<pid_t> children;
    // Counts from 1 because this process takes part as number 0. Its own threads start only after
    // the last fork, so no child is copied from a process in which they run.
    for (int p = 1; p < Processes; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(runThreads(p) ? 0 : 1);
        children.push_back(child);
    }
    EXPECT_TRUE(runThreads(0));
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Ample room, since a cut list would look like lost keys: the longest name, such as "k3_2_24",
    // takes 8 bytes with its NUL, so 300 names need at most 2400.
    std::vector<char> out(64 * 1024);
    GetPrivateProfileStringA("Shared", nullptr, "", out.data(), static_cast<DWORD>(out.size()), Ini);
    int count = 0;
    // The empty string after the last name ends the walk. The total expected is 4 * 3 * 25 = 300.
    for (const char* name = out.data(); *name != '\0'; name += std::strlen(name) + 1)
        ++count;
    EXPECT_EQ(count, Processes * Threads * Keys);
    // Once all writers are done, the directory may hold no file whose name starts with
    // ".model.ini.".
    for (const auto& entry : fs::directory_iterator(ResolvePath("C:\\Data")))
        EXPECT_EQ(entry.path().filename().string().rfind(".model.ini.", 0), std::string::npos)
            << "left behind";
}

// A reader never sees half a file: while another process rewrites the file again and again, a key
// that no write touches is always there.
TEST_F(ProfileTest, ReadersNeverSeeAPartlyWrittenFile) {
    // In place before the fork, so that the very first read already finds the key.
    WriteFile(Ini, Model);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        bool ok = true;
        for (int i = 0; i < 300; ++i)
            ok = WritePrivateProfileStringA("Busy", "Counter", std::to_string(i).c_str(), Ini) == TRUE && ok;
        _exit(ok ? 0 : 1);
    }
    int misses = 0;
    for (int i = 0; i < 600; ++i) {
        char out[32];
        // The default differs from the real value, so a read that finds the file absent, empty or
        // cut before [Other] counts as a miss.
        GetPrivateProfileStringA("Other", "k", "missing", out, sizeof out, Ini);
        misses += std::string(out) != "v";
    }
    // The writer must have ended before the last check, as only then is the counter sure to stand
    // at 299.
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(GetPrivateProfileIntA("Busy", "Counter", -1, Ini), 299u);
}

} // namespace
} // namespace host
