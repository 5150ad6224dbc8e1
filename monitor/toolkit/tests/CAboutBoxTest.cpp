// The about box from the product's template: each of its five lines from its own source, with the
// template's text kept where a source is missing; the version texts of files and component records.
#include "monitor/toolkit/CAboutBox.h"

#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"

#include "host/base/module/Module.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

namespace {

using namespace host;

constexpr const char* kDriver = "NORVA NV-5000";
constexpr const char* kDriverKey = "software\\NORVA\\ORB3\\Driver\\NORVA NV-5000";
// The order of the box's lines in these tests: Line(0) is the package line, Line(4) the rendering
// line.
constexpr int kLines[] = {CAboutBox::kDriverPackageLine, CAboutBox::kDriverSettingsLine,
                          CAboutBox::kMonitorLine, CAboutBox::kCommunicationLine,
                          CAboutBox::kDriverRenderingLine};

std::string TextOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The box's lines as the template has them and as they are once filled; it then ends as asked.
class AboutProbe : public CAboutBox {
public:
    // The template's texts are taken here, before GetVersionString writes versions over them.
    void OnAttach(HWND window) override {
        CAboutBox::OnAttach(window);
        for (std::size_t i = 0; i < template_.size(); ++i)
            template_[i] = TextOf(GetDlgItem(window, kLines[i]));
    }
    // Runs the real filling, reads the result while the window still exists, then arranges the
    // box's end.
    int GetVersionString() override {
        const int result = CAboutBox::GetVersionString();
        visible = IsWindowVisible(m_hWnd);
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] = TextOf(GetDlgItem(m_hWnd, kLines[i]));
        // Pictures are written only when the variable names a folder and the test names a picture;
        // other runs leave no files.
        if (const char* dir = std::getenv("TOOLKIT_SNAPSHOTS"); dir != nullptr && !snapshot.empty())
            SnapshotWindowToPng(m_hWnd, std::string(dir) + "/" + snapshot + ".png");
        // Posted, so the box ends after this call has returned. The tests expect Run to answer 1
        // for the OK button and 2 for the close message.
        if (pressOk)
            PostMessageA(GetDlgItem(m_hWnd, IDOK), BM_CLICK, 0, 0);
        else
            PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        return result;
    }
    // The line as it is, or "template" when the template's text was kept.
    std::string Line(int i) const { return lines[i] == template_[i] ? "template" : lines[i]; }

    // Both arrays follow kLines. A found version equal to the template's text would also read as
    // "template".
    std::array<std::string, 5> template_, lines;
    bool visible = false;
    bool pressOk = false;
    std::string snapshot;
};

// The profile is a member because SetPrinterProfile is given its address, which must stay valid
// until TearDown takes it back.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        std::filesystem::create_directories(root.path() + "/drive_c/ORB");
    }
    void TearDown() override {
        // The profile pointer goes first, so that GetResourceModule cannot hand out a freed
        // module.
        SetPrinterProfile(nullptr);
        if (module != nullptr)
            FreeLibrary(module);
    }
    void UseLibrary(const char* library, const char* codePage) {
        environment.Set("ORB_CODEPAGE", codePage);
        // Loaded as a data file: its resources can be read, but none of its code runs.
        module = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_NE(module, nullptr);
        profile.m_hResource = module;
        std::snprintf(profile.m_szDriverName, sizeof profile.m_szDriverName, "%s", kDriver);
        std::snprintf(profile.m_szDriverKey, sizeof profile.m_szDriverKey, "%s", kDriverKey);
        SetPrinterProfile(&profile);
    }

