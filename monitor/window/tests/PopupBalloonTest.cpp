// A popup by the popup rules also shows a desktop notification: read back from dunst on a private bus.
#include "WindowFixture.h"

#include "testing/DesktopSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using windowtest::WindowFixture;

class PopupBalloon : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(session.StartNotificationServer());
    }
    int Shown() const {
        const std::string count = session.Dunstctl({"count", "displayed"});
        return count.empty() ? -1 : std::stoi(count);
    }
    orbtest::DesktopSession session{root.path()};
};

TEST_F(PopupBalloon, EachPopupReplacesThePrintersBalloonAndNothingElseShowsOne) {
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);
    EXPECT_EQ(Shown(), 1);
    const std::string history = (session.Dunstctl({"close-all"}), session.Dunstctl({"history"}));
    EXPECT_NE(history.find("\"timeout\" : {\n\t\t\t\t\t\"type\" : \"x\",\n\t\t\t\t\t\"data\" : 33000000"),
              std::string::npos)
        << "an error is critical:\n"
        << history;
    Close();
    Feed({.status = 4008}); // no popup: no balloon
    EXPECT_EQ(Shown(), 0);
    Feed({.status = 1000});
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);
    Close();
    Feed({.status = 1000});
    Feed({.status = 2004}); // a second popup while the first balloon still shows replaces it
    Feed({.status = 4008});
    EXPECT_EQ(Shown(), 1);
}

TEST_F(PopupBalloon, TheSettingTurnsItOff) {
    statustest::WriteDword(target.keyPath, "DesktopNotifyEnable", 0);
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(PopupBalloon, NoneInTheExpandedStatusWindow) {
    Open(COrbDialog::kStartExpanded);
    Feed({.status = 4008});
    Feed({.status = 1000});
    Feed({.status = 4008});
    EXPECT_EQ(Shown(), 0);
}

} // namespace
