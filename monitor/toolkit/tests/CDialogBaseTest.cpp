// Dialogs run by CDialogBase: their own message loop, the shared dialog procedure, the parent rule,
// centring and the double-byte font rule.
#include "ToolkitFixture.h"

#include "monitor/toolkit/CDialogBase.h"
#include "monitor/toolkit/WindowCaption.h"

#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/gdi/Gdi.h"
#include "host/window/KeyState.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace host;
using toolkittest::ToolkitFixture;

// A test posts this to itself to run its onStep hook from the dialog's message loop, after
// WM_INITDIALOG has returned.
constexpr UINT WM_TEST_STEP = 0x8000 + 1; // WM_APP + 1

// A dialog of the program as the status window and the about box are: it ends its Run with EndDialog
// and a quit message of the same code, 1 for OK and 2 for closing; what it sees is recorded.
class RecordingDialog : public CDialogBase {
public:
    using CDialogBase::CDialogBase;

    // The message is recorded before it is handled, so even one that ends the dialog is in the
    // list. TRUE marks a message as handled here; FALSE leaves it to the default handling.
    int DialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM) override {
        messages.push_back(msg);
        switch (msg) {
        case WM_INITDIALOG:
            // What the tests want to know of the window is copied here, because it no longer
            // exists once Run has returned. The hook comes last, so it cannot disturb these
            // values.
            windowAtInit = m_hWnd;
            GetWindowRect(window, &rectAtInit);
            parentEnabledAtInit = m_hParent != nullptr && IsWindowEnabled(m_hParent);
            fontAtInit = m_hFont.get();
            if (onInit)
                onInit(window);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
                End(1);
            return TRUE;
        case WM_CLOSE:
            End(2);
            return TRUE;
        case WM_TEST_STEP:
            if (onStep)
                onStep(window);
            return TRUE;
        case WM_DESTROY:
            windowAtDestroy = m_hWnd;
            fontClearedAtDestroy = !m_hFont;
            return FALSE;
        default:
            return FALSE;
        }
    }
    // The count of messages seen so far is kept, so a test can prove that the attach came before
    // the first message.
    void OnAttach(HWND window) override {
        attachedWindow = window;
        messagesBeforeAttach = messages.size();
    }
    // A non-zero answer consumes the message before the dialog's keyboard rules see it.
    int PreTranslateMessage(MSG* msg) override {
        return swallowReturn && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN ? 1 : 0;
    }
    void End(int code) {
        EndDialog(m_hWnd, code);
        PostQuitMessage(code);
    }

    std::vector<UINT> messages;
    // Starts at a value that no test expects, so the expected 0 proves that OnAttach ran.
    std::size_t messagesBeforeAttach = 99;
    HWND attachedWindow = nullptr;
    HWND windowAtInit = nullptr;
    // Starts non-null, because the tests expect null here and must be able to tell that WM_DESTROY
    // arrived.
    HWND windowAtDestroy = reinterpret_cast<HWND>(1);
    bool fontClearedAtDestroy = false;
    RECT rectAtInit{};
    bool parentEnabledAtInit = false;
    HFONT fontAtInit = nullptr;
    bool swallowReturn = false;
    std::function<void(HWND)> onInit;
    std::function<void(HWND)> onStep;
};

// Posted rather than sent: the close waits in the queue until the dialog's loop runs, instead of
// ending the dialog in the middle of WM_INITDIALOG.
void PostClose(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}

class DialogBase : public ToolkitFixture {};

TEST_F(DialogBase, RunsUntilTheDialogQuitsAndAnswersTheQuitCode) {
    // With double-byte support on, this template gets a replacement font. It is off here so that
    // none is involved when the WM_SETFONT messages are counted.
    environment.Set("ORB_DBCS", "0");
    RecordingDialog dialog(IDD_PLAIN, nullptr);
    // As a user pressing Enter: the dialog's keyboard rules click the default button.
    dialog.onInit = [](HWND window) { PostMessageA(GetDlgItem(window, IDOK), WM_KEYDOWN, VK_RETURN, 0); };
    EXPECT_EQ(dialog.Run(), 1);
    EXPECT_NE(dialog.attachedWindow, nullptr);
    EXPECT_EQ(dialog.windowAtInit, dialog.attachedWindow);
    EXPECT_FALSE(IsWindow(dialog.attachedWindow)); // Run destroyed it
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.windowAtDestroy, nullptr); // cleared before the dialog's own WM_DESTROY handling

    // Nothing reached the object before WM_INITDIALOG (the template font came before it), and OnAttach
    // came first.
    EXPECT_EQ(dialog.messagesBeforeAttach, 0u);
    EXPECT_EQ(std::count(dialog.messages.begin(), dialog.messages.end(), WM_SETFONT), 0);
    EXPECT_EQ(std::count(dialog.messages.begin(), dialog.messages.end(), WM_INITDIALOG), 1);
    EXPECT_NE(std::find(dialog.messages.begin(), dialog.messages.end(), WM_DESTROY), dialog.messages.end());

    // The second dialog ends with another code, which shows that Run passes on the quit code and
    // not a fixed success value.
    RecordingDialog closing(IDD_PLAIN, nullptr);
    closing.onInit = PostClose;
    EXPECT_EQ(closing.Run(), 2);
}