public:
    // The driver and its model's profile file; `package` is the profile's "NVWVER" (none: no entry).
    void InstallDriver(const char* package) {
        // The package version is found in three steps: the driver key names the model, the Profile
        // key names the model's file, and the model's section of that file holds the entry.
        CRegistryKey driver(HKEY_LOCAL_MACHINE, kDriverKey, 1);
        driver.WriteString("ModelID", "NV-5000");
        CRegistryKey(HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", 1)
            .WriteString("NV-5000", "C:\\ORB\\NV5000.INI");
        // The same file as C:\ORB\NV5000.INI above, seen from outside the emulated drive.
        std::ofstream ini(root.path() + "/drive_c/ORB/NV5000.INI");
        ini << "[Install]\nDRVNAME=" << kDriver << "\n[NV-5000]\nMaxCaset=2\n";
        // Null writes no entry at all, while an empty string writes an entry without a value; the
        // cases below use both.
        if (package != nullptr)
            ini << "NVWVER=" << package << "\n";
    }
    void SetDriverValue(const char* name, const char* value) {
        CRegistryKey(HKEY_LOCAL_MACHINE, kDriverKey, 1).WriteString(name, value);
    }
    void SetLibraryInfo(const char* name, const char* value) {
        CRegistryKey(HKEY_LOCAL_MACHINE, "software\\NORVA\\TWAPIInfo", 1).WriteString(name, value);
    }

    // Back to no driver, no modules and no library information.
    void Uninstall() {
        // Values are emptied, not deleted, so after the first installation "not installed" means
        // empty values. The entry in the Profile key stays, but the file it names is gone.
        CRegistryKey driver(HKEY_LOCAL_MACHINE, kDriverKey, 1);
        for (const char* name : {"ModelID", "N_SENV", "N_SRCV", "TWAPI32"})
            driver.WriteString(name, "");
        driver.WriteDword("RelayType", 0);
        SetLibraryInfo("TWAPIVersion", "");
        SetLibraryInfo("Version", "");
        // Removing a file that is not there is no error, so this may run before anything was
        // installed.
        std::filesystem::remove(root.path() + "/drive_c/ORB/NV5000.INI");
    }

protected:
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    HMODULE module = nullptr;
    CPrinterProfile profile;
};

TEST_F(AboutBox, EveryLineShowsTheVersionOfItsPiece) {
    UseLibrary(ORB_RESOURCE_EN, "1252");
    InstallDriver("5.2.0");
    SetDriverValue("N_SENV", SETTINGS_MODULE);
    SetDriverValue("N_SRCV", RENDERING_MODULE);
    SetLibraryInfo("TWAPIVersion", "3.10");
    // A decoy: with both values set, TWAPIVersion must win, so the communication line reads 3.10
    // and not 9.99.
    SetLibraryInfo("Version", "9.99");
    AboutProbe box;
    box.snapshot = "about-en";
    box.pressOk = true;
    EXPECT_EQ(box.Run(), 1);
    EXPECT_TRUE(box.visible);
    EXPECT_EQ(box.Line(0), "Ver. 5.2.0");
    EXPECT_EQ(box.Line(1), "Ver. 2.10");
    // No step above sets this one: it is the program's own version.
    EXPECT_EQ(box.Line(2), "Ver. 3.01");
    EXPECT_EQ(box.Line(3), "Ver. 3.10");
    EXPECT_EQ(box.Line(4), "Ver. 2.20 J") << "the first translation's text";
}

// With a relay the library names its components: those it answers for, in order, with their tags.
TEST_F(AboutBox, WithARelayTheLibraryNamesItsComponents) {
    UseLibrary(ORB_RESOURCE_EN, "1252");
    InstallDriver("5.2.0");
    SetDriverValue("TWAPI32", COMPONENT_LIBRARY);
    // The relay makes the line come from the components of the library named in TWAPI32.
    CRegistryKey(HKEY_LOCAL_MACHINE, kDriverKey, 1).WriteDword("RelayType", 1);
    // Set so that a line wrongly taken from the registry would show as 3.10.
    SetLibraryInfo("TWAPIVersion", "3.10");
    AboutProbe box;
    EXPECT_EQ(box.Run(), 2);
    EXPECT_EQ(box.Line(3), "Ver. 1.05T/2.00A");
}

