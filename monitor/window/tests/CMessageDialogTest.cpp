// The message dialog grows to its text, symmetrically and within the screen, with OK kept at the
// bottom centre.
#include "WindowDialogFixture.h"

#include "monitor/window/CMessageDialog.h"

#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "resources/orbmon/orbres.h"

namespace {

using namespace host;
using windowtest::WindowDialogFixture;

// Records the dialog as it stands once shown, then closes it.
class MessageProbe : public CMessageDialog {
public:
    using CMessageDialog::CMessageDialog;

    // The base handler runs first, so the rectangles recorded after it show the dialog with its
    // layout finished. They are copied into members because the window is gone by the time
    // ShowText returns and the test compares them.
    int OnInitDialog() override {
        const int result = CMessageDialog::OnInitDialog();
        visible = IsWindowVisible(m_hWnd);
        caption = WindowDialogFixture::TextOf(m_hWnd);
        text = WindowDialogFixture::TextOf(m_hText);
        GetWindowRect(m_hWnd, &dialog);
        GetWindowRect(m_hText, &textRect);
        GetWindowRect(m_hOkButton, &ok);
        GetClientRect(m_hWnd, &client);
        // GetWindowRect answers in screen coordinates, while the client rectangle starts at 0,0.
        // OK's corner is converted so that it can be compared with client.right.
        POINT okPlace{ok.left, ok.top};
        ScreenToClient(m_hWnd, &okPlace);
        okInClient = okPlace;
        // The hook runs before WM_CLOSE is posted, so a click it posts is queued ahead of the
        // close.
        if (onShown)
            onShown(m_hWnd);
        // Posted rather than sent, so that the dialog finishes its initialisation before it is
        // told to end.
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        return result;
    }

    bool visible = false;
    std::string caption, text;
    RECT dialog{}, textRect{}, ok{}, client{};
    POINT okInClient{};
    std::function<void(HWND)> onShown;
};

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Joins `count` copies with line feeds between them and none after the last, so Lines(3, "a")
// gives "a\na\na", exactly three lines.
std::string Lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + (i + 1 < count ? "\n" : "");
    return text;
}

class MessageDialog : public WindowDialogFixture {};

TEST_F(MessageDialog, GrowsToItsTextAroundItsCentreWithOkAtTheBottomCentre) {
    UseLibrary(ORB_RESOURCE_EN);
    const std::string longLine =
        "Open the rear cover and pull the jammed sheet out slowly with both hands, then close it.";
    // `grows` is false for two reasons: the text already fits, or it is too large for the screen,
    // in which case the dialog keeps its size.
    struct Case {
        const char* name;
        std::string text;
        bool grows;
    } cases[] = {
        {"short", "Close the cover.", false},
        {"five long lines", Lines(5, longLine), true},
        {"a trailing line feed adds no line", "Close the cover.\n", false},
        {"taller than the screen", Lines(200, "A line."), false},
        {"wider than the screen", std::string(2000, 'W'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageProbe probe(nullptr);
        if (c.grows)
            probe.onShown = [&](HWND window) { Snapshot(window, "message-grown"); };
        EXPECT_EQ(probe.ShowText(c.text.c_str(), windowtest::kDriverName), 1);
        EXPECT_TRUE(probe.visible);
        EXPECT_EQ(probe.caption, windowtest::kDriverName);
        EXPECT_EQ(probe.text, c.text);

        // The growth is measured against m_rcDialog, the rectangle from before the dialog was
        // fitted to its text.
        const int dx = Width(probe.dialog) - Width(probe.m_rcDialog);
        const int dy = Height(probe.dialog) - Height(probe.m_rcDialog);
        EXPECT_EQ(dx > 0 && dy > 0, c.grows) << dx << " x " << dy;
        if (!c.grows) {
            EXPECT_EQ(dx, 0);
            EXPECT_EQ(dy, 0);
            continue;
        }
        // Grown around the old centre, the text by as much as the dialog.
        EXPECT_EQ(probe.dialog.left, probe.m_rcDialog.left - dx / 2);
        // Half the growth goes above the old top, rounded down: with dy = 31 the top rises by 15
        // and the bottom sinks by 16.
        EXPECT_EQ(probe.dialog.top, probe.m_rcDialog.top - dy / 2);
        EXPECT_EQ(Width(probe.textRect), Width(probe.m_rcText) + dx);
        EXPECT_EQ(Height(probe.textRect), Height(probe.m_rcText) + dy);
        EXPECT_EQ(Height(probe.textRect) % 5, 0) << "five lines of one height";
        // OK: same size, centred under the text, as far from the bottom as before.
        EXPECT_EQ(Width(probe.ok), Width(probe.m_rcOkButton));
        const int okCentre = probe.okInClient.x + Width(probe.ok) / 2;
        // Halving the two widths can each lose half a pixel, so the centres may differ slightly: a
        // button 75 wide counts as 37, a client area 301 wide as 150.
        EXPECT_LE(std::abs(okCentre - probe.client.right / 2), 2);
        EXPECT_EQ(probe.dialog.bottom - probe.ok.bottom, probe.m_rcDialog.bottom - probe.m_rcOkButton.bottom);
    }
}

TEST_F(MessageDialog, EndsWithOneOnOkOrClose) {
    UseLibrary(ORB_RESOURCE_JP, "932");
    MessageProbe probe(nullptr);
    probe.onShown = [](HWND window) { PostMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0); };
    // In code page 932 these are five two-byte characters, and some second bytes, such as 0x62 and
    // 0x5B, are ASCII codes as well. The text must come back byte for byte.
    EXPECT_EQ(probe.ShowText("\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57", windowtest::kDriverName), 1);
    EXPECT_EQ(probe.text, "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57");
}

} // namespace
