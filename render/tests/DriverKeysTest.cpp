// Tests of driver keys: named and missing keys, sizes, module paths and their failures.
#include "render/drvkeys/DriverKeys.h"

#include "host/base/Paths.h"
#include "host/base/Profile.h"
#include "render/drvkeys/DriverKeyTable.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using drvkeys::BuildModulePath;
using drvkeys::ReadDriverKey;

// Checks reading driver keys from a configuration file and building module paths from them. Each
// test starts with a fresh fixture that writes three keys to this file through the profile
// functions: a plain file name, one with a subdirectory, and the text "Error". The tests then look
// at both the return value and the caller's buffer, because some failures write to the buffer and
// others must not.
constexpr const char* kConfig = "C:\\Drv\\Cfg\\MODEL.INI";

class DriverKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is made first so that the profile file can be created in it.
        std::filesystem::create_directories(host::ResolvePath("C:\\Drv\\Cfg"));
        Set("IMMDModule", "MODULE.DLL");
        Set("OutputModuleI", "sub\\OUT.DLL");
        Set("SplResourceModule", "Error");
    }
    void Set(const char* key, const char* value, const char* file = kConfig) {
        // A fatal assertion leaves only this helper, so the calling test goes on after a failed
        // write.
        ASSERT_TRUE(host::WritePrivateProfileStringA(drvkeys::kDriverKeySection, key, value, file));
    }
    orbtest::TempRoot root;
};

TEST_F(DriverKeysTest, ReadsANamedKey) {
    char value[64] = {};
    EXPECT_EQ(ReadDriverKey(drvkeys::kIMMDModule, kConfig, value, sizeof value), 1);
    EXPECT_STREQ(value, "MODULE.DLL");
}

TEST_F(DriverKeysTest, MissingKeysAndTheErrorValueAreAbsent) {
    char value[64] = {};
    EXPECT_EQ(ReadDriverKey(drvkeys::kSplResourceModule, kConfig, value, sizeof value), 0)
        << "value \"Error\"";
    EXPECT_EQ(ReadDriverKey(2, kConfig, value, sizeof value), 0) << "UserIFModule is not in the file";
    // A result of 0 does not mean an untouched buffer: after these reads it holds the text
    // "Error".
    EXPECT_STREQ(value, "Error");
    EXPECT_EQ(ReadDriverKey(drvkeys::kIMMDModule, "C:\\Drv\\Cfg\\NONE.INI", value, sizeof value), 0);
}

TEST_F(DriverKeysTest, NumbersWithoutANameFailWithoutReadingTheFile) {
    for (host::WORD number : {0, 3, 99, 110}) {
        // The marker text shows whether anything was written, which a result of 0 alone could not
        // tell.
        char value[16] = "untouched";
        EXPECT_EQ(ReadDriverKey(number, kConfig, value, sizeof value), 0) << number;
        EXPECT_STREQ(value, "untouched") << number << ": the default text would have been written";
    }
}

TEST_F(DriverKeysTest, SizeIsTakenAsSixteenBits) {
    char value[64] = {};
    // 0x10004 cut to 16 bits is 4, room for three characters and the terminator; 0x10000 becomes
    // 0.
    EXPECT_EQ(ReadDriverKey(drvkeys::kIMMDModule, kConfig, value, 0x10004), 1);
    EXPECT_STREQ(value, "MOD");
    std::strcpy(value, "untouched");
    EXPECT_EQ(ReadDriverKey(drvkeys::kIMMDModule, kConfig, value, 0x10000), 0) << "a size of 0";
}

TEST_F(DriverKeysTest, ModulePathIsTheConfigurationDirectoryAndTheValue) {
    char path[host::MAX_PATH] = {};
    EXPECT_EQ(BuildModulePath(drvkeys::kIMMDModule, path, sizeof path, kConfig), 1);
    EXPECT_STREQ(path, "C:\\Drv\\Cfg\\MODULE.DLL");
    EXPECT_EQ(BuildModulePath(drvkeys::kOutputModuleI, path, sizeof path, kConfig), 1);
    EXPECT_STREQ(path, "C:\\Drv\\Cfg\\sub\\OUT.DLL") << "a relative directory in the value is kept";
}

TEST_F(DriverKeysTest, ModulePathOfANativeOrBareConfigurationPath) {
    const std::string native = host::ResolvePath(kConfig);
    char path[host::MAX_PATH] = {};
    EXPECT_EQ(BuildModulePath(drvkeys::kIMMDModule, path, sizeof path, native.c_str()), 1);
    // The expected path keeps the native directory with its separator and swaps only the file
    // name.
    EXPECT_EQ(std::string(path), native.substr(0, native.size() - std::strlen("MODEL.INI")) + "MODULE.DLL");

    // A bare name is a file of the Windows directory, and has no directory part of its own.
    std::filesystem::create_directories(host::ResolvePath("C:\\WINDOWS"));
    Set("IMMDModule", "BARE.DLL", "BARE.INI");
    EXPECT_EQ(BuildModulePath(drvkeys::kIMMDModule, path, sizeof path, "BARE.INI"), 1);
    EXPECT_STREQ(path, "BARE.DLL");
}

TEST_F(DriverKeysTest, ModulePathFailuresLeaveTheBufferAlone) {
    char path[host::MAX_PATH] = "untouched";
    EXPECT_EQ(BuildModulePath(drvkeys::kSplResourceModule, path, sizeof path, kConfig), 0) << "absent";
    EXPECT_EQ(BuildModulePath(3, path, sizeof path, kConfig), 0) << "no name";
    EXPECT_EQ(BuildModulePath(drvkeys::kIMMDModule, nullptr, sizeof path, kConfig), 0) << "no buffer";
    // The path has 21 characters, so 22 bytes are needed with the terminator: 21 must fail and 22
    // succeed.
    const std::size_t needed = std::strlen("C:\\Drv\\Cfg\\MODULE.DLL") + 1;
    EXPECT_EQ(BuildModulePath(drvkeys::kIMMDModule, path, static_cast<host::DWORD>(needed - 1), kConfig), 0);
    // This has to be checked before the last call, which succeeds and overwrites the marker.
    EXPECT_STREQ(path, "untouched");
    EXPECT_EQ(BuildModulePath(drvkeys::kIMMDModule, path, static_cast<host::DWORD>(needed), kConfig), 1);
}

} // namespace