// Missing sources keep the template's text, in both languages; the program's own version stays.
TEST_F(AboutBox, MissingPiecesKeepTheTemplateText) {
    // `install` gets the fixture as a plain AboutBox&, through which a derived test cannot reach
    // protected members; that is why the helpers are public.
    struct Case {
        const char* name;
        std::function<void(AboutBox&)> install;
        std::array<const char*, 5> expected;
    } cases[] = {
        {"nothing installed",
         [](AboutBox&) {},
         {"template", "template", "Ver. 3.01", "template", "template"}},
        {"no entries, modules or library",
         [](AboutBox& t) {
             t.InstallDriver(nullptr);
             t.SetDriverValue("N_SENV", TOOLKIT_RESOURCES); // a file without version information
             t.SetDriverValue("N_SRCV", "C:\\ORB\\MISSING.DLL");
             t.SetDriverValue("TWAPI32", "C:\\ORB\\NOTWAPI.DLL");
             // With a relay but no library that can be loaded, and no version in the registry, the
             // communication line keeps its text.
             CRegistryKey(HKEY_LOCAL_MACHINE, kDriverKey, 1).WriteDword("RelayType", 1);
         },
         {"template", "template", "Ver. 3.01", "template", "template"}},
        {"an empty package entry, the library's setup version",
         [](AboutBox& t) {
             t.InstallDriver("");
             // An empty TWAPIVersion counts as missing, so the line falls back to Version, 3.05.
             t.SetLibraryInfo("TWAPIVersion", "");
             t.SetLibraryInfo("Version", "3.05");
         },
         {"template", "template", "Ver. 3.01", "Ver. 3.05", "template"}},
        {"an entry of N/A",
         [](AboutBox& t) { t.InstallDriver("N/A"); },
         {"template", "template", "Ver. 3.01", "template", "template"}},
    };
    // Two languages with four cases each make eight boxes.
    for (const auto& [name, library, codePage] :
         {std::tuple{"en", ORB_RESOURCE_EN, "1252"}, std::tuple{"jp", ORB_RESOURCE_JP, "932"}}) {
        UseLibrary(library, codePage);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            // The cases share one registry and one folder, so what the case before installed has
            // to go first.
            Uninstall();
            c.install(*this);
            AboutProbe box;
            if (std::string(c.name) == "nothing installed")
                box.snapshot = std::string("about-") + name + "-missing";
            EXPECT_EQ(box.Run(), 2);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(box.Line(i), c.expected[static_cast<std::size_t>(i)]) << "line " << kLines[i];
            // Guards the comparison itself: were the template's line empty, a line left blank
            // would pass as "template" too.
            EXPECT_FALSE(box.template_[0].empty()) << "the template says something before a version is found";
        }
        // The fixture holds one module, so it is let go before the next language loads; the null
        // keeps TearDown from freeing it twice.
        SetPrinterProfile(nullptr);
        FreeLibrary(module);
        module = nullptr;
    }
}

// The high word of the record's first DWORD is the major number, the low word the minor one with
// at least two digits: 0x00010005 reads "1.05", and a minor of 100 stays whole as "2.100". A
// length of 7 gives an empty text where 8 is enough.
TEST(AboutBoxVersions, ComponentRecordsReadMajorDotMinor) {
    struct Case {
        DWORD word;
        int length;
        const char* text;
    } cases[] = {
        {(1u << 16) | 5u, 8, "1.05"},
        {(1u << 16) | 12u, 8, "1.12"},
        {(2u << 16) | 100u, 8, "2.100"},
        {(3u << 16) | 99u, 8, "3.99"},
        {0, 8, "0.00"},
        {(1u << 16) | 5u, 7, ""},
        {(65535u << 16) | 65535u, 12, "65535.65535"},
    };
    for (const Case& c : cases) {
        // Twelve bytes cover the longest length in the table.
        BYTE record[12] = {};
        std::memcpy(record, &c.word, sizeof c.word);
        EXPECT_EQ(CAboutBox::GetComponentVersionText(record, c.length), c.text) << std::hex << c.word;
    }
}

TEST(AboutBoxVersions, ProductVersionOfAFile) {
    orbtest::TempRoot root;
    // Filled beforehand, so the test sees that the text is replaced and not added to.
    std::string version = "left over";
    EXPECT_EQ(CAboutBox::GetProductVersion(SETTINGS_MODULE, version), 1);
    EXPECT_EQ(version, "2.10");
    // The pieces of our own installation carry theirs.
    EXPECT_EQ(CAboutBox::GetProductVersion(ORBMON_PROGRAM, version), 1);
    EXPECT_EQ(version, "3.00");
    EXPECT_EQ(CAboutBox::GetProductVersion(TWAPI_LIBRARY, version), 1);
    EXPECT_EQ(version, "3.10");
    // A file without version information answers 0 and also clears the text left by the call
    // before.
    EXPECT_EQ(CAboutBox::GetProductVersion(TOOLKIT_RESOURCES, version), 0);
    EXPECT_EQ(version, "");
    // Filled again, because the last call left it empty and a missing file must be seen to clear
    // it.
    version = "left over";
    EXPECT_EQ(CAboutBox::GetProductVersion("C:\\NOWHERE\\N_SENV.DLL", version), 0);
    EXPECT_EQ(version, "");
}

} // namespace
