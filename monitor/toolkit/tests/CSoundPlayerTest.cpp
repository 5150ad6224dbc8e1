// Tests of the status sounds: the resource library or a WAVRES library, missing pieces, both languages.
#include "monitor/toolkit/CSoundPlayer.h"

#include "host/base/Files.h"
#include "host/base/Paths.h"
#include "host/base/module/Module.h"
#include "host/registry/Registry.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Each test builds a small installation under a private root, constructs a CSoundPlayer for a
// model, asks it to play sound ids and compares the lines that end up in a log file. SetUp
// registers the profile path, writes the profile file and loads the resource library into
// profile_, which then becomes the current printer profile. A test that needs another setup
// changes the profile file, the registry or the libraries before it constructs its player. Several
// tests destroy the player in an inner block, so that they can check afterwards which libraries
// are still loaded.
constexpr const char* kModel = "NV5000";
constexpr const char* kProfile = "C:\\Drv\\NV5000.INI";
// The tail of the log line for a sound of the resource libraries. The sound library's 7001 has
// another format (2ch, 16000Hz, 20 frames), so the logged line also proves which wave was used.
const std::string kPlayed = "async 1ch 16bit 22050Hz 12127 frames on silent";

// An installation of one model: its profile file in C:\Drv beside the resource library, which the
// printer profile holds loaded as start-up leaves it.
class CSoundPlayerTest : public ::testing::Test {
protected:
    // The library has to be copied before UseResourceLibrary can load it, and the log path is set
    // before any player exists.
    void SetUp() override {
        log_ = root_.path() + "/sound.log";
        environment_.Set("ORB_SOUND_LOG", log_.c_str());
        environment_.Set("ORB_SOUND_DEVICE", "none");
        environment_.Set("ORB_LANGID", "0x0409");
        host::EnsureDirectory("C:\\Drv");
        CopyIn(ORB_RESOURCE_EN, "C:\\Drv\\ORBEN.DLL");
        CRegistryKey profiles(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", 1);
        ASSERT_EQ(profiles.WriteString(kModel, kProfile), host::ERROR_SUCCESS);
        WriteProfile("");
        UseResourceLibrary("C:\\Drv\\ORBEN.DLL");
    }
    // Sounds play asynchronously and may outlast the test body, so they are stopped while their
    // library is still loaded. The global profile pointer is cleared before the library is freed
    // and profile_ is destroyed.
    void TearDown() override {
        StopAll();
        SetPrinterProfile(nullptr);
        if (profile_.m_hResource != nullptr)
            host::FreeLibrary(profile_.m_hResource);
    }

    static void CopyIn(const char* nativeFrom, const char* windowsTo) {
        std::filesystem::copy_file(nativeFrom, host::ResolvePath(windowsTo),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The profile file with the English section's extra lines.
    static void WriteProfile(const std::string& englishLines) {
        std::ofstream out(host::ResolvePath(kProfile), std::ios::binary);
        // The extra lines land inside [English] because [Install] follows them directly. Each must
        // therefore bring its own line end, as "WAVRES=ORBSND.DLL\r\n" does.
        out << "[Language]\r\nEnglish=09,01\r\n[English]\r\nResDll=ORBEN.DLL\r\n"
            << englishLines << "[Install]\r\nDRVNAME=NORVA NV5000\r\n";
    }

    void UseResourceLibrary(const char* windowsPath) {
        if (profile_.m_hResource != nullptr)
            host::FreeLibrary(profile_.m_hResource);
        profile_.m_hResource = host::LoadLibraryA(windowsPath);
        ASSERT_NE(profile_.m_hResource, nullptr) << windowsPath;
        SetPrinterProfile(&profile_);
    }

    std::vector<std::string> Log() const {
        // A log that was never created reads as no lines, which is what a test expecting silence
        // compares with.
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("stopped ")) // whether a chime was still playing is up to the clock
                lines.push_back(line);
        return lines;
    }

    // Asks for the module's file name: a length of zero means the handle no longer names a loaded
    // module.
    static bool IsLoaded(host::HMODULE module) {
        char name[host::MAX_PATH] = {};
        return host::GetModuleFileNameA(module, name, sizeof name) != 0;
    }

    orbtest::TempRoot root_;
    orbtest::ScopedEnvironment environment_;
    std::string log_;
    CPrinterProfile profile_;
};

// Here the player borrows the handle held by profile_, so its destructor must not free it. Four
// calls leave three log lines, because Play(0) writes none.
TEST_F(CSoundPlayerTest, WithoutWavresTheResourceLibraryPlaysAndStaysLoaded) {
    {
        CSoundPlayer player(kModel);
        ASSERT_EQ(player.IsEnabled(), 1);
        EXPECT_EQ(player.m_hSoundModule, profile_.m_hResource);
        EXPECT_STREQ(player.m_szLanguageSection, "English");
        EXPECT_EQ(player.m_strInstallDir, "C:\\Drv\\");
        EXPECT_EQ(player.Play(7001), 1);
        EXPECT_EQ(player.Play(7050), 0); // no such sound, and no default in its place
        EXPECT_EQ(player.Play(0), 0);    // no sound: nothing stops either
        StopAll();
    }
    EXPECT_TRUE(IsLoaded(profile_.m_hResource));
    EXPECT_THAT(Log(), ElementsAre("play resource 7001 of ORBEN.DLL " + kPlayed,
                                   "missing resource 7050 of ORBEN.DLL", "stop all"));
}

TEST_F(CSoundPlayerTest, WavresNamesALibraryOfTheInstallDirectory) {
    CopyIn(ORB_SOUND_LIBRARY, "C:\\Drv\\ORBSND.DLL");
    WriteProfile("WAVRES=ORBSND.DLL\r\n");
    // Kept outside the block because the handle is looked up once more after the player, which
    // loaded this library itself, has released it.
    host::HMODULE sounds = nullptr;
    {
        CSoundPlayer player(kModel);
        ASSERT_EQ(player.IsEnabled(), 1);
        sounds = player.m_hSoundModule;
        EXPECT_NE(sounds, profile_.m_hResource);
        EXPECT_EQ(player.Play(7001), 1);
        EXPECT_EQ(player.Play(7002), 0); // the resource library has it, the sound library not
    }
    EXPECT_FALSE(IsLoaded(sounds));
    EXPECT_TRUE(IsLoaded(profile_.m_hResource));
    EXPECT_THAT(Log(),
                ElementsAre("play resource 7001 of ORBSND.DLL async 2ch 16bit 16000Hz 20 frames on silent",
                            "missing resource 7002 of ORBSND.DLL"));
}

TEST_F(CSoundPlayerTest, AMissingPieceLeavesThePlayerDisabled) {
    struct Case {
        const char* name;
        const char* model;
        std::string englishLines;
        const char* installPath; // the driver's "InstallPath", when set
    } cases[] = {
        {"a WAVRES library that is not there", kModel, "WAVRES=NOSUCH.DLL\r\n", nullptr},
        {"a model without a profile file", "NV9999", "", nullptr},
        {"an install directory that is gone", kModel, "", "C:\\Gone"},
    };
    for (const Case& c : cases) {
        WriteProfile(c.englishLines);
        CRegistryKey driver(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA NV5000", 1);
        // The value stays in the registry from one case to the next, so a case without its own
        // path writes the normal directory back.
        driver.WriteString("InstallPath", c.installPath != nullptr ? c.installPath : "C:\\Drv");
        CSoundPlayer player(c.model);
        EXPECT_EQ(player.IsEnabled(), 0) << c.name;
        // A disabled player answers 0 without logging, unlike an enabled one, which logs a
        // "missing resource" line for an unknown id.
        EXPECT_EQ(player.Play(7001), 0) << c.name;
        EXPECT_EQ(player.m_hSoundModule, nullptr) << c.name;
    }
    // A profile file without [Language] has no language section.
    std::ofstream(host::ResolvePath(kProfile), std::ios::binary) << "[English]\r\nResDll=ORBEN.DLL\r\n";
    EXPECT_EQ(CSoundPlayer(kModel).IsEnabled(), 0);
    EXPECT_THAT(Log(), ElementsAre()); // nothing was played
}

TEST_F(CSoundPlayerTest, BothLanguageLibrariesCarryTheStatusSounds) {
    CopyIn(ORB_RESOURCE_JP, "C:\\Drv\\ORBJP.DLL");
    for (const char* library : {"ORBEN.DLL", "ORBJP.DLL"}) {
        UseResourceLibrary((std::string("C:\\Drv\\") + library).c_str());
        // Drops the lines of the library before, so the comparison sees just the eleven lines of
        // ids 7001 to 7011 from this one. On the first round there may be no file, which remove
        // accepts.
        std::filesystem::remove(log_);
        CSoundPlayer player(kModel);
        std::vector<std::string> expected;
        for (int id = 7001; id <= 7011; ++id) {
            EXPECT_EQ(player.Play(id), 1) << library << " " << id;
            expected.push_back("play resource " + std::to_string(id) + " of " + library + " " + kPlayed);
        }
        EXPECT_EQ(Log(), expected);
    }
}

} // namespace
