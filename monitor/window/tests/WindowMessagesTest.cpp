// The status window's message table: closing, requests of another copy, placement and position
// memory, the system menu, the caption, the accelerator and the ends of a run.
#include "WindowFixture.h"

#include "monitor/engine/CRequestBlock.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/toolkit/CStatusView.h"

#include "host/dialog/Menus.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using host::DWORD;
using windowtest::WindowFixture;

class WindowMessages : public WindowFixture {
protected:
    // Sends a request as another copy does: `data` in a request block with data identifier `dataId`.
    host::LRESULT SendRequest(const std::vector<host::BYTE>& data, host::ULONG_PTR dataId = kRequestDataId) {
        // WM_COPYDATA is sent, not posted, so the block on this stack frame outlives its handling.
        // The result is the window's own answer: 1 for a request it took, 0 for one it refused.
        CRequestBlock block;
        block.Build(0, kRequestItemSize, data.data(), static_cast<DWORD>(data.size()));
        host::COPYDATASTRUCT copy{};
        copy.dwData = dataId;
        copy.cbData = block.GetTotalSize();
        // lpData is a pointer to non-const data by declaration; the cast does not entitle the
        // receiver to write to the block.
        copy.lpData = const_cast<host::BYTE*>(block.GetBlock());
        return host::SendMessageA(window, host::WM_COPYDATA, 0, reinterpret_cast<host::LPARAM>(&copy));
    }
    std::string MessageBoxLog() const {
        // When no message box has been logged the file may be missing. The stream then yields an
        // empty string, so a search for a text that must not be there still works.
        std::ifstream in(root.path() + "/run/messagebox.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A new key object is made for every call, so a read after a move or a popup sees the value as
    // it is then.
    CRegistryKey TargetKey() const { return CRegistryKey(host::HKEY_CURRENT_USER, target.keyPath.c_str()); }
};

// WM_ENABLE_CLOSEBUTTON with 0 greys the Close item, with 1 it restores it. WM_CLOSE can be sent
// past a greyed menu item, so the window has to refuse it itself: no end of the run, still
// visible.
TEST_F(WindowMessages, CloseIsRefusedWhileTheStatusGreysIt) {
    Open(COrbDialog::kStartExpanded);
    Feed({.status = 1000});
    host::SendMessageA(window, WM_ENABLE_CLOSEBUTTON, 0, 0);
    const host::UINT state =
        host::GetMenuState(host::GetSystemMenu(window, host::FALSE), host::SC_CLOSE, host::MF_BYCOMMAND);
    EXPECT_NE(state & host::MF_GRAYED, 0u);
    host::SendMessageA(window, host::WM_CLOSE, 0, 0);
    EXPECT_FALSE(Pump());
    EXPECT_TRUE(host::IsWindowVisible(window));

    host::SendMessageA(window, WM_ENABLE_CLOSEBUTTON, 1, 0);
    host::SendMessageA(window, host::WM_CLOSE, 0, 0);
    EXPECT_TRUE(Pump()) << "status window mode: closing ends the run";
    // An end by the user's Close carries code 1; an end decided through dialog type 0 carries 2.
    EXPECT_EQ(quitCode, 1);
    ASSERT_TRUE(dialog->m_pClosingStatus);
    EXPECT_EQ(dialog->m_pClosingStatus->record.statusCode, 1000);
}

TEST_F(WindowMessages, CloseInMonitorModeHidesAndKeepsMonitoring) {
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);
    // Cleared by hand to show that Close sets it again: after a Close in Monitor mode the status
    // decides the form of the window once more.
    dialog->m_bAutomatic = 0;
    Close();
    EXPECT_EQ(Type(), 1);
    EXPECT_EQ(dialog->m_bAutomatic, 1);
    EXPECT_FALSE(Pump());
}

struct RequestCase {
    const char* name;
    std::vector<host::BYTE> data;
    host::ULONG_PTR dataId;
    host::LRESULT taken;
    int typeAfter;
    bool keepsNoPopupStatus; // a request to go on monitoring forgets the closed consumables warning
};

class Requests : public WindowMessages, public ::testing::WithParamInterface<RequestCase> {};

// Every case starts from the same state: a consumables warning popped up and was closed, the
// window is hidden, and m_pNoPopupStatus holds the closed warning. The assertions secure that
// state, so a later difference comes from the request alone.
TEST_P(Requests, ToAHiddenMonitor) {
    target.SetNotify(9, 1);
    Open(COrbDialog::kStartHidden);
    Feed({.status = 2571, .warningBits = 0x20});
    Close();
    ASSERT_EQ(Type(), 1);
    ASSERT_TRUE(dialog->m_pNoPopupStatus);
    EXPECT_EQ(SendRequest(GetParam().data, GetParam().dataId), GetParam().taken);
    EXPECT_EQ(Type(), GetParam().typeAfter);
    EXPECT_EQ(dialog->m_pNoPopupStatus != nullptr, GetParam().keepsNoPopupStatus);
    if (GetParam().typeAfter == 3) {
        EXPECT_EQ(dialog->m_bAutomatic, 0) << "asked for: the status no longer decides the form";
        EXPECT_EQ(dialog->m_bTrackPosition, 0);
    }
}

// Byte 9 shows the window and byte 8 goes on monitoring; other bytes are passed over. In {0, 8, 9}
// the 0 is skipped and the 8 comes before the 9, so the window stays at type 1 and the closed
// warning is forgotten. {0, 0} holds neither and counts as a request to show. With data identifier
// 11 even a 9 changes nothing, and the answer is 0.
const RequestCase kRequests[] = {
    {"TabShowsTheWindow", {9, 0}, kRequestDataId, 1, 3, true},
    {"BackspaceGoesOnMonitoring", {8, 0}, kRequestDataId, 1, 1, false},
    {"TheFirstOfTheTwoDecides", {0, 8, 9}, kRequestDataId, 1, 1, false},
    {"NothingInParticularShowsTheWindow", {0, 0}, kRequestDataId, 1, 3, true},
    {"AnotherDataIdentifierIsNoRequest", {9, 0}, 11, 0, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Requests, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// The request changes the mode of the running copy but not what is on the screen: m_bMonitorMode
// goes from 0 to 1 while the window stays expanded at type 3.
TEST_F(WindowMessages, ARequestToGoOnSwitchesAStatusWindowToMonitorMode) {
    Open(COrbDialog::kStartExpanded);
    ASSERT_EQ(monitor->m_bMonitorMode, 0);
    SendRequest({8, 0});
    EXPECT_EQ(monitor->m_bMonitorMode, 1);
    EXPECT_EQ(Type(), 3);
}

TEST_F(WindowMessages, ABlockOfTotalSizeZeroIsRefused) {
    Open(COrbDialog::kStartHidden);
    // Identifier and byte count are those of a plausible request, so the refusal has to come from
    // the total size inside the block, which is 0 here. The window must not take it for a request
    // without 8 or 9, which would show it.
    std::vector<host::BYTE> empty(40, 0);
    host::COPYDATASTRUCT copy{kRequestDataId, static_cast<DWORD>(empty.size()), empty.data()};
    EXPECT_EQ(host::SendMessageA(window, host::WM_COPYDATA, 0, reinterpret_cast<host::LPARAM>(&copy)), 0);
    EXPECT_EQ(Type(), 1);
}

// Without the request, a second 4008 after the Close would stay hidden as already acknowledged.
// Dropping m_pClosingStatus makes the window pop up for it again.
TEST_F(WindowMessages, ARequestDropsTheAcknowledgedStatus) {
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    Close();
    ASSERT_TRUE(dialog->m_pClosingStatus);
    SendRequest({8, 0});
    EXPECT_FALSE(dialog->m_pClosingStatus);
    Feed({.status = 4008});
    EXPECT_EQ(Type(), 2) << "the same error is news again";
}

// The coordinates are DWORDs as the registry stores them, so a position left of the screen is a
// large unsigned number: -5000 is stored as 4294962296 and becomes negative again by the cast to
// int.
struct PlacementCase {
    const char* name;
    DWORD storedX;
    DWORD storedY;
    bool centredX;
    bool centredY;
};

class Placement : public WindowMessages, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, OfAPopup) {
    const PlacementCase& c = GetParam();
    TargetKey().Close();
    CRegistryKey writable(host::HKEY_CURRENT_USER, target.keyPath.c_str(), 0, host::KEY_ALL_ACCESS);
    // The position is written before the window opens, so the first popup already has to judge it.
    writable.WriteDword("PopupPOSX", c.storedX);
    writable.WriteDword("PopupPOSY", c.storedY);
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);

    int width = 0;
    int height = 0;
    ASSERT_TRUE(dialog->m_pViews->GetSizeForType(2, &width, &height));
    const int screenWidth = host::GetSystemMetrics(host::SM_CXSCREEN);
    const int screenHeight = host::GetSystemMetrics(host::SM_CYSCREEN);
    // The size is that of type 2, the compact form shown here. Vertically the caption height is
    // added before halving, which moves the window down by half a caption: with a screen height of
    // 1080, a caption of 20 and a window height of 300 the top is 1100 / 2 - 150 = 400, not 390.
    // Both halvings are integer divisions, so rearranging the terms can shift the result by a
    // pixel.
    const int middleX = screenWidth / 2 - width / 2;
    const int middleY = (screenHeight + host::GetSystemMetrics(host::SM_CYCAPTION)) / 2 - height / 2;
    host::RECT rect{};
    host::GetWindowRect(window, &rect);
    // The axes are judged separately: a bad x is replaced by the middle while a good y is kept,
    // and the other way round.
    EXPECT_EQ(rect.left, c.centredX ? middleX : static_cast<int>(c.storedX));
    EXPECT_EQ(rect.top, c.centredY ? middleY : static_cast<int>(c.storedY));
    // A replaced position is written back as well, so the unusable value does not remain in the
    // target entry.
    EXPECT_EQ(static_cast<int>(TargetKey().ReadDword("PopupPOSX")), rect.left) << "the position is stored";
    EXPECT_EQ(static_cast<int>(TargetKey().ReadDword("PopupPOSY")), rect.top);
}

const PlacementCase kPlacements[] = {
    {"NeverStoredGoesToTheMiddle", 0x70000000, 0x70000000, true, true},
    {"AStoredPositionOnTheScreen", 100, 80, false, false},
    {"LeftOfTheScreen", static_cast<DWORD>(-5000), 80, true, false},
    {"BelowTheScreen", 100, 100000, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowMessages, MovesOfATrackedWindowAreRemembered) {
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);
    // SWP_NOSIZE makes the two zeros after the position meaningless; the call is a pure move, as
    // if the user had dragged the popup.
    host::SetWindowPos(window, nullptr, 210, 130, 0, 0, host::SWP_NOSIZE | host::SWP_NOZORDER);
    EXPECT_EQ(TargetKey().ReadDword("PopupPOSX"), 210u);
    EXPECT_EQ(TargetKey().ReadDword("PopupPOSY"), 130u);
}

TEST_F(WindowMessages, TheStatusWindowModeIsCentredAndForgetsItsMoves) {
    Open(COrbDialog::kStartExpanded);
    host::SetWindowPos(window, nullptr, 210, 130, 0, 0, host::SWP_NOSIZE | host::SWP_NOZORDER);
    // Neither the centring at the start nor the move may leave a value, or a later popup would
    // open where the status window last stood.
    EXPECT_FALSE(TargetKey().IsDword("PopupPOSX"));
}

TEST_F(WindowMessages, CaptionSystemMenuAndTheLastProtocolError) {
    Open(COrbDialog::kStartExpanded);
    char caption[256] = {};
    host::GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Printer Status : Orb Printer");
    host::HMENU menu = host::GetSystemMenu(window, host::FALSE);
    const int items = host::GetMenuItemCount(menu);
    // The count is checked first because GetMenuItemCount returns -1 on failure, and the last item
    // is addressed by items - 1.
    ASSERT_GE(items, 2);
    EXPECT_EQ(host::GetMenuItemID(menu, items - 1), static_cast<host::UINT>(COrbDialog::kAboutCommand));
    char text[64] = {};
    host::GetMenuStringA(menu, COrbDialog::kAboutCommand, text, sizeof text, host::MF_BYCOMMAND);
    EXPECT_STREQ(text, "&About...");

    // Nothing stored yet: no message box.
    host::SendMessageA(window, host::WM_COMMAND, IDC_SRVERR, 0);
    EXPECT_EQ(MessageBoxLog().find("Protocol Error Information"), std::string::npos);
    CRegistryKey errors(host::HKEY_CURRENT_USER, "software\\NORVA\\ORB3\\ORBData", 1);
    // The stored text is found under the printer's name, the same one the caption shows; under
    // another name the box would have nothing to tell.
    errors.WriteString("Orb Printer", "Protocol error 12h");
    // Ctrl+F9 is the accelerator of the last protocol error.
    constexpr host::WPARAM kF9 = 0x78;
    // The key message is handed directly to PreTranslateMessage, without passing through the
    // queue. Control has to be marked as down for that call, because the message carries F9 alone,
    // and is released afterwards so that the later steps do not see it held. A result of 1 means
    // the message was consumed as an accelerator.
    host::MSG key{window, host::WM_KEYDOWN, kF9, 0, 0, {}};
    host::SetKeyDown(host::VK_CONTROL, true);
    EXPECT_EQ(dialog->PreTranslateMessage(&key), 1);
    host::SetKeyDown(host::VK_CONTROL, false);
    const std::string log = MessageBoxLog();
    EXPECT_NE(log.find("Protocol Error Information"), std::string::npos) << log;
    EXPECT_NE(log.find("Protocol error 12h"), std::string::npos) << log;
}

// Control 217 is the first printer control button. When its command cannot go out, the press must
// leave no trace: buttons enabled, no stopper waiting for an answer that cannot come, and status
// 1000 still current.
TEST_F(WindowMessages, ThePrinterControlButtonsNeedTheCommandChannel) {
    Open(COrbDialog::kStartExpanded);
    Feed({.status = 1000});
    bands.status->buttons[0] = 1;
    host::SendMessageA(window, host::WM_COMMAND, 217, 0);
    EXPECT_EQ(bands.status->buttonsEnabled, 1) << "nothing could be sent: the buttons are back";
    EXPECT_EQ(dialog->m_Stopper.GetStopperState(), 0);
    EXPECT_EQ(dialog->m_pCurrentStatus->record.statusCode, 1000);
}

TEST_F(WindowMessages, DoModalRefusesToRunWithoutWhatItNeeds) {
    // This dialog is built by the test itself and hides the fixture's window handle of the same
    // name. Both refusals, first without a profile and then with a status thread that did not
    // start, return 2 and leave no window behind.
    COrbDialog window(nullptr, windowtest::MakeFakeViews(&bands));
    EXPECT_EQ(window.DoModal(3, nullptr, &thread, monitor.get()), 2);
    EXPECT_EQ(window.DoModal(3, &profile, &thread, monitor.get()), 2) << "the status thread did not start";
    EXPECT_EQ(window.m_hWnd, nullptr);
}

// The timer messages are sent by hand, so no real time has to pass. Five ticks against a visible
// popup must not end the run, although TimeOutCount is 1; the same ticks count once the window is
// hidden again.
TEST_F(WindowMessages, TheQuitTimerEndsOnlyAHiddenWindow) {
    SetProfileLines("TIMEOUT=1\r\nTimeOutCount=1\r\n");
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);
    for (int tick = 0; tick < 5; ++tick)
        host::SendMessageA(window, host::WM_TIMER, CMonitor::kQuitTimerId, 0);
    EXPECT_FALSE(Pump()) << "the popup stays";
    Close();
    Feed({.status = 1000});
    ASSERT_EQ(Type(), 1);
    bool quit = false;
    // The end shows when Pump finds it, so it is called after every tick. Twenty ticks are an
    // upper bound that keeps a timer that never ends the run from looping forever.
    for (int tick = 0; tick < 20 && !quit; ++tick) {
        host::SendMessageA(window, host::WM_TIMER, CMonitor::kQuitTimerId, 0);
        quit = Pump();
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(quitCode, 1);
}

} // namespace
