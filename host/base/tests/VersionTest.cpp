// Tests of version information: resource-only files, the program's own, files without any, Windows paths.
#include "host/base/module/Version.h"

#include "host/base/LastError.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace host {
namespace {

class VersionTest : public ::testing::Test {
protected:
    // The version block of a file, as the system reads it: size query, then the data.
    std::vector<char> Block(const std::string& path) {
        // Starts at a value other than 0, so the check below shows that the call sets it.
        DWORD handle = 7;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        EXPECT_EQ(handle, 0u);
        // No size means no version data. The caller gets an empty vector and has to check for it
        // before making a query.
        if (size == 0)
            return {};
        std::vector<char> block(size);
        EXPECT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, block.data()), TRUE);
        return block;
    }

    // "\StringFileInfo\<first translation>\<name>", as "%04X%04X" of the first language and code page.
    std::string StringValue(const std::vector<char>& block, const char* name) {
        LPVOID translation = nullptr;
        UINT length = 0;
        // One translation is two words, so fewer than 4 bytes hold none.
        if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || length < 4)
            return "<no translation>";
        const auto* pair = static_cast<const WORD*>(translation);
        char path[128];
        // Language first, then code page: 0x0409 and 1200 give "040904B0".
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\%s", pair[0], pair[1], name);
        LPVOID text = nullptr;
        if (!VerQueryValueA(block.data(), path, &text, &length))
            return "<none>";
        // The length of a text counts its NUL.
        EXPECT_EQ(length, std::strlen(static_cast<const char*>(text)) + 1);
        return static_cast<const char*>(text);
    }

    orbtest::TempRoot root;
};

TEST_F(VersionTest, ResourceOnlyFileAnswersFixedInfoTranslationAndTexts) {
    std::vector<char> block = Block(ORB_TEST_RESOURCE_LIBRARY);
    ASSERT_FALSE(block.empty());
    LPVOID fixed = nullptr;
    UINT length = 0;
    ASSERT_EQ(VerQueryValueA(block.data(), "\\", &fixed, &length), TRUE);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    // Each half holds two numbers, the higher word first: 0x00030002 is 3.2 and 0x00010000 is 1.0,
    // together 3.2.1.0.
    EXPECT_EQ(info->dwFileVersionMS, 0x00030002u);
    EXPECT_EQ(info->dwFileVersionLS, 0x00010000u);
    EXPECT_EQ(info->dwProductVersionLS, 0x00000007u);
    EXPECT_EQ(info->dwFileType, 2u) << "VFT_DLL";

    LPVOID translation = nullptr;
    ASSERT_EQ(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length), TRUE);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(translation)[0], 0x0409);
    EXPECT_EQ(static_cast<const WORD*>(translation)[1], 1200);

    EXPECT_EQ(StringValue(block, "ProductVersion"), "3.2.0.7");
    EXPECT_EQ(StringValue(block, "companyname"), "Norva") << "names match without case";
    EXPECT_EQ(StringValue(block, "LegalCopyright"), "<none>");
}

TEST_F(VersionTest, ProgramCarriesItsOwnVersionInItsFile) {
    orbtest::ScopedEnvironment environment;
    // Set before the block is read, so that the Japanese text comes out in two-byte characters.
    environment.Set("ORB_CODEPAGE", "932");
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char> block = Block(self);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(StringValue(block, "ProductVersion"), "1.05 \x83\x78\x81\x5B\x83\x5E") << "in code page 932";
}

TEST_F(VersionTest, FilesWithoutVersionInformationReportNone) {
    // A file that exists but has no version resource gives another error than a file that is not
    // there.
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {ORB_TEST_EXPORTS_MODULE, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {ORB_TEST_PLAIN_MODULE, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {root.path() + "/missing.dll", ERROR_FILE_NOT_FOUND},
        {"C:\\WINDOWS\\nothing.exe", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        DWORD handle = 7;
        EXPECT_EQ(GetFileVersionInfoSizeA(c.path.c_str(), &handle), 0u) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        char data[64];
        // The data call has to fail by itself too, without the size query to stop it.
        EXPECT_EQ(GetFileVersionInfoA(c.path.c_str(), 0, sizeof data, data), FALSE) << c.path;
    }
}

TEST_F(VersionTest, WindowsPathsReachTheVirtualDrive) {
    // The drive C: is the directory drive_c under the temporary root. The file is stored as
    // Driver/N_SENV.DLL and asked for in lower case, so the path must be matched without regard to
    // case.
    std::filesystem::path directory = std::filesystem::path(root.path()) / "drive_c" / "Driver";
    std::filesystem::create_directories(directory);
    std::filesystem::copy_file(ORB_TEST_RESOURCE_LIBRARY, directory / "N_SENV.DLL");
    std::vector<char> block = Block("C:\\driver\\n_senv.dll");
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(StringValue(block, "FileVersion"), "3.2.1.0");
}

} // namespace
} // namespace host
