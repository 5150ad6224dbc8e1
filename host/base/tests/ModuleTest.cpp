// Tests of the module loader: exports by name and ordinal, search without case, DllMain, data files.
#include "host/base/module/Module.h"

#include "host/base/module/Resource.h"

#include "host/base/LastError.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host {
namespace {

namespace fs = std::filesystem;

using Binary = int(WINAPI*)(int, int);
using Quinary = int(WINAPI*)(int, int, int, int, int);

// A file that does not exist reads as an empty string and raises no error, so a log that was not
// written shows up as a failed comparison.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ModuleTest : public ::testing::Test {
protected:
    // A copy of the test library at a Windows path of the virtual drive, returned as a native path.
    std::string InstallCopy(const std::string& windowsDirectory, const std::string& fileName) {
        fs::path directory = fs::path(root.path()) / "drive_c" / windowsDirectory;
        // Copying does not create directories, so the missing ones are made first; those that
        // already exist are accepted.
        fs::create_directories(directory);
        fs::copy_file(ORB_TEST_EXPORTS_MODULE, directory / fileName, fs::copy_options::overwrite_existing);
        return (directory / fileName).string();
    }

    orbtest::TempRoot root;
};

TEST_F(ModuleTest, ExportsAnswerByNameAndByOrdinal) {
    HMODULE module = LoadLibraryA(ORB_TEST_EXPORTS_MODULE);
    ASSERT_NE(module, nullptr) << GetLastError();

    FARPROC add = GetProcAddress(module, "AddNumbers");
    ASSERT_NE(add, nullptr);
    // FARPROC says nothing about parameters, so the pointer must be cast to the function's true
    // signature before the call.
    EXPECT_EQ(ProcAs<Binary>(add)(3, 4), 7);
    // MAKEINTRESOURCEA passes a small number in place of the name pointer, which is how a look-up
    // by ordinal is told from one by name.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), add);
    // Exports without an ordinal take the lowest free ones in list order: 1 and 2 are given, so 3 and 4.
    FARPROC subtract = GetProcAddress(module, "SubtractNumbers");
    ASSERT_NE(subtract, nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(3)), subtract);
    EXPECT_EQ(ProcAs<Binary>(subtract)(10, 4), 6);
    // NONAME: by ordinal only. Called in a loop so that a convention mismatch would wreck the stack.
    FARPROC multiply = GetProcAddress(module, MAKEINTRESOURCEA(1000));
    ASSERT_NE(multiply, nullptr);
    int sum = 0;
    for (int i = 0; i < 1000; ++i)
        sum += ProcAs<Quinary>(multiply)(1, 2, 3, 4, i % 3);
    // The first four factors give 24. Over 0 to 999, i % 3 is 1 and 2 for 333 values each and 0
    // for the rest, so the sum is 24 * 999 = 23976.
    EXPECT_EQ(sum, 24 * (333 * 1 + 333 * 2));
    // For exported data the result is the address of the variable itself, so it is read through
    // and not called.
    auto* counter = reinterpret_cast<int*>(GetProcAddress(module, "ExportedCounter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(*counter, 42);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(4)), reinterpret_cast<FARPROC>(counter));
    EXPECT_EQ(FreeLibrary(module), TRUE);
}

TEST_F(ModuleTest, MissingExportsFailWithProcNotFound) {
    HMODULE module = LoadLibraryA(ORB_TEST_EXPORTS_MODULE);
    ASSERT_NE(module, nullptr);
    struct Case {
        // Shown in failure messages in place of name, which in the ordinal rows is a small number
        // and must not be read as a string.
        const char* what;
        LPCSTR name;
    } cases[] = {
        {"unknown name", "NoSuchExport"},       {"name of a NONAME export", "MultiplyNumbers"},
        {"name in another case", "addnumbers"}, {"unused ordinal", MAKEINTRESOURCEA(5)},
        {"ordinal 0", MAKEINTRESOURCEA(0)},     {"symbol not in the list", "getenv"},
    };
    // Ordinals 1 to 4 and 1000 are taken, which leaves 5 unused. getenv exists in the C library of
    // the process, so an open symbol search could find it; the module's own export list must
    // decide.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, c.name), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.what;
    }
    FreeLibrary(module);
}

