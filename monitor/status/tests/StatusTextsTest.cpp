// Status texts from a resource library, owner texts, and trouble-shooting entries from the model
// profile file, the registry and the files on disk.
#include "monitor/status/CStatusInfo.h"

#include "host/base/CodePage.h"
#include "host/base/module/Module.h"
#include "monitor/status/tests/StatusBlockBuilder.h"
#include "monitor/status/tests/TargetEntryFixture.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using host::DWORD;

// Checks the texts and trouble-shooting entries that a status object offers, using a resource
// library, a profile file, registry values and help files set up for each test. A test first
// writes the sources it needs and then calls Make, because the details are filled in while the
// object is created. Titles and messages are formatted later from the module that the fixture
// holds. Tests that leave out one source show which part of an entry depends on it.
constexpr char kDriverKey[] = "software\\NORVA\\ORB3\\Driver\\NORVA Test Driver";
constexpr char kInstallDir[] = "C:\\NORVA\\ORB3"; // on the virtual drive of the test's root

void WriteMachineString(const std::string& path, const char* name, const std::string& value) {
    host::HKEY key = nullptr;
    ASSERT_EQ(host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                    host::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              host::ERROR_SUCCESS);
    // A null name creates the key and writes no value. The size includes the terminating NUL, as
    // REG_SZ data requires.
    if (name)
        host::RegSetValueExA(key, name, 0, host::REG_SZ, reinterpret_cast<const host::BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1));
    host::RegCloseKey(key);
}

class StatusTexts : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORB_COMPUTERNAME", "ORBHOST", 1);
        module = host::LoadLibraryA(STATUS_TEST_RESOURCES);
        ASSERT_NE(module, nullptr);
        environment = std::make_shared<StatusEnvironment>();
        environment->resourceModule = module;
        environment->languageSection = "English";
        environment->driverKeyPath = kDriverKey;
        profile = root.path() + "/model.ini";
        // This directory stands behind kInstallDir on the virtual C: drive, and WriteHelpFile
        // needs it to exist.
        std::filesystem::create_directories(root.path() + "/drive_c/NORVA/ORB3");
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the module may still be null.
        if (module)
            host::FreeLibrary(module);
        unsetenv("ORB_COMPUTERNAME");
    }

    // The section name has to match languageSection in the environment. Each call replaces the
    // whole file, so all keys must be passed at once.
    void WriteProfile(const std::string& keys) const { std::ofstream(profile) << "[English]\n" << keys; }
    void WriteHelpFile(const char* name) const {
        std::ofstream(root.path() + "/drive_c/NORVA/ORB3/" + name) << "<html></html>";
    }
    void RegisterHtml() const { WriteMachineString("Software\\Classes\\.HTM", nullptr, ""); }
    void SetInstallPath() const { WriteMachineString(kDriverKey, "InstallPath", kInstallDir); }

    // Passes no block, so the number alone selects the status. The profile file has to be set
    // before creation, and the returned object outlives the local CStatusInfo.
    std::unique_ptr<CStatusObject> Make(DWORD number, bool withProfile = true) const {
        CStatusInfo info(environment);
        if (withProfile)
            info.SetProfileFile(profile.c_str());
        return info.CreateStatusObject(kStatusChannel, nullptr, 0, number);
    }
    // The 'X' filling makes a buffer that FormatTitle left untouched visible in the result.
    // Returning c_str() cuts the text at the first NUL.
    std::string Title(const CStatusObject& status, int size = 260) const {
        std::string buffer(static_cast<std::size_t>(size), 'X');
        status.FormatTitle(module, buffer.data(), size);
        return buffer.c_str();
    }

    orbtest::TempRoot root;
    host::HMODULE module = nullptr;
    std::shared_ptr<StatusEnvironment> environment;
    std::string profile;
};

TEST_F(StatusTexts, TitlesAndMessages) {
    auto ready = Make(1000);
    EXPECT_EQ(Title(*ready), "Ready");
    char message[64];
    ready->FormatMessage(module, message, sizeof(message));
    EXPECT_STREQ(message, "The printer is ready to print.");
    EXPECT_EQ(Title(*Make(1002)), "") << "a missing title leaves the buffer empty";
    // The buffer still holds the message of status 1000, so an empty result proves that a missing
    // message clears it.
    Make(1002)->FormatMessage(module, message, sizeof(message));
    EXPECT_STREQ(message, "");
}

TEST_F(StatusTexts, NumberedTitleCarriesFourDigitTexts) {
    auto service = Make(6123);
    EXPECT_EQ(Title(*service), "Service call 6123");
    // A size of 10 leaves room for nine characters and the NUL.
    EXPECT_EQ(Title(*service, 10), "Service c") << "cut to the buffer";
    EXPECT_EQ(Title(*Make(6005)), "Service call 6005");
    char message[80];
    // The text contains "% s", which a printf-style call would take for a string conversion with
    // no argument behind it.
    service->FormatMessage(module, message, sizeof(message));
    EXPECT_STREQ(message, "Switch the printer off and on again. 100% sure.")
        << "messages are never formatted";
}

TEST_F(StatusTexts, JapaneseDigitTextsAndACutBetweenCharacters) {
    setenv("ORB_LANGID", "0x0411", 1);
    setenv("ORB_CODEPAGE", "932", 1);
    auto service = Make(6123);
    EXPECT_EQ(Title(*service), host::Utf8ToAcp("サービスコール６１２３"));
    // 15 bytes hold the seven characters of the text and half of the first digit: the half is left out.
    EXPECT_EQ(Title(*service, 16), host::Utf8ToAcp("サービスコール"));
    // 17 bytes less the NUL leave 16: fourteen for the seven double-byte characters and two for
    // the first digit.
    EXPECT_EQ(Title(*service, 17), host::Utf8ToAcp("サービスコール６"));
    // TearDown does not clear these two variables, and they would change the language of later
    // tests. The checks above are EXPECTs, which do not leave the test, so these lines are reached
    // even after a failure.
    unsetenv("ORB_LANGID");
    unsetenv("ORB_CODEPAGE");
}

