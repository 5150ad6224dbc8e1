// Facts about the machine and session (version, user, computer name, time) from settings or the system.
#include "host/base/SystemInfo.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/base/NoCase.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace host {

namespace {

// An empty variable counts as unset, so callers get either null or text with at least one
// character. The pointer leads into the environment itself, so use or copy it before anything
// changes the variable.
const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Text that is in neither list, such as "2", gives the fallback, just as an unset variable does.
bool Flag(const char* name, bool fallback) {
    const char* value = Setting(name);
    if (value == nullptr)
        return fallback;
    for (const char* yes : {"1", "yes", "true", "on"}) {
        if (EqualNoCase(value, yes))
            return true;
    }
    for (const char* no : {"0", "no", "false", "off"}) {
        if (EqualNoCase(value, no))
            return false;
    }
    return fallback;
}

// The defaults stand together as one version; WindowsVersion replaces all four fields or none of
// them.
struct Version {
    DWORD major = 5;
    DWORD minor = 1;
    DWORD build = 2600;
    std::string servicePack;
};

// Reads the setting afresh on each call, so two calls can differ if the variable changes in
// between.
Version WindowsVersion() {
    Version version;
    const char* setting = Setting("ORB_WINVER");
    if (setting == nullptr)
        return version;
    unsigned major = 0, minor = 0, build = 0;
    int consumed = 0;
    // %n stores the characters read so far and is not counted in the result. For "6.1.7601 Service
    // Pack 1" fields is 3 and consumed 8; for "5.1 Service Pack 2" the match stops at the missing
    // dot, so fields is 2 and consumed stays 3, the end of the minor number.
    int fields = std::sscanf(setting, "%u.%u%n.%u%n", &major, &minor, &consumed, &build, &consumed);
    if (fields < 2)
        return version; // not a version: keep the default
    version.major = major;
    version.minor = minor;
    // A setting without a build number reports build 0, not the default 2600, which belongs to 5.1
    // alone.
    version.build = fields == 3 ? build : 0;
    std::string_view rest = setting + consumed;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    version.servicePack = rest;
    return version;
}

// Anything not recognised, as well as "2" and "NT", answers the NT platform.
DWORD PlatformId() {
    const char* setting = Setting("ORB_WINPLATFORM");
    if (setting == nullptr)
        return VER_PLATFORM_WIN32_NT;
    if (EqualNoCase(setting, "0") || EqualNoCase(setting, "WIN32S"))
        return VER_PLATFORM_WIN32s;
    if (EqualNoCase(setting, "1") || EqualNoCase(setting, "WINDOWS") || EqualNoCase(setting, "WIN32_WINDOWS"))
        return VER_PLATFORM_WIN32_WINDOWS;
    return VER_PLATFORM_WIN32_NT;
}

// The 13 is the length of "Service Pack ", so "Service Pack 2" leaves "2" for atoi and gives 2.
// The search is case-sensitive and takes the last match; text without the phrase, or without
// digits after it, gives 0.
WORD ServicePackNumber(const std::string& text) {
    auto at = text.rfind("Service Pack ");
    return at == std::string::npos ? 0 : static_cast<WORD>(std::atoi(text.c_str() + at + 13));
}

// Tries the setting, the account entry of the effective user, USER and at last a fixed name, so
// the result is not left without a source.
std::string UserName() {
    if (const char* setting = Setting("ORB_USERNAME"))
        return setting;
    char buffer[1024];
    passwd entry;
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and then leaves found null, so both are
    // tested. The name lies in the local buffer and is copied into the returned string before that
    // goes away.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return found->pw_name;
    if (const char* user = Setting("USER"))
        return user;
    return "User";
}

std::string ComputerName() {
    std::string name;
    if (const char* setting = Setting("ORB_COMPUTERNAME")) {
        name = setting;
    } else {
        char host[256] = {};
        // One byte less than the zeroed buffer keeps a final NUL even when the host name is cut.
        // If the call fails, the name stays empty and becomes "LOCALHOST" below.
        gethostname(host, sizeof host - 1);
        name = host;
        // Without a dot, find gives npos and the whole name is kept. A name from the setting is
        // not cut at a dot.
        name = name.substr(0, name.find('.'));
    }
    if (name.empty())
        name = "LOCALHOST";
    name = name.substr(0, MAX_COMPUTERNAME_LENGTH);
    // Only a to z change, whatever the locale; other bytes, such as those of multibyte characters,
    // stay as they are.
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

// std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes January
// 2024. Milliseconds are cut, not rounded: 987654321 ns gives 987.
void ToSystemTime(const std::tm& parts, long nanoseconds, LPSYSTEMTIME time) {
    time->wYear = static_cast<WORD>(parts.tm_year + 1900);
    time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    time->wDay = static_cast<WORD>(parts.tm_mday);
    time->wHour = static_cast<WORD>(parts.tm_hour);
    time->wMinute = static_cast<WORD>(parts.tm_min);
    time->wSecond = static_cast<WORD>(parts.tm_sec);
    time->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

LANGID LanguageId() {
    if (const char* setting = Setting("ORB_LANGID")) {
        char* end = nullptr;
        // Base 0 takes the radix from the prefix, so "0x0411" and "1041" give the same id.
        unsigned long value = std::strtoul(setting, &end, 0);
        // The whole text must be a number that fits 16 bits; otherwise the locale decides, as if
        // nothing were set.
        if (end != setting && *end == '\0' && value <= 0xFFFF)
            return static_cast<LANGID>(value);
    }
    return LocaleIsJapanese() ? 0x0411 : 0x0409;
}

// Each member's condition sits in three bits of the mask, at three times the member's bit index.
int ConditionShift(DWORD member) {
    // The member must be a single set bit, since the count of trailing zeros is undefined for 0.
    // VER_PLATFORMID (0x08) is bit 3, so its condition starts at bit 9.
    return 3 * __builtin_ctz(member);
}

// Answers 0 when no condition was set for the member, which VerifyVersionInfoA uses to refuse the
// request.
BYTE ConditionOf(ULONGLONG mask, DWORD member) {
    return static_cast<BYTE>((mask >> ConditionShift(member)) & 7);
}

// With required 0, VER_AND holds for any value and VER_OR for none.
bool Meets(ULONGLONG actual, ULONGLONG required, BYTE condition) {
    switch (condition) {
    case VER_EQUAL:
        return actual == required;
    case VER_GREATER:
        return actual > required;
    case VER_GREATER_EQUAL:
        return actual >= required;
    case VER_LESS:
        return actual < required;
    case VER_LESS_EQUAL:
        return actual <= required;
    case VER_AND:
        return (actual & required) == required;
    case VER_OR:
        return (actual & required) != 0;
    default:
        return false;
    }
}

} // namespace

// With mask 0, the major and minor members and VER_GREATER_EQUAL (3), minor goes to bits 0 to 2
// and major to bits 3 to 5, giving 3 + 24 = 27.
ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition) {
    for (DWORD member = 1; member <= VER_PRODUCT_TYPE; member <<= 1) {
        if ((typeMask & member) == 0)
            continue;
        // The old condition must be cleared first: or-ing VER_LESS (4) onto VER_EQUAL (1) would
        // otherwise leave 5, VER_LESS_EQUAL.
        mask &= ~(ULONGLONG{7} << ConditionShift(member));
        mask |= static_cast<ULONGLONG>(condition & 7) << ConditionShift(member);
    }
    return mask;
}

BOOL VerifyVersionInfoA(LPOSVERSIONINFOEXA required, DWORD typeMask, ULONGLONG conditionMask) {
    bool valid = required != nullptr && typeMask != 0;
    // Stops at the first member asked for that has no condition, so the comparisons below can
    // count on a nonzero one.
    for (DWORD member = 1; valid && member <= VER_PRODUCT_TYPE; member <<= 1)
        valid = (typeMask & member) == 0 || ConditionOf(conditionMask, member) != 0;
    if (!valid) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    OSVERSIONINFOEXA actual{};
    // GetVersionExA tells the structures apart by this size, so it must be set before the call for
    // the service pack, suite and product fields to be filled.
    actual.dwOSVersionInfoSize = sizeof actual;
    GetVersionExA(&actual);

    // Major, minor and service pack numbers form one version: 16 bits each, most significant first.
    const struct {
        DWORD member;
        DWORD actual;
        DWORD required;
    } parts[] = {{VER_MAJORVERSION, actual.dwMajorVersion, required->dwMajorVersion},
                 {VER_MINORVERSION, actual.dwMinorVersion, required->dwMinorVersion},
                 {VER_SERVICEPACKMAJOR, actual.wServicePackMajor, required->wServicePackMajor},
                 {VER_SERVICEPACKMINOR, actual.wServicePackMinor, required->wServicePackMinor}};
    ULONGLONG have = 0, want = 0;
    BYTE versionCondition = 0;
    for (const auto& part : parts) {
        // A member not asked for takes no 16-bit place, in either number, so both keep the same
        // layout.
        if ((typeMask & part.member) == 0)
            continue;
        // Zero means that no version member has been taken yet, since the check above ruled out
        // zero conditions. Conditions of later version members are not used.
        if (versionCondition == 0)
            versionCondition = ConditionOf(conditionMask, part.member);
        // Actual 6.1 against required 5.2 gives 0x60001 and 0x50002, so VER_GREATER_EQUAL is met
        // although minor 1 is below 2.
        have = have << 16 | (part.actual & 0xFFFF);
        want = want << 16 | (part.required & 0xFFFF);
    }
    bool met = versionCondition == 0 || Meets(have, want, versionCondition);
    const struct {
        DWORD member;
        ULONGLONG actual;
        ULONGLONG required;
    } others[] = {{VER_BUILDNUMBER, actual.dwBuildNumber, required->dwBuildNumber},
                  {VER_PLATFORMID, actual.dwPlatformId, required->dwPlatformId},
                  {VER_SUITENAME, actual.wSuiteMask, required->wSuiteMask},
                  {VER_PRODUCT_TYPE, actual.wProductType, required->wProductType}};
    // Unlike the version numbers, these compare one by one, each under its own condition, and all
    // that were asked for must hold.
    for (const auto& other : others) {
        if (met && (typeMask & other.member) != 0)
            met = Meets(other.actual, other.required, ConditionOf(conditionMask, other.member));
    }
    if (!met) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    // The caller must set the size beforehand; on a mismatch nothing is written to the structure.
    if (info == nullptr || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                            info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    Version version = WindowsVersion();
    // A generic lambda, because the two structures are unrelated types that share these field
    // names. Service pack text longer than 127 characters is cut to leave room for the NUL.
    auto fill = [&](auto* out) {
        out->dwMajorVersion = version.major;
        out->dwMinorVersion = version.minor;
        out->dwBuildNumber = version.build;
        out->dwPlatformId = PlatformId();
        std::snprintf(out->szCSDVersion, sizeof out->szCSDVersion, "%s", version.servicePack.c_str());
    };
    // The short structure ends after the text, so the fields below must not be touched for it.
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOA)) {
        fill(info);
        return TRUE;
    }
    auto* extended = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    fill(extended);
    extended->wServicePackMajor = ServicePackNumber(version.servicePack);
    extended->wServicePackMinor = 0;
    extended->wSuiteMask = IsTerminalServerSession() ? VER_SUITE_TERMINAL : 0;
    extended->wProductType = VER_NT_WORKSTATION;
    extended->wReserved = 0;
    return TRUE;
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = UserName();
    auto needed = static_cast<DWORD>(name.size() + 1);
    // A null buffer is a way to ask for the size needed.
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = needed;
    return TRUE;
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = ComputerName();
    auto needed = static_cast<DWORD>(name.size() + 1);
    // Same test as in GetUserNameA, but with a different error code, so callers cannot share one
    // check for both.
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    // For "HOST1" 6 bytes are copied and 5 is reported.
    std::memcpy(buffer, name.c_str(), needed);
    *size = needed - 1;
    return TRUE;
}

