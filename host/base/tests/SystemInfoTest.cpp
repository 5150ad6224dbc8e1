// Tests of the machine facts: version and its checks, session, user and computer names, tick count, time.
#include "host/base/SystemInfo.h"

#include "host/base/LastError.h"

#include "testing/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace host {
namespace {

// Every case starts from a machine with none of the settings made, and leaves none behind.
class SystemInfoTest : public ::testing::Test {
protected:
    // The locale variables and TZ are cleared along with the ORB_ settings, because the language
    // falls back on the locale and local time depends on the zone.
    void SetUp() override {
        for (const char* name : {"ORB_WINVER", "ORB_WINPLATFORM", "ORB_USERNAME", "ORB_COMPUTERNAME",
                                 "ORB_LANGID", "ORB_TERMINAL_SERVER", "ORB_SCREEN", "ORB_DBCS",
                                 "ORB_CODEPAGE", "LC_ALL", "LC_CTYPE", "LANG", "TZ"})
            env_.Clear(name);
    }
    // The case tables hand null to this for a setting that a row leaves out.
    void Set(const char* name, const char* value) { env_.Set(name, value); }
    orbtest::ScopedEnvironment env_;
};

// The two settings to make, then the values that must come back.
struct VersionCase {
    const char* setting;
    const char* platform;
    DWORD major, minor, build, platformId;
    const char* servicePack;
    WORD servicePackMajor;
};

TEST_F(SystemInfoTest, VersionFromSettingWithWindowsXpAsDefault) {
    // A version without a build number gives build 0, not the default 2600, while text that is no
    // version gives the whole default 5.1.2600. The platform is read on its own, as a number or a
    // word, so "0" still counts beside an unreadable version.
    const VersionCase cases[] = {
        {nullptr, nullptr, 5, 1, 2600, VER_PLATFORM_WIN32_NT, "", 0},
        {"6.1.7601 Service Pack 1", nullptr, 6, 1, 7601, VER_PLATFORM_WIN32_NT, "Service Pack 1", 1},
        {"5.1 Service Pack 3", "NT", 5, 1, 0, VER_PLATFORM_WIN32_NT, "Service Pack 3", 3},
        {"4.10.2222", "1", 4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, "", 0},
        {"5.0", "windows", 5, 0, 0, VER_PLATFORM_WIN32_WINDOWS, "", 0},
        {"not a version", "0", 5, 1, 2600, VER_PLATFORM_WIN32s, "", 0},
    };
    for (const auto& c : cases) {
        Set("ORB_WINVER", c.setting);
        Set("ORB_WINPLATFORM", c.platform);
        // A null setting cannot be printed as text, so the first row gets a label of its own.
        const char* label = c.setting ? c.setting : "(default)";
        OSVERSIONINFOEXA extended{};
        // The size tells the call which of the two structures it has been given, so it must be set
        // first.
        extended.dwOSVersionInfoSize = sizeof extended;
        ASSERT_EQ(GetVersionExA(&extended), TRUE) << label;
        EXPECT_EQ(extended.dwMajorVersion, c.major) << label;
        EXPECT_EQ(extended.dwMinorVersion, c.minor) << label;
        EXPECT_EQ(extended.dwBuildNumber, c.build) << label;
        EXPECT_EQ(extended.dwPlatformId, c.platformId) << label;
        EXPECT_STREQ(extended.szCSDVersion, c.servicePack) << label;
        EXPECT_EQ(extended.wServicePackMajor, c.servicePackMajor) << label;
        EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION) << label;

        // The shorter structure, without the service pack numbers, must be accepted as well.
        OSVERSIONINFOA plain{};
        plain.dwOSVersionInfoSize = sizeof plain;
        ASSERT_EQ(GetVersionExA(&plain), TRUE) << label;
        EXPECT_EQ(plain.dwBuildNumber, c.build) << label;
    }
    OSVERSIONINFOA wrong{};
    // One byte less than the shorter structure matches neither size.
    wrong.dwOSVersionInfoSize = sizeof wrong - 1;
    SetLastError(0);
    EXPECT_EQ(GetVersionExA(&wrong), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// The version to run as, the members to compare and how, the version asked for, and whether it is
// met.
struct VerifyCase {
    const char* version;
    DWORD types;
    BYTE condition;
    DWORD major, minor;
    WORD servicePack;
    bool met;
};

TEST_F(SystemInfoTest, VerifyVersionComparesMajorMinorAndServicePackAsOneVersion) {
    // Each member has three bits in the mask, placed by its bit number. VER_MAJORVERSION is bit 1,
    // so its condition 3 is shifted by 3; VER_SUITENAME is bit 6 and is shifted by 18.
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 3u << 3);
    EXPECT_EQ(VerSetConditionMask(0, VER_SUITENAME, VER_AND), ULONGLONG{6} << 18);
    // A second condition for a member replaces the first. Merging VER_LESS (5) with VER_EQUAL (1)
    // would give 5, not 1.
    EXPECT_EQ(
        VerSetConditionMask(VerSetConditionMask(0, VER_MINORVERSION, VER_LESS), VER_MINORVERSION, VER_EQUAL),
        1u);

    const DWORD version = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR;
    const VerifyCase cases[] = {
        {"5.1.2600 Service Pack 2", version, VER_GREATER_EQUAL, 5, 1, 2, true},
        {"5.1.2600 Service Pack 2", version, VER_GREATER_EQUAL, 5, 1, 3, false},
        {"6.0.6000", version, VER_GREATER_EQUAL, 5, 1, 2, true}, // a later major wins over a lower minor
        {"5.0.2195", VER_MAJORVERSION | VER_MINORVERSION, VER_GREATER_EQUAL, 5, 1, 0, false},
        {"5.0.2195", VER_MAJORVERSION | VER_MINORVERSION, VER_EQUAL, 5, 0, 0, true},
        {"6.1.7601", VER_MAJORVERSION, VER_LESS, 6, 0, 0, false},
    };
    for (const auto& c : cases) {
        Set("ORB_WINVER", c.version);
        OSVERSIONINFOEXA required{};
        required.dwOSVersionInfoSize = sizeof required;
        required.dwMajorVersion = c.major;
        required.dwMinorVersion = c.minor;
        required.wServicePackMajor = c.servicePack;
        ULONGLONG mask = 0;
        // A condition is set for all three members in each row; the types passed below decide
        // which of them count.
        for (DWORD member : {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR})
            mask = VerSetConditionMask(mask, member, c.condition);
        SetLastError(0);
        EXPECT_EQ(VerifyVersionInfoA(&required, c.types, mask), c.met ? TRUE : FALSE) << c.version;
        // A version that is met leaves the last error at 0.
        EXPECT_EQ(GetLastError(), c.met ? 0u : static_cast<DWORD>(ERROR_OLD_WIN_VERSION)) << c.version;
    }
}

TEST_F(SystemInfoTest, TerminalServerSessionShowsInTheSuiteMask) {
    Set("ORB_WINVER", "5.0.2195");
    OSVERSIONINFOEXA required{};
    required.dwOSVersionInfoSize = sizeof required;
    required.wSuiteMask = VER_SUITE_TERMINAL;
    // VER_AND asks that every suite bit named in the request is present on the machine.
    ULONGLONG mask = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    EXPECT_EQ(VerifyVersionInfoA(&required, VER_SUITENAME, mask), FALSE);
    Set("ORB_TERMINAL_SERVER", "yes");
    EXPECT_EQ(VerifyVersionInfoA(&required, VER_SUITENAME, mask), TRUE);
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(GetVersionExA(&info), TRUE);
    EXPECT_EQ(info.wSuiteMask & VER_SUITE_TERMINAL, VER_SUITE_TERMINAL);

    SetLastError(0);
    // Asking for no member at all is an argument error, not a version that is too old.
    EXPECT_EQ(VerifyVersionInfoA(&required, 0, mask), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
    EXPECT_EQ(VerifyVersionInfoA(&required, VER_SUITENAME | VER_BUILDNUMBER, mask), FALSE); // no condition
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
}

TEST_F(SystemInfoTest, UserNameCountsItsNulInEveryAnswer) {
    Set("ORB_USERNAME", "alice");
    char buffer[64];
    // "alice" and its NUL need 6 bytes, so 6 is the smallest size that works.
    DWORD size = 6;
    ASSERT_EQ(GetUserNameA(buffer, &size), TRUE);
    EXPECT_STREQ(buffer, "alice");
    EXPECT_EQ(size, 6u);
    size = 5;
    SetLastError(0);
    EXPECT_EQ(GetUserNameA(buffer, &size), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // After a failure the size holds what is needed, so the caller can try again with it.
    EXPECT_EQ(size, 6u);

    env_.Clear("ORB_USERNAME");
    size = sizeof buffer;
    ASSERT_EQ(GetUserNameA(buffer, &size), TRUE);
    // Without the setting the name is that of the effective user's account.
    passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(buffer, entry->pw_name);
}

TEST_F(SystemInfoTest, ComputerNameIsUpperCaseAndAtMostFifteenCharacters) {
    Set("ORB_COMPUTERNAME", "print-host-with-a-long-name");
    char buffer[64];
    // Fifteen characters and the NUL. The name is cut after "print-host-with", which is exactly 15
    // long.
    DWORD size = 16;
    ASSERT_EQ(GetComputerNameA(buffer, &size), TRUE);
    EXPECT_STREQ(buffer, "PRINT-HOST-WITH");
    EXPECT_EQ(size, 15u); // without the NUL
    // The size left by the success above is one too small for a second call, since success leaves
    // the NUL out and failure counts it.
    size = 15;
    SetLastError(0);
    EXPECT_EQ(GetComputerNameA(buffer, &size), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, 16u); // with the NUL

    env_.Clear("ORB_COMPUTERNAME");
    char host[256] = {};
    // The last byte is kept out of reach, so the text ends in a NUL even if the name is cut.
    gethostname(host, sizeof host - 1);
    // Only the part before the first dot counts. Without a dot, find gives npos and substr keeps
    // the whole name.
    std::string expected = std::string(host).substr(0, std::string(host).find('.')).substr(0, 15);
    for (char& c : expected)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size = sizeof buffer;
    ASSERT_EQ(GetComputerNameA(buffer, &size), TRUE);
    EXPECT_EQ(std::string(buffer), expected);
}

TEST_F(SystemInfoTest, TickCountIsMillisecondsInThirtyTwoBits) {
    ULONGLONG wide = GetTickCount64();
    DWORD narrow = GetTickCount();
    // The unsigned difference stays right when the 32-bit count wraps: from 0xFFFFFFFF to 5 is 6.
    // The wide count is taken first so that the difference does not fall below zero.
    EXPECT_LT(static_cast<DWORD>(narrow - static_cast<DWORD>(wide)), 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(GetTickCount64() - wide, 30u);
}

TEST_F(SystemInfoTest, LocalAndSystemTime) {
    // POSIX zones count westward, so "JST-9" is nine hours ahead of UTC.
    Set("TZ", "JST-9");
    tzset();
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // The C library counts years from 1900 and months from 0, SYSTEMTIME uses the full year and
    // months from 1.
    EXPECT_EQ(utc.wYear, parts.tm_year + 1900);
    EXPECT_EQ(utc.wMonth, parts.tm_mon + 1);
    EXPECT_EQ(utc.wDayOfWeek, parts.tm_wday);
    EXPECT_LT(utc.wMilliseconds, 1000);
    // The remainder carries the hour past midnight: 20 in UTC is 5 in local time.
    EXPECT_EQ(local.wHour, (utc.wHour + 9) % 24);
    EXPECT_EQ(local.wMinute, utc.wMinute);
}

// The explicit setting, the locale, and the language that must come of the two.
struct LangCase {
    const char* setting;
    const char* lang;
    LANGID expected;
};

TEST_F(SystemInfoTest, LanguageIdFromSettingThenLocale) {
    // The setting wins over the locale and may be hexadecimal or decimal: 1041 is 0x0411. An
    // unreadable "zz" falls through to the locale, and the German locale gives the US English
    // default.
    const LangCase cases[] = {
        {nullptr, nullptr, 0x0409},        {nullptr, "ja_JP.UTF-8", 0x0411}, {nullptr, "de_DE.UTF-8", 0x0409},
        {"0x0407", "ja_JP.UTF-8", 0x0407}, {"1041", nullptr, 0x0411},        {"zz", "ja_JP.UTF-8", 0x0411},
    };
    for (const auto& c : cases) {
        Set("ORB_LANGID", c.setting);
        Set("LANG", c.lang);
        EXPECT_EQ(GetUserDefaultLangID(), c.expected)
            << (c.setting ? c.setting : "-") << (c.lang ? c.lang : "-");
        EXPECT_EQ(GetSystemDefaultLangID(), c.expected);
    }
}

TEST_F(SystemInfoTest, SessionScreenAndDoubleByteSettings) {
    EXPECT_EQ(IsTerminalServerSession(), FALSE);
    Set("ORB_TERMINAL_SERVER", "1");
    EXPECT_EQ(IsTerminalServerSession(), TRUE);
    // "No" turns the setting off, so having a value is not enough to turn it on.
    Set("ORB_TERMINAL_SERVER", "No");
    EXPECT_EQ(IsTerminalServerSession(), FALSE);

    EXPECT_EQ(GetScreenSize().width, 1024);
    EXPECT_EQ(GetScreenSize().height, 768);
    Set("ORB_SCREEN", "1280x1024");
    EXPECT_EQ(GetScreenSize().width, 1280);
    EXPECT_EQ(GetScreenSize().height, 1024);
    // A size that cannot be read gives the default width again.
    Set("ORB_SCREEN", "wide");
    EXPECT_EQ(GetScreenSize().width, 1024);

    // Code page 932 alone turns double-byte support on. ORB_DBCS then overrules the code page in
    // both directions, off with 932 and on with 1252.
    Set("ORB_CODEPAGE", "932");
    EXPECT_EQ(IsDbcsEnabled(), TRUE);
    Set("ORB_DBCS", "0");
    EXPECT_EQ(IsDbcsEnabled(), FALSE);
    Set("ORB_CODEPAGE", "1252");
    env_.Clear("ORB_DBCS");
    EXPECT_EQ(IsDbcsEnabled(), FALSE);
    Set("ORB_DBCS", "yes");
    EXPECT_EQ(IsDbcsEnabled(), TRUE);
}

} // namespace
} // namespace host