TEST_F(StatusTexts, OwnerText) {
    CStatusInfo info(environment);
    auto owned = info.CreateStatusObject(
        kStatusChannel, statustest::MakeStatusBlock({.status = 3000, .owner = "ORBHOST   "}).data(), 251, 0);
    std::string owner;
    ASSERT_TRUE(owned->GetOwnerText(owner));
    EXPECT_EQ(owner, "ORBHOST");
    // Spaces are also what decoding leaves in the owner field for an idle remote warning, and they
    // must count as no owner.
    std::memset(owned->record.ownerHost, ' ', sizeof(owned->record.ownerHost));
    EXPECT_FALSE(owned->GetOwnerText(owner));
    EXPECT_FALSE(Make(3000)->GetOwnerText(owner)) << "no record";
}

// Bit 0x8 is the fourth bit, so the entry gets sort key 4 and reads the keys TSF004 and TSS004.
// The help path joins InstallPath and the TSF value.
TEST_F(StatusTexts, DetailEntryFromEverySource) {
    WriteProfile("TSF004=cover.htm\nTSS004=1\n");
    WriteHelpFile("cover.htm");
    SetInstallPath();
    RegisterHtml();
    auto status = Make(4009); // detail bit 0x8
    int count = 0;
    EXPECT_EQ(status->GetDetailEntries(nullptr, &count), 0x8u);
    ASSERT_EQ(count, 1);
    StatusDetailEntry entries[2];
    // The count works both ways: it goes in as the capacity of the array and comes back as the
    // number of entries written.
    count = 2;
    status->GetDetailEntries(entries, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(entries[0].sortKey, 4u);
    EXPECT_EQ(entries[0].title, "Open the front cover");
    EXPECT_EQ(entries[0].helpFile, kInstallDir + std::string("\\cover.htm"));
    EXPECT_EQ(entries[0].resource,
              host::FindResourceA(module, host::MAKEINTRESOURCEA(9053), host::RT_RCDATA));
    // Needed because the comparison above would also hold if both lookups returned null.
    EXPECT_NE(entries[0].resource, nullptr);
}

// Same sources as the test before except for the registered .HTM key: the file exists, yet its
// path stays empty, while the resource does not depend on that key.
TEST_F(StatusTexts, WithoutHtmlNoHelpFileIsLookedFor) {
    WriteProfile("TSF004=cover.htm\nTSS004=1\n");
    WriteHelpFile("cover.htm");
    SetInstallPath();
    auto status = Make(4009);
    EXPECT_EQ(status->details[0].sortKey, 4u);
    EXPECT_EQ(status->details[0].helpFile, "");
    EXPECT_NE(status->details[0].resource, nullptr);
}

TEST_F(StatusTexts, MissingHelpFileLeavesTheTitle) {
    WriteProfile("TSF001=toner.htm\nTSS001=0\n");
    SetInstallPath();
    RegisterHtml();
    auto status = Make(4049); // detail bit 0x1
    EXPECT_EQ(status->row.detailBits, 0x1u);
    EXPECT_EQ(status->details[0].sortKey, 1u);
    EXPECT_EQ(status->details[0].title, "Toner cartridge");
    EXPECT_EQ(status->details[0].helpFile, "");
    EXPECT_EQ(status->details[0].resource, nullptr);
}

// No title, no help file and no resource remain for bit 0x2, so the entry goes and the bit is
// cleared in the object's row.
TEST_F(StatusTexts, AnEntryWithNothingIsDroppedAndTheButtonHidden) {
    WriteProfile("TSS002=0\n");
    RegisterHtml();
    auto status = Make(4008); // detail bit 0x2: string 9001 does not exist
    EXPECT_EQ(status->row.detailBits, 0u);
    EXPECT_EQ(status->details[0].sortKey, 0u);
    int count = 5;
    EXPECT_EQ(status->GetDetailEntries(nullptr, &count), 0u);
    EXPECT_EQ(count, 0);
}

// Unlike a dropped entry, details that were never looked up leave the bit set.
TEST_F(StatusTexts, WithoutProfileFileNoDetailsAreFilled) {
    auto status = Make(4049, false);
    EXPECT_EQ(status->row.detailBits, 0x1u);
    EXPECT_EQ(status->details[0].sortKey, 0u);
}

TEST_F(StatusTexts, HelpFilePathNeedsAValueAndAFile) {
    WriteProfile("TSF001=toner.htm\nTSF002=\n");
    SetInstallPath();
    CStatusInfo info(environment);
    info.SetProfileFile(profile.c_str());
    // The profile names the file but it does not exist yet. The same object finds it once it is
    // written, so the answer must not be remembered between calls.
    EXPECT_EQ(info.GetHelpFilePath(1), "");
    WriteHelpFile("toner.htm");
    EXPECT_EQ(info.GetHelpFilePath(1), kInstallDir + std::string("\\toner.htm"));
    // Number 2 has a key with an empty value, number 3 has no key; both give an empty path.
    EXPECT_EQ(info.GetHelpFilePath(2), "");
    EXPECT_EQ(info.GetHelpFilePath(3), "");

    WriteMachineString(kDriverKey, "InstallPath", kInstallDir + std::string("\\"));
    EXPECT_EQ(info.GetHelpFilePath(1), kInstallDir + std::string("\\\\toner.htm"))
        << "a doubled separator still names the file, as on Windows";
}

} // namespace
