// Tests of the built-in system libraries: answers without a file, absent exports, socket start-up.
#include "host/base/module/Module.h"

#include "host/base/LastError.h"
#include "host/base/SystemInfo.h"
#include "host/base/module/Winsock.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace host {
namespace {

using StartupProc = int(WINAPI*)(WORD, LPWSADATA);
using CleanupProc = int(WINAPI*)();
using LookupProc = HOSTENT*(WINAPI*)(const char*);
using VerifyProc = BOOL(WINAPI*)(LPOSVERSIONINFOEXA, DWORD, ULONGLONG);
using ConditionProc = ULONGLONG(WINAPI*)(ULONGLONG, DWORD, BYTE);

class ModuleBuiltinTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each one starts with its own root
    // directory.
    orbtest::TempRoot root;
};

TEST_F(ModuleBuiltinTest, EachBuiltinLibraryAnswersWithoutAFile) {
    struct Case {
        const char* module;
        const char* exportName; // null: loadable, nothing asked
    } cases[] = {
        {"KERNEL32.DLL", "VerifyVersionInfoA"},
        {"kernel32", "VerifyVersionInfoA"},
        {"ntdll.dll", "VerSetConditionMask"},
        {"WS2_32.DLL", "WSAStartup"},
        {"WS2_32.DLL", "gethostbyname"},
        {"WSOCK32.DLL", "WSACleanup"},
        {"RichEd32.Dll", nullptr},
    };
    for (const Case& c : cases) {
        HMODULE module = LoadLibraryA(c.module);
        ASSERT_NE(module, nullptr) << c.module;
        char path[MAX_PATH];
        ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u);
        // A built-in module still reports a path in the virtual system directory, although the
        // test puts no file there.
        EXPECT_NE(std::string(path).find("drive_c/WINDOWS/SYSTEM32/"), std::string::npos) << path;
        if (c.exportName != nullptr) {
            EXPECT_NE(GetProcAddress(module, c.exportName), nullptr) << c.module << "!" << c.exportName;
        }
        EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
        // The error is read straight after the failed look-up, before FreeLibrary can touch it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_EQ(FreeLibrary(module), TRUE);
    }
    // The loop loaded and freed this library twice, under two spellings, and it must survive that.
    // WSOCK32 was loaded and freed once, and must be gone.
    EXPECT_NE(GetModuleHandleA("KERNEL32.DLL"), nullptr) << "always loaded";
    EXPECT_EQ(GetModuleHandleA("WSOCK32.DLL"), nullptr) << "freed";
}