TEST_F(ModuleTest, MissingOrBadFilesFailCleanly) {
    std::string text = root.path() + "/NOTCODE.DLL";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load is tried.
    std::ofstream(text) << "not a module";
    struct Case {
        std::string name;
        DWORD error;
    } cases[] = {
        {"NOSUCH.DLL", ERROR_MOD_NOT_FOUND},
        {"C:\\WINDOWS\\NOSUCH.DLL", ERROR_MOD_NOT_FOUND},
        {root.path() + "/nothing/here.dll", ERROR_MOD_NOT_FOUND},
        {text, ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    // A file that is not there and a file that is there but is no module give different errors,
    // whether the name is bare, a Windows path or a native path.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // This value was not returned by a load, so the error must speak of the handle and not of the
    // export name.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1230), "AddNumbers"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ModuleTest, BareNamesAreSearchedWithoutCase) {
    // The system directory of the virtual drive, with a name in another case and no extension given.
    std::string inSystem = InstallCopy("WINDOWS/SYSTEM32", "OrbTest.Dll");
    // The name has no extension, so .dll is added, and the result matches OrbTest.Dll on disk in
    // spite of its case.
    HMODULE module = LoadLibraryA("orbtest");
    ASSERT_NE(module, nullptr) << GetLastError();
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u);
    // The path reported is the native one with the spelling found on disk, not the spelling that
    // was asked for.
    EXPECT_EQ(path, fs::canonical(inSystem).string());
    EXPECT_EQ(GetModuleHandleA("ORBTEST.DLL"), module);
    // A full Windows path finds the loaded module as well, again in any case.
    EXPECT_EQ(GetModuleHandleA("C:\\windows\\system32\\orbtest.dll"), module);
    FreeLibrary(module);

    // ORB_LIBRARY_PATH directories come after; a trailing dot means "no extension".
    std::string extra = root.path() + "/extra";
    fs::create_directories(extra);
    fs::copy_file(ORB_TEST_EXPORTS_MODULE, extra + "/helper");
    orbtest::ScopedEnvironment environment;
    // Directories are separated by colons. The test does not create the first one, so the search
    // has to pass over it and go on to the second.
    environment.Set("ORB_LIBRARY_PATH", (root.path() + "/empty:" + extra).c_str());
    // Without the dot the search is for a name ending in .dll, which the file called helper does
    // not have. With the dot the name is taken as it stands and matches.
    EXPECT_EQ(LoadLibraryA("HELPER"), nullptr);
    HMODULE helper = LoadLibraryA("HELPER.");
    ASSERT_NE(helper, nullptr) << GetLastError();
    EXPECT_EQ(ProcAs<Binary>(GetProcAddress(helper, "AddNumbers"))(1, 1), 2);
    FreeLibrary(helper);
}

TEST_F(ModuleTest, ReferencesCountAndDllMainSeesAttachAndDetach) {
    std::string log = root.path() + "/entry.log";
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_TEST_ENTRY_LOG", log.c_str());
    HMODULE first = LoadLibraryA(ORB_TEST_EXPORTS_MODULE);
    HMODULE second = LoadLibraryA(ORB_TEST_EXPORTS_MODULE);
    ASSERT_NE(first, nullptr);
    // The second load only adds a reference: it returns the same handle, and the log still shows a
    // single attach.
    EXPECT_EQ(first, second);
    EXPECT_EQ(ReadText(log), "attach 1\n");

    EXPECT_EQ(FreeLibrary(first), TRUE);
    // One reference is left after the first free, so the module can still be found and no detach
    // has been logged.
    EXPECT_EQ(GetModuleHandleA("orbtest.dll"), first);
    EXPECT_EQ(ReadText(log), "attach 1\n");
    EXPECT_EQ(FreeLibrary(second), TRUE);
    EXPECT_EQ(ReadText(log), "attach 1\ndetach 1\n");
    EXPECT_EQ(GetModuleHandleA("orbtest.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // Once the last reference is gone the handle is dead, and freeing it again is an error.
    EXPECT_EQ(FreeLibrary(first), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ModuleTest, RefusedAttachUnloadsWithInitFailed) {
    std::string log = root.path() + "/entry.log";
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_TEST_ENTRY_LOG", log.c_str());
    environment.Set("ORB_TEST_REFUSE_ATTACH", "1");
    // The entry point runs and refuses, so the load fails as a whole. The log then holds a detach
    // as well as the attach, and no module may stay behind.
    EXPECT_EQ(LoadLibraryA(ORB_TEST_EXPORTS_MODULE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(ReadText(log), "attach 1\ndetach 1\n");
    EXPECT_EQ(GetModuleHandleA("ORBTEST.DLL"), nullptr);
}

TEST_F(ModuleTest, DataFileLoadsRunNoCode) {
    std::string log = root.path() + "/entry.log";
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_TEST_ENTRY_LOG", log.c_str());
    HMODULE data = LoadLibraryExA(ORB_TEST_EXPORTS_MODULE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    // The entry point creates the log when it runs, so a missing file proves that it did not run.
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(GetProcAddress(data, "AddNumbers"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleA("ORBTEST.DLL"), nullptr) << "a data file is no loaded module";
    EXPECT_EQ(FreeLibrary(data), TRUE);
}

TEST_F(ModuleTest, RunningProgramIsTheNullModule) {
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char path[MAX_PATH];
    // On success the result is the length without the NUL, which is why it equals the size of the
    // string.
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, MAX_PATH), self.size());
    EXPECT_EQ(path, self);
    EXPECT_EQ(GetModuleHandleA(fs::path(self).filename().c_str()), program);

    // Too small a buffer: cut to size - 1 characters, the result is the size, ERROR_INSUFFICIENT_BUFFER.
    char small[5] = "xxxx";
    // The buffer holds 5 bytes, so 4 characters and the NUL fit. The result 5 equals the buffer
    // size, and the error code marks the path as cut.
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(program, small, 5), 5u);
    EXPECT_EQ(std::string(small), self.substr(0, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(ModuleTest, PlainSharedObjectsExportTheirSymbolsByName) {
    HMODULE plain = LoadLibraryA(ORB_TEST_PLAIN_MODULE);
    ASSERT_NE(plain, nullptr) << GetLastError();
    FARPROC answer = GetProcAddress(plain, "PlainAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(ProcAs<int(WINAPI*)()>(answer)(), 7);
    // A shared object without an export list has no ordinals, so its symbols can be reached by
    // name only.
    EXPECT_EQ(GetProcAddress(plain, MAKEINTRESOURCEA(1)), nullptr);
    // Symbols of its dependencies are not its exports.
    EXPECT_EQ(GetProcAddress(plain, "malloc"), nullptr);
    FreeLibrary(plain);
}

TEST_F(ModuleTest, ResourceOnlyLibrariesAreModulesWithReferences) {
    HMODULE first = LoadLibraryA(ORB_TEST_RESOURCE_LIBRARY);
    ASSERT_NE(first, nullptr) << GetLastError();
    EXPECT_EQ(LoadLibraryA(ORB_TEST_RESOURCE_LIBRARY), first);
    EXPECT_EQ(GetModuleHandleA("orbtestres.dll"), first);
    EXPECT_EQ(GetProcAddress(first, "Anything"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(FreeLibrary(first), TRUE);
    // Two loads took two references on the same handle, so the module is still found after the
    // first free and disappears with the second.
    EXPECT_EQ(GetModuleHandleA("orbtestres.dll"), first);
    EXPECT_EQ(FreeLibrary(first), TRUE);
    EXPECT_EQ(GetModuleHandleA("orbtestres.dll"), nullptr);
}

TEST_F(ModuleTest, LoadedModulesAnswerTheResourcesInTheirFile) {
    HMODULE carrier = LoadLibraryA(ORB_TEST_CARRIER_MODULE);
    ASSERT_NE(carrier, nullptr) << GetLastError();
    // This library has both code and resources, so the same handle must serve export and resource
    // look-ups.
    EXPECT_EQ(ProcAs<int(WINAPI*)()>(GetProcAddress(carrier, MAKEINTRESOURCEA(7)))(), 7);
    HRSRC version = FindResourceA(carrier, MAKEINTRESOURCEA(1), RT_VERSION);
    ASSERT_NE(version, nullptr) << GetLastError();
    // Finding gives a resource handle, loading gives a data handle, and locking gives the bytes. A
    // version resource starts with a WORD that holds its own length, so the bytes can be checked
    // against the reported size.
    const auto* data = static_cast<const WORD*>(LockResource(LoadResource(carrier, version)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], SizeofResource(carrier, version)) << "the tree's length is the resource's size";
    FreeLibrary(carrier);
}

} // namespace
} // namespace host
