// Tests of the language section choice and of the resource library's place beside the profile.
#include "monitor/startup/ResourceLibrary.h"

#include "StartupFixture.h"

#include <cstdlib>

namespace {

// Checks how a Windows language identifier picks a section of the model's profile, and how that
// section's ResDll entry leads to a library in the profile's directory. ORB_LANGID sets the
// language for each lookup, while the registry leads from the model to its profile.
class ResourceLibraryTest : public StartupFixture {
protected:
    void SetUp() override {
        WriteFile("C:\\Orb\\model.ini", "[Language]\r\n"
                                        "English=9,1\r\n"
                                        "Japanese=11,1\r\n"
                                        "British=9,2\r\n"
                                        "[English]\r\nResDll=orben.dll\r\nTitle=Hello\r\n"
                                        "[Japanese]\r\nResDll=orbjp.dll\r\n"
                                        "[British]\r\nResDll=orbgb.dll\r\n"
                                        "[Install]\r\nDRVNAME=NORVA Demo\r\n");
        // The British library orbgb.dll is left out on purpose, so that one section has no file
        // beside the profile.
        WriteFile("C:\\Orb\\orben.dll", "x");
        WriteFile("C:\\Orb\\orbjp.dll", "x");
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", "Model-1",
                  "C:\\Orb\\model.ini");
    }
    // The variable belongs to the process, so it would carry over into the next test run in it.
    void TearDown() override { unsetenv("ORB_LANGID"); }

    static std::string Section(const char* language) {
        setenv("ORB_LANGID", language, 1);
        char section[64] = {};
        const int result = GetLanguageSection("C:\\Orb\\model.ini", section, sizeof section);
        // A failure code comes back as its number in text, so a failed comparison shows which code
        // it was.
        return result == 0 ? section : std::to_string(result);
    }
};

TEST_F(ResourceLibraryTest, LanguageChoiceFollowsPrimaryAndSub) {
    EXPECT_EQ(ChooseLanguageEntry("C:\\Orb\\model.ini", 0x0809), "British"); // primary 9, sub 2
    // 0x0C09 is primary 9, sub 3. No entry has 9,3, so the primary alone decides between English
    // and British.
    EXPECT_EQ(ChooseLanguageEntry("C:\\Orb\\model.ini", 0x0C09), "English"); // primary 9 alone
    // The entries are hexadecimal: 0x0411 has primary 0x11 and sub 1, which matches 11,1.
    EXPECT_EQ(ChooseLanguageEntry("C:\\Orb\\model.ini", 0x0411), "Japanese");
    EXPECT_EQ(ChooseLanguageEntry("C:\\Orb\\model.ini", 0x0407), "English"); // German: primary 9
}

TEST_F(ResourceLibraryTest, SectionNeedsItsLibraryBesideTheProfile) {
    EXPECT_EQ(Section("0x0411"), "Japanese");
    EXPECT_EQ(Section("0x0809"), "English"); // orbgb.dll is missing: 1033 instead
    char small[4] = {};
    setenv("ORB_LANGID", "0x0411", 1);
    // "Japanese" needs 9 bytes with its terminator, and the buffer has 4.
    EXPECT_EQ(GetLanguageSection("C:\\Orb\\model.ini", small, sizeof small), kLanguageTooLong);
    EXPECT_EQ(GetLanguageSection("C:\\Orb\\none.ini", small, sizeof small), kLanguageNoSection);
}

TEST_F(ResourceLibraryTest, LibraryPathComesFromTheInstallDirectory) {
    setenv("ORB_LANGID", "0x0409", 1);
    char path[host::MAX_PATH] = {};
    // No driver name is given, so the model's profile has to lead to the directory.
    ASSERT_TRUE(GetResourceLibraryPath("", "Model-1", path, sizeof path));
    EXPECT_STREQ(path, "C:\\Orb\\orben.dll");
    // The directory found is kept as the driver's install path ("DRVNAME" names the driver).
    EXPECT_EQ(GetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA Demo", "InstallPath"),
              "C:\\Orb");
    char text[16] = {};
    // No section is passed: Title is found in the English one, which 0x0409 (primary 9, sub 1)
    // selects.
    EXPECT_EQ(ReadProfileString("Title", text, sizeof text, "C:\\Orb\\model.ini"), 0);
    EXPECT_STREQ(text, "Hello");
    EXPECT_EQ(ReadProfileString("Missing", text, sizeof text, "C:\\Orb\\model.ini"), -1);
    EXPECT_FALSE(GetResourceLibraryPath("", "Unknown-Model", path, sizeof path));
}

} // namespace
