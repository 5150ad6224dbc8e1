// Tests of the default notification states: existing values kept, a section filling the buffer fails.
#include "monitor/prefs/MigrateNotifySettings.h"

#include "monitor/startup/tests/StartupFixture.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTarget = "software\\NORVA\\ORB3\\ORBData\\NVLTarget\\P0000000000000000";
constexpr const char* kProfile = "C:\\Orb\\model.ini";

class MigrateNotifySettingsTest : public StartupFixture {
protected:
    static host::DWORD Notify(const char* name, const std::string& target = kTarget) {
        CRegistryKey k(host::HKEY_CURRENT_USER, (target + "\\Notify").c_str());
        return k.ReadDword(name, 0xDEAD);
    }

    // A model section whose "key=value" list, each line with its NUL, is `listLength` bytes long:
    // two notification items and filler lines.
    static std::string SectionOfLength(std::size_t listLength) {
        std::string text = "[Model-1]\r\n";
        std::size_t left = listLength;
        for (const char* line : {"ITEMNUM=2", "ITEM010=1", "ITEM020=2"}) {
            text += std::string(line) + "\r\n";
            left -= std::strlen(line) + 1;
        }
        for (int n = 0; left > 0; ++n) {
            char key[16];
            std::snprintf(key, sizeof key, "Fill%04d=", n);
            const std::size_t head = std::strlen(key) + 1;
            // Lines of 100 bytes, the last one takes the rest (never shorter than its key).
            std::size_t size = left >= 200 ? 100 : left;
            text += key + std::string(size - head, 'x') + "\r\n";
            left -= size;
        }
        return text;
    }
};

TEST_F(MigrateNotifySettingsTest, ValuesOfAnExistingNotifyKeyAreKept) {
    WriteFile(kProfile, "[Model-1]\r\nITEMNUM=2\r\nITEM010=1\r\nITEM020=2\r\n");
    CRegistryKey notify(host::HKEY_CURRENT_USER, (std::string(kTarget) + "\\Notify").c_str(), 1);
    ASSERT_EQ(notify.WriteDword("010", 7), host::ERROR_SUCCESS); // the user's own choice
    ASSERT_EQ(MigrateNotifySettings(kTarget, "Model-1", kProfile), 1);
    EXPECT_EQ(Notify("010"), 7u);
    EXPECT_EQ(Notify("020"), 2u); // missing ones are added
}

TEST_F(MigrateNotifySettingsTest, SectionThatFillsTheBufferCountsAsFailure) {
    struct Case {
        std::size_t listLength;
        int result;
    } cases[] = {
        {32764, 1}, // the longest list that fits with room to spare
        {32767, 0}, // cut: the items read may not be all there are
        {40000, 0},
    };
    for (const Case& c : cases) {
        WriteFile(kProfile, SectionOfLength(c.listLength));
        const std::string target = std::string(kTarget) + "\\" + std::to_string(c.listLength); // a new one
        EXPECT_EQ(MigrateNotifySettings(target.c_str(), "Model-1", kProfile), c.result) << c.listLength;
        EXPECT_EQ(Notify("010", target), c.result == 1 ? 1u : 0xDEADu) << c.listLength;
    }
}

} // namespace