TEST_F(ModuleBuiltinTest, AbsentModulesAndExportsMakeFallbacksVisible) {
    orbtest::ScopedEnvironment environment;
    // A bare name hides the whole module, and a name with "!" hides one export of it. Entries are
    // separated by commas, the blank after a comma is allowed, and the names match without regard
    // to case, as kernel32.dll does for KERNEL32.DLL below.
    environment.Set("ORB_ABSENT_MODULES", "WS2_32.DLL, kernel32.dll!VerifyVersionInfoA");
    // The socket look-up tries WS2_32 first, then WSOCK32.
    EXPECT_EQ(LoadLibraryA("WS2_32.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    HMODULE wsock = LoadLibraryA("WSOCK32.DLL");
    ASSERT_NE(wsock, nullptr);
    FreeLibrary(wsock);
    // KERNEL32 is there, without the one export.
    HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(GetProcAddress(kernel, "VerifyVersionInfoA"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Hiding one export of KERNEL32 must leave the other half of the version check, which lives in
    // ntdll, in place.
    HMODULE ntdll = LoadLibraryA("ntdll.dll");
    EXPECT_NE(GetProcAddress(ntdll, "VerSetConditionMask"), nullptr);
    FreeLibrary(ntdll);
    FreeLibrary(kernel);
}

TEST_F(ModuleBuiltinTest, VersionCheckThroughTheExports) {
    orbtest::ScopedEnvironment environment;
    // The major version 5 here is what the last comparison is measured against, and the second
    // setting supplies the terminal suite bit for the first one.
    environment.Set("ORB_WINVER", "5.0.2195");
    environment.Set("ORB_TERMINAL_SERVER", "1");
    auto verify = ProcAs<VerifyProc>(GetProcAddress(LoadLibraryA("KERNEL32.DLL"), "VerifyVersionInfoA"));
    auto condition = ProcAs<ConditionProc>(GetProcAddress(LoadLibraryA("ntdll.dll"), "VerSetConditionMask"));
    ASSERT_NE(verify, nullptr);
    ASSERT_NE(condition, nullptr);
    OSVERSIONINFOEXA wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.wSuiteMask = VER_SUITE_TERMINAL;
    // The condition mask is built from 0 for the one field under test. VER_AND asks that the
    // wanted suite bits are all present.
    EXPECT_EQ(verify(&wanted, VER_SUITENAME, condition(0, VER_SUITENAME, VER_AND)), TRUE);
    wanted.dwMajorVersion = 6;
    // Asks whether 5 is at least 6, hence FALSE. The suite mask is still filled in, but only the
    // field named in the second argument is compared.
    EXPECT_EQ(verify(&wanted, VER_MAJORVERSION, condition(0, VER_MAJORVERSION, VER_GREATER_EQUAL)), FALSE);
}

TEST_F(ModuleBuiltinTest, SocketStartupNegotiatesTheVersion) {
    struct Case {
        const char* module;
        // MAKEWORD puts its first argument in the low byte, and that byte is the major version:
        // MAKEWORD(1, 0) is version 1.0.
        WORD asked;
        int result;
        WORD granted;
        WORD highest;
    } cases[] = {
        {"WS2_32.DLL", MAKEWORD(1, 1), 0, MAKEWORD(1, 1), MAKEWORD(2, 2)},
        {"WS2_32.DLL", MAKEWORD(3, 0), 0, MAKEWORD(2, 2), MAKEWORD(2, 2)},
        {"WSOCK32.DLL", MAKEWORD(2, 2), 0, MAKEWORD(1, 1), MAKEWORD(1, 1)},
        {"WSOCK32.DLL", MAKEWORD(1, 0), 0, MAKEWORD(1, 0), MAKEWORD(1, 1)},
        {"WS2_32.DLL", MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0, 0},
    };
    // The grant is the lower of the version asked for and the highest the library has. Asking
    // WS2_32 for 3.0 gives 2.2 and asking WSOCK32 for 2.2 gives 1.1, while 1.0 is granted as it
    // is. Version 0.9 lies below what is supported and is refused.
    for (const Case& c : cases) {
        HMODULE module = LoadLibraryA(c.module);
        auto startup = ProcAs<StartupProc>(GetProcAddress(module, "WSAStartup"));
        auto cleanup = ProcAs<CleanupProc>(GetProcAddress(module, "WSACleanup"));
        ASSERT_NE(startup, nullptr);
        WSADATA data{};
        EXPECT_EQ(startup(c.asked, &data), c.result) << c.module << " " << c.asked;
        // A refused start-up opens nothing, so only a granted one is paired with a clean-up. This
        // pairing is what makes the extra clean-up after the loop fail.
        if (c.result == 0) {
            EXPECT_EQ(data.wVersion, c.granted) << c.module << " " << c.asked;
            EXPECT_EQ(data.wHighVersion, c.highest) << c.module;
            EXPECT_EQ(cleanup(), 0);
        }
        FreeLibrary(module);
    }
    auto cleanup = ProcAs<CleanupProc>(GetProcAddress(LoadLibraryA("WS2_32.DLL"), "WSACleanup"));
    EXPECT_EQ(cleanup(), SOCKET_ERROR) << "no start-up left";
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(ModuleBuiltinTest, HostNamesAreLookedUpForReal) {
    HMODULE module = LoadLibraryA("WS2_32.DLL");
    auto startup = ProcAs<StartupProc>(GetProcAddress(module, "WSAStartup"));
    auto lookup = ProcAs<LookupProc>(GetProcAddress(module, "gethostbyname"));
    auto cleanup = ProcAs<CleanupProc>(GetProcAddress(module, "WSACleanup"));
    EXPECT_EQ(lookup("localhost"), nullptr) << "not before start-up";
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data{};
    ASSERT_EQ(startup(MAKEWORD(1, 1), &data), 0);
    // A dotted address goes through the same call as a name and must give the same kind of answer.
    for (const char* name : {"localhost", "127.0.0.1"}) {
        HOSTENT* host = lookup(name);
        ASSERT_NE(host, nullptr) << name;
        EXPECT_EQ(host->h_addrtype, AF_INET_WINDOWS);
        EXPECT_EQ(host->h_length, 4);
        ASSERT_NE(host->h_addr_list[0], nullptr);
        const auto* address = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
        EXPECT_EQ(address[0], 127) << name;
        EXPECT_EQ(address[3], 1) << name;
        // The alias list ends with a null pointer, so a null first entry means that there are no
        // aliases.
        EXPECT_EQ(host->h_aliases[0], nullptr);
    }
    EXPECT_EQ(cleanup(), 0);
    FreeLibrary(module);
}

} // namespace
} // namespace host
