// Balloons as desktop notifications, read back from a real notification server (dunst) on a private
// session bus and display.
#include "host/notify/Notify.h"

#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/notify/IconPixels.h"
#include "testing/DesktopSession.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace host {
namespace {

using Fields = std::map<std::string, std::string>;

// The entries of `dunstctl history` (newest first), each field's data as text (strings unquoted). The
// output is GLib's JSON: every field reads "name" : { "type" : "...", "data" : VALUE }.
std::vector<Fields> History(const orbtest::DesktopSession& session) {
    session.Dunstctl({"close-all"}); // shown notifications enter the history when they close
    const std::string text = session.Dunstctl({"history"});
    std::vector<Fields> entries;
    for (std::size_t at = text.find("\"data\" : ", text.find("\"data\"") + 1); at != std::string::npos;
         at = text.find("\"data\" : ", at + 1)) {
        const std::size_t nameEnd = text.rfind("\" : {", at);
        const std::size_t nameStart = text.rfind('"', nameEnd - 1);
        const std::string name = text.substr(nameStart + 1, nameEnd - nameStart - 1);
        std::size_t value = at + 9;
        std::string data;
        if (text[value] == '"') {
            for (++value; value < text.size() && text[value] != '"'; ++value) {
                if (text[value] == '\\')
                    ++value;
                data += text[value];
            }
        } else {
            data = text.substr(value, text.find_first_of(",\n", value) - value);
        }
        if (name == "body")
            entries.emplace_back();
        if (!entries.empty())
            entries.back()[name] = data;
    }
    return entries;
}

class Balloon : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Set("ORB_CODEPAGE", "1252");
        ASSERT_TRUE(session_.busRunning());
    }
    orbtest::TempRoot root_;
    orbtest::ScopedEnvironment env_;
    orbtest::DesktopSession session_{root_.path()};
};

TEST_F(Balloon, FieldsAndUrgencyByKind) {
    ASSERT_TRUE(session_.StartNotificationServer());
    struct Case {
        const char* source;
        DWORD flags;
        const char* title;
        const char* text;
        const char* body;    // as the server received it
        const char* timeout; // the server's timeout of the urgency, in microseconds
    };
    const Case cases[] = {
        {"P1", NIIF_ERROR, "Paper Jam", "Open the cover & remove <the> paper.",
         "Open the cover &amp; remove &lt;the&gt; paper.", "33000000"},
        {"P2", NIIF_WARNING, "Toner Low", "Caf\xE9 toner", "Caf\xC3\xA9 toner", "22000000"},
        {"P3", NIIF_INFO, "Ready", "", "", "11000000"},
        {"P4", NIIF_NONE, "Printing", "Page 1", "Page 1", "11000000"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(ShowNotifyBalloon(c.source, c.title, c.text, c.flags, nullptr)) << c.title;
    const std::vector<Fields> history = History(session_);
    ASSERT_EQ(history.size(), std::size(cases));
    for (const Case& c : cases) {
        bool found = false;
        for (const Fields& entry : history) {
            if (entry.at("summary") != c.title)
                continue;
            found = true;
            EXPECT_EQ(entry.at("body"), c.body) << c.title;
            EXPECT_EQ(entry.at("timeout"), c.timeout) << c.title;
            EXPECT_EQ(entry.at("appname"), "host_notify_tests");
        }
        EXPECT_TRUE(found) << c.title;
    }
}

TEST_F(Balloon, ReplacesThePreviousOneOfTheSameSource) {
    ASSERT_TRUE(session_.StartNotificationServer());
    ASSERT_TRUE(ShowNotifyBalloon("Printer A", "Paper Out", "Load paper.", NIIF_WARNING, nullptr));
    ASSERT_TRUE(ShowNotifyBalloon("Printer B", "Ready", "", NIIF_INFO, nullptr));
    ASSERT_TRUE(ShowNotifyBalloon("PRINTER a", "Paper Jam", "Remove the paper.", NIIF_ERROR, nullptr));
    std::vector<Fields> history = History(session_);
    ASSERT_EQ(history.size(), 2u);
    std::vector<std::string> titles{history[0].at("summary"), history[1].at("summary")};
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Paper Jam", "Ready"}));
    // Once the desktop has closed it, the next balloon of the source is shown again.
    ASSERT_TRUE(ShowNotifyBalloon("Printer A", "Cover Open", "", NIIF_ERROR, nullptr));
    history = History(session_);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0].at("summary"), "Cover Open");
}

TEST_F(Balloon, NotShownWithoutAServer) {
    EXPECT_FALSE(ShowNotifyBalloon("P", "Paper Jam", "", NIIF_ERROR, nullptr)); // a bus, no server on it
    env_.Set("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root_.path() + "/no-bus").c_str());
    EXPECT_FALSE(ShowNotifyBalloon("P", "Paper Jam", "", NIIF_ERROR, nullptr));
}

TEST(IconPixelsTest, ColoursWithTheMaskAsAlpha) {
    // 2 x 1: a red pixel, then a transparent one.
    const std::uint32_t colours[] = {0x00FF0000, 0x0000FF00};
    const std::uint16_t maskRow = 0x4000; // second pixel set (rows padded to 16 bits, high bit first)
    const std::uint8_t mask[2] = {static_cast<std::uint8_t>(maskRow >> 8), 0};
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(2, 1, 1, 32, colours);
    info.hbmMask = CreateBitmap(2, 1, 1, 1, mask);
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    IconPixels pixels;
    ASSERT_TRUE(GetIconPixels(icon, pixels));
    EXPECT_EQ(pixels.width, 2);
    EXPECT_EQ(pixels.height, 1);
    EXPECT_EQ(pixels.rgba, (std::vector<std::uint8_t>{0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0}));
    DestroyIcon(icon);
    EXPECT_FALSE(GetIconPixels(nullptr, pixels));
}

} // namespace
} // namespace host