TEST_F(DialogBase, PreTranslateMessageConsumesMessagesBeforeTheKeyboardRules) {
    RecordingDialog dialog(IDD_PLAIN, nullptr);
    dialog.swallowReturn = true;
    // The order of the two posts matters. Return comes first; if it got through, it would click OK
    // and record a WM_COMMAND. Since it is swallowed, the close ends the dialog with 2.
    dialog.onInit = [](HWND window) {
        PostMessageA(GetDlgItem(window, IDOK), WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(dialog.Run(), 2);
    EXPECT_EQ(std::find(dialog.messages.begin(), dialog.messages.end(), WM_COMMAND), dialog.messages.end());
}

TEST_F(DialogBase, ADialogRunFromInsideAnotherKeepsItsQuitToItself) {
    RecordingDialog outer(IDD_PLAIN, nullptr);
    int innerResult = 0;
    bool outerDisabledWhileInnerRuns = false;
    // The inner dialog is started from a posted step, so the outer loop is already running when
    // the inner one nests inside it.
    outer.onInit = [](HWND window) { PostMessageA(window, WM_TEST_STEP, 0, 0); };
    outer.onStep = [&](HWND window) {
        RecordingDialog inner(IDD_PLAIN, window);
        inner.onInit = [&](HWND innerWindow) {
            outerDisabledWhileInnerRuns = !IsWindowEnabled(window);
            PostClose(innerWindow);
        };
        // Return is posted to the outer dialog only after the inner Run is over. The codes differ,
        // 2 inside and 1 outside, so a quit message taken by the wrong loop would show.
        innerResult = inner.Run();
        // The inner loop took its own quit message: the outer dialog is still running.
        PostMessageA(GetDlgItem(window, IDOK), WM_KEYDOWN, VK_RETURN, 0);
    };
    EXPECT_EQ(outer.Run(), 1);
    EXPECT_EQ(innerResult, 2);
    EXPECT_TRUE(outerDisabledWhileInnerRuns);
}

TEST_F(DialogBase, DisablesAnEnabledParentOnlyAndGivesItBack) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ToolkitOwner";
    RegisterClassA(&wc);
    struct Case {
        bool enabledBefore;
    } cases[] = {{true}, {false}};
    // The parent is disabled while the dialog runs in both rounds, but afterwards it must be as it
    // was before: a parent that was already disabled is not enabled.
    for (const auto& c : cases) {
        HWND parent = CreateWindowExA(0, "ToolkitOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                      200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        EnableWindow(parent, c.enabledBefore ? TRUE : FALSE);
        RecordingDialog dialog(IDD_PLAIN, parent);
        dialog.onInit = PostClose;
        EXPECT_EQ(dialog.Run(), 2);
        EXPECT_FALSE(dialog.parentEnabledAtInit) << c.enabledBefore;
        EXPECT_EQ(IsWindowEnabled(parent) != FALSE, c.enabledBefore);
        DestroyWindow(parent);
    }
    UnregisterClassA("ToolkitOwner", nullptr);
}

TEST_F(DialogBase, WithoutTemplateOrModuleNothingIsShown) {
    RecordingDialog noTemplate(0, nullptr);
    EXPECT_EQ(noTemplate.Run(), -1);
    EXPECT_TRUE(noTemplate.messages.empty());

    // With no profile there is no module to take the template from, so Run fails until the dialog
    // is given a module of its own. The checks up to the restoring call are EXPECTs, which carry
    // on after a failure; an ASSERT could leave the profile unset.
    SetPrinterProfile(nullptr); // no resource library yet
    RecordingDialog noModule(IDD_PLAIN, nullptr);
    EXPECT_EQ(noModule.Run(), -1);
    RecordingDialog ownModule(IDD_PLAIN, nullptr);
    ownModule.m_hTemplateModule = module;
    ownModule.onInit = PostClose;
    EXPECT_EQ(ownModule.Run(), 2);
    SetPrinterProfile(&profile);

    // A template the library lacks: -1 at once, and a parent disabled for it is given back.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ToolkitOwner";
    RegisterClassA(&wc);
    // Made without WS_DISABLED, the parent starts enabled, so finding it enabled after the failed
    // Run means that it was left or given back that way.
    HWND parent = CreateWindowExA(0, "ToolkitOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    RecordingDialog missing(4242, parent);
    EXPECT_EQ(missing.Run(), -1);
    EXPECT_TRUE(IsWindowEnabled(parent));
    DestroyWindow(parent);
    UnregisterClassA("ToolkitOwner", nullptr);
}

TEST_F(DialogBase, CentresOnTheScreenEvenWhenWiderThanIt) {
    struct Case {
        const char* screen;
        int width, height;
    } cases[] = {{"1024x768", 1024, 768}, {"801x601", 801, 601}, {"100x50", 100, 50}, {"101x51", 101, 51}};
    for (const auto& c : cases) {
        // The screen size is set before the dialog is made, as the centring depends on it.
        environment.Set("ORB_SCREEN", c.screen);
        RecordingDialog dialog(IDD_PLAIN, nullptr);
        dialog.onInit = PostClose;
        ASSERT_EQ(dialog.Run(), 2);
        const RECT& r = dialog.rectAtInit;
        int width = r.right - r.left;
        int height = r.bottom - r.top;
        // Makes sure that the 100-pixel screen really tests a dialog wider than the screen;
        // otherwise the negative position below might never be checked.
        ASSERT_GT(width, 100) << "the plain dialog is wider than the smallest screen";
        // Integer division drops the fraction towards zero. A dialog 300 wide on a screen of 801
        // starts at 250; on a screen of 100 it starts at -100, partly off the left edge.
        EXPECT_EQ(r.left, (c.width - width) / 2) << c.screen;
        EXPECT_EQ(r.top, (c.height - height) / 2) << c.screen;
        if (c.width < width) {
            EXPECT_LT(r.left, 0);
        }
    }
}

// The font rule at WM_INITDIALOG, by template font and double-byte support.
TEST_F(DialogBase, DoubleByteSystemsReplaceTheOldDialogFaces) {
    LOGFONTA gui{};
    ASSERT_NE(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), 0);
    struct Case {
        const char* dbcs;
        WORD templateId;
        bool replaced;
        // Unused when no font is made. Negative heights give the character height: MulDiv rounds
        // to the nearest whole number, so 9 points come to -12 and 10 points to -13.
        LONG height; // of the font made
    } cases[] = {
        {"0", IDD_PLAIN, false, 0},
        {"1", IDD_PLAIN, true, gui.lfHeight},            // 8 points: the stock font's own height
        {"1", IDD_NINE_POINT, true, -MulDiv(9, 96, 72)}, // 9 points at 96 dpi
        {"1", IDD_HELV, true, -MulDiv(10, 96, 72)},
        {"1", IDD_OTHER_FACE, false, 0},
    };
    for (const auto& c : cases) {
        environment.Set("ORB_DBCS", c.dbcs);
        RecordingDialog dialog(c.templateId, nullptr);
        HFONT dialogFont = nullptr;
        HFONT labelFont = nullptr;
        LOGFONTA made{};
        // The font is read while the dialog is alive, since the object has let go of it by
        // WM_DESTROY. After Run the handles are only compared, not used.
        dialog.onInit = [&](HWND window) {
            dialogFont = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
            labelFont = reinterpret_cast<HFONT>(SendDlgItemMessageA(window, IDC_LABEL, WM_GETFONT, 0, 0));
            if (dialog.m_hFont)
                GetObjectA(dialog.m_hFont.get(), sizeof made, &made);
            PostClose(window);
        };
        ASSERT_EQ(dialog.Run(), 2);
        SCOPED_TRACE(testing::Message() << "template " << c.templateId << " dbcs " << c.dbcs);
        EXPECT_EQ(labelFont, dialogFont); // every control has the dialog's font, made or not
        if (!c.replaced) {
            EXPECT_EQ(dialog.fontAtInit, nullptr);
            continue;
        }
        ASSERT_NE(dialog.fontAtInit, nullptr);
        EXPECT_EQ(dialogFont, dialog.fontAtInit);
        EXPECT_STREQ(made.lfFaceName, gui.lfFaceName);
        EXPECT_EQ(made.lfHeight, c.height);
        EXPECT_TRUE(dialog.fontClearedAtDestroy);
    }
}

TEST(WindowCaption, ReadsCaptionsOfEveryLength) {
    // This is a plain TEST without the fixture, so it sets up its own root and registers the
    // standard controls before it can create a Static window.
    orbtest::TempRoot root;
    RegisterStandardControls();
    HWND window =
        CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The lengths include the empty caption and sit on both sides of 64 and just at 127 and 128,
    // where a caption cut one character short would show.
    for (std::size_t length : {0u, 1u, 62u, 63u, 64u, 65u, 127u, 128u, 300u}) {
        std::string text;
        // The letters repeat from a to z, so index 25 is z and 26 is a again; a lost or misplaced
        // piece changes the text and not just its length.
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        SetWindowTextA(window, text.c_str());
        // The old content must be replaced, not added to, and must be gone even when the window's
        // caption is empty.
        std::string caption = "stale";
        GetWindowCaption(window, caption);
        EXPECT_EQ(caption, text) << length;
    }
    DestroyWindow(window);
}

} // namespace