ULONGLONG GetTickCount64() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now); // counts suspended time too, as Windows' tick count does
    // Widening before the multiplication keeps the product in 64 bits even where time_t has 32.
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
}

DWORD GetTickCount() {
    // Keeps the low 32 bits. Unsigned differences stay right across the wrap: from 0xFFFFFFF0 to
    // 0x10 is 0x20, or 32 ms.
    return static_cast<DWORD>(GetTickCount64());
}

void GetLocalTime(LPSYSTEMTIME time) {
    timespec now{};
    // Seconds and fraction come from one reading, so the milliseconds belong to the second shown.
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    ToSystemTime(parts, now.tv_nsec, time);
}

void GetSystemTime(LPSYSTEMTIME time) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    ToSystemTime(parts, now.tv_nsec, time);
}

LANGID GetUserDefaultLangID() {
    return LanguageId();
}

LANGID GetSystemDefaultLangID() {
    return LanguageId();
}

BOOL IsTerminalServerSession() {
    return Flag("ORB_TERMINAL_SERVER", false) ? TRUE : FALSE;
}

ScreenSize GetScreenSize() {
    ScreenSize size{1024, 768};
    if (const char* setting = Setting("ORB_SCREEN")) {
        int width = 0, height = 0;
        char tail = 0;
        // The tail catches text after the height: "1280x1024" gives 2 and is taken, "1280x1024px"
        // gives 3 and leaves the default, as do zero or negative sizes.
        if (std::sscanf(setting, "%dx%d%c", &width, &height, &tail) == 2 && width > 0 && height > 0)
            size = {width, height};
    }
    return size;
}

BOOL IsDbcsEnabled() {
    // The code page only supplies the fallback; a recognised setting overrides it either way.
    return Flag("ORB_DBCS", GetACP() == 932) ? TRUE : FALSE;
}

} // namespace host
