// The detail dialog on the product's trouble-shooting pages and on pages made for the test: paging with
// the buttons and the keyboard, the pictures of each page, the title, the text font, a message instead
// of pages, and an end from outside.
#include "DetailPages.h"
#include "OwnerWindow.h"
#include "WindowDialogFixture.h"

#include "monitor/window/CDetailDialog.h"

#include "host/base/module/Resource.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/kernel/Thread.h"
#include "host/window/KeyState.h"
#include "host/window/Messages.h"
#include "resources/orbmon/orbres.h"

#include <cstring>

namespace {

using namespace host;
using windowtest::OwnerWindow;
using windowtest::StepScript;
using windowtest::WindowDialogFixture;

// The detail dialog with a script of steps run inside its own message loop.
class ScriptedDetailDialog : public CDetailDialog {
public:
    using CDetailDialog::CDetailDialog;

    int DialogProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == windowtest::WM_TEST_STEP) {
            script.Next(window);
            return 1;
        }
        return CDetailDialog::DialogProc(window, msg, wParam, lParam);
    }
    int OnInitDialog() override {
        const int result = CDetailDialog::OnInitDialog();
        StepScript::Post(m_hWnd);
        return result;
    }

    StepScript script;
};

// What a page shows, read back from the controls.
struct PageView {
    std::string counter;
    bool previous, next, ok; // enabled
    HWND defaultButton;
    HWND focus;
};

PageView ViewOf(HWND dialog) {
    PageView view{};
    view.counter = WindowDialogFixture::TextOf(GetDlgItem(dialog, IDC_DETAIL_COUNTER));
    view.previous = IsWindowEnabled(GetDlgItem(dialog, IDC_DETAIL_PREVIOUS));
    view.next = IsWindowEnabled(GetDlgItem(dialog, IDC_DETAIL_NEXT));
    view.ok = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    for (int id : {IDC_DETAIL_NEXT, IDOK})
        if (WindowDialogFixture::IsDefaultButton(GetDlgItem(dialog, id)))
            view.defaultButton = GetDlgItem(dialog, id);
    view.focus = GetFocus();
    return view;
}

void Click(HWND dialog, int id) {
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

std::string FaceOf(HWND control) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfFaceName;
}

class DetailDialog : public WindowDialogFixture {
protected:
    std::string Text(UINT id) const {
        char text[4096] = {};
        LoadStringA(module, id, text, sizeof text);
        return text;
    }
    // The title behind the page records of an RCDATA page set.
    std::string TitleOf(int id) const {
        HRSRC found = Pages(id);
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        return reinterpret_cast<const char*>(data + 2 + 8 * (data[0] | data[1] << 8));
    }
    // The picture control shows bitmap `id` in full: its size, and the pictures' background colour.
    void ExpectPicture(CDetailDialog& dialog, int id, int frames) {
        HWND picture = dialog.m_Picture.m_hWnd;
        EXPECT_TRUE(IsWindowVisible(picture));
        EXPECT_EQ(dialog.m_Picture.m_nPictureId, id);
        EXPECT_EQ(dialog.m_Picture.m_nFrameCount, frames);
        RECT client{};
        GetClientRect(picture, &client);
        EXPECT_EQ(client.right, 220);
        EXPECT_EQ(client.bottom, 120);
        UpdateWindow(picture);
        HDC dc = GetDC(picture);
        EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0xF4, 0xF6, 0xFA));
        ReleaseDC(picture, dc);
    }
};

class DetailPaging : public DetailDialog, public ::testing::WithParamInterface<windowtest::Language> {};

// Three pages with the buttons 0x2, 0x6 and 0x5: forward twice (Enter on the default button, then a
// click), a Next beyond the end that changes nothing, back once, forward, OK.
TEST_P(DetailPaging, PagesForwardAndBackWithTheirButtonsAndPictures) {
    const windowtest::Language& language = GetParam();
    UseLibrary(language.library, language.codePage);
    const std::string name = std::string("detail-") + (language.codePage[0] == '9' ? "jp" : "en");
    OwnerWindow owner;
    ScriptedDetailDialog dialog(owner.window);
    auto& s = dialog.script;
    s.Add([&](HWND window) {
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(TextOf(window), windowtest::kDriverName);
        EXPECT_EQ(TextOf(GetDlgItem(window, IDC_DETAIL_TITLE)), TitleOf(IDR_DETAIL_0));
        EXPECT_EQ(TextOf(GetDlgItem(window, IDC_DETAIL_TEXT)), Text(IDS_DETAIL_PAGE_FIRST));
        PageView view = ViewOf(window);
        EXPECT_EQ(view.counter, "1/3");
        EXPECT_FALSE(view.previous);
        EXPECT_TRUE(view.next);
        EXPECT_FALSE(view.ok);
        EXPECT_EQ(view.defaultButton, dialog.m_hNextButton);
        EXPECT_EQ(view.focus, dialog.m_hNextButton);
        ExpectPicture(dialog, IDB_HELP_FIRST, 2);
        Snapshot(window, name + "-1");
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    });
    s.Add([&](HWND window) {
        PageView view = ViewOf(window);
        EXPECT_EQ(view.counter, "2/3");
        EXPECT_TRUE(view.previous && view.next && !view.ok);
        EXPECT_EQ(view.defaultButton, dialog.m_hNextButton);
        EXPECT_EQ(TextOf(GetDlgItem(window, IDC_DETAIL_TEXT)), Text(IDS_DETAIL_PAGE_FIRST + 1));
        ExpectPicture(dialog, IDB_HELP_FIRST + 2, 2);
        Snapshot(window, name + "-2");
        Click(window, IDC_DETAIL_NEXT);
    });
    s.Add([&](HWND window) {
        PageView view = ViewOf(window);
        EXPECT_EQ(view.counter, "3/3");
        EXPECT_TRUE(view.previous && !view.next && view.ok);
        EXPECT_EQ(view.defaultButton, dialog.m_hOkButton);
        EXPECT_EQ(view.focus, dialog.m_hOkButton);
        ExpectPicture(dialog, IDB_HELP_FIRST + 4, 0); // one picture: no animation
        Snapshot(window, name + "-3");
        SendMessageA(window, WM_COMMAND, IDC_DETAIL_NEXT, 0); // as a disabled button cannot
    });
    s.Add([&](HWND window) {
        EXPECT_EQ(ViewOf(window).counter, "3/3");
        Click(window, IDC_DETAIL_PREVIOUS);
    });
    s.Add([&](HWND window) {
        EXPECT_EQ(ViewOf(window).counter, "2/3");
        SendMessageA(window, WM_COMMAND, IDC_DETAIL_PREVIOUS, 0);
        SendMessageA(window, WM_COMMAND, IDC_DETAIL_PREVIOUS, 0); // before the first page: stays
        EXPECT_EQ(ViewOf(window).counter, "1/3");
        Click(window, IDC_DETAIL_NEXT);
    });
    s.Add([&](HWND window) { Click(window, IDC_DETAIL_NEXT); });
    s.Add([&](HWND window) {
        EXPECT_EQ(ViewOf(window).counter, "3/3");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_DETAIL_0), 0), 1);
    EXPECT_EQ(s.Done(), 7u);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(dialog.m_hTextFont) << "deleted with the dialog window";
}

INSTANTIATE_TEST_SUITE_P(Languages, DetailPaging,
                         ::testing::Values(windowtest::kEnglish, windowtest::kJapanese));

// Every page set of both libraries opens on its first page with its first picture.
TEST_F(DetailDialog, EveryProductPageSetOpensOnItsFirstPicture) {
    for (const windowtest::Language& language : {windowtest::kEnglish, windowtest::kJapanese}) {
        UseLibrary(language.library, language.codePage);
        OwnerWindow owner;
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(std::string(language.name) + " " + std::to_string(IDR_DETAIL_0 + j));
            ScriptedDetailDialog dialog(owner.window);
            HRSRC found = Pages(IDR_DETAIL_0 + j);
            const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
            const int firstPicture = data[6] | data[7] << 8;
            dialog.script.Add([&](HWND window) {
                EXPECT_EQ(TextOf(GetDlgItem(window, IDC_DETAIL_COUNTER)).substr(0, 2), "1/");
                EXPECT_EQ(dialog.m_Picture.m_nPictureId, firstPicture);
                EXPECT_TRUE(IsWindowVisible(dialog.m_Picture.m_hWnd));
                PostMessageA(window, WM_CLOSE, 0, 0);
            });
            EXPECT_EQ(dialog.ShowResource(found, 0), 1);
        }
        SetPrinterProfile(nullptr);
        FreeLibrary(module);
        module = nullptr;
    }
}

// Pages without pictures hide the picture; a page without text hides the text; the text is in the
// face of string 1350 and the other controls keep the dialog's.
TEST_F(DetailDialog, PagesWithoutPicturesOrTextHideThem) {
    UseLibrary(PAGES_RESOURCES);
    ScriptedDetailDialog dialog(nullptr);
    dialog.script.Add([&](HWND window) {
        EXPECT_FALSE(IsWindowVisible(dialog.m_Picture.m_hWnd));
        EXPECT_EQ(dialog.m_Picture.m_nPictureId, 0);
        HWND text = GetDlgItem(window, IDC_DETAIL_TEXT);
        EXPECT_TRUE(IsWindowVisible(text));
        EXPECT_EQ(TextOf(text), "A page that has no pictures.");
        EXPECT_EQ(FaceOf(text), "DejaVu Serif");
        EXPECT_NE(FaceOf(GetDlgItem(window, IDC_DETAIL_COUNTER)), "DejaVu Serif");
        EXPECT_EQ(TextOf(GetDlgItem(window, IDC_DETAIL_TITLE)), "No pictures");
        Click(window, IDC_DETAIL_NEXT);
    });
    dialog.script.Add([&](HWND window) {
        HWND text = GetDlgItem(window, IDC_DETAIL_TEXT);
        EXPECT_FALSE(IsWindowVisible(text));
        EXPECT_FALSE(IsWindowEnabled(text));
        EXPECT_FALSE(IsWindowVisible(dialog.m_Picture.m_hWnd));
        EXPECT_EQ(TextOf(GetDlgItem(window, IDC_DETAIL_COUNTER)), "2/2");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_FIXTURE_NO_PICTURES), 0), 1);
    EXPECT_EQ(dialog.script.Done(), 2u);
}

// Without the title line the title and the driver's name share the caption; the text stays shown.
TEST_F(DetailDialog, WithoutTheTitleLineTheCaptionCarriesTheTitle) {
    UseLibrary(NO_TITLE_RESOURCES);
    ScriptedDetailDialog dialog(nullptr);
    dialog.script.Add([&](HWND window) {
        EXPECT_EQ(TextOf(window), std::string("No pictures : ") + windowtest::kDriverName);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDC_DETAIL_TEXT)));
        PostMessageA(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_FIXTURE_NO_PICTURES), 0), 1);
    EXPECT_EQ(dialog.script.Done(), 1u);
}

// A resource without pages shows its message in the message dialog, captioned with the driver's name,
// and the detail dialog ends unseen when the message is closed.
TEST_F(DetailDialog, AResourceWithoutPagesShowsItsMessage) {
    UseLibrary(PAGES_RESOURCES);
    OwnerWindow owner;
    CDetailDialog dialog(owner.window);
    HWND message = nullptr;
    owner.PostStep([&] {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) {
                if (GetDlgItem(window, IDC_MESSAGE_TEXT) != nullptr && IsWindowVisible(window))
                    *reinterpret_cast<HWND*>(found) = window;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&message));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(TextOf(GetDlgItem(message, IDC_MESSAGE_TEXT)),
                  "The printer's cover is open. Close the cover.");
        EXPECT_EQ(TextOf(message), windowtest::kDriverName);
        EXPECT_EQ(GetParent(message), dialog.m_hWnd);
        EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
        PostMessageA(GetDlgItem(message, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_FIXTURE_MESSAGE), 0), 1);
    EXPECT_NE(message, nullptr);
    EXPECT_FALSE(IsWindow(message));
}

TEST_F(DetailDialog, EndsAtOnceOrShowsNothingWhenThereIsNothingToShow) {
    UseLibrary(PAGES_RESOURCES);
    CDetailDialog dialog(nullptr);
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_FIXTURE_NO_MESSAGE), 0), 1) << "a message that is missing";
    EXPECT_EQ(dialog.ShowResource(nullptr, 0), -1);
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_FIXTURE_SHORT), 0), -1) << "fewer records than pages";
}

// The status window ends the dialog by posting WM_CLOSE from its own handler, and runs the same object
// again for the next request: the new window shows its first page in full.
TEST_F(DetailDialog, ClosedFromOutsideAndRunAgain) {
    UseLibrary(ORB_RESOURCE_EN);
    OwnerWindow owner;
    ScriptedDetailDialog dialog(owner.window);
    HWND first = nullptr;
    owner.PostStep([&] {
        first = dialog.m_hWnd;
        EXPECT_TRUE(IsWindowVisible(first));
        EXPECT_FALSE(IsWindowEnabled(owner.window)) << "the owner waits while the dialog runs";
        PostMessageA(dialog.m_hWnd, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_DETAIL_0 + 3), 0), 1);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindowEnabled(owner.window));

    dialog.script.Add([&](HWND window) {
        EXPECT_EQ(TextOf(GetDlgItem(window, IDC_DETAIL_COUNTER)), "1/3");
        ExpectPicture(dialog, IDB_HELP_FIRST + 11, 0);
        owner.PostStep([&] { PostMessageA(dialog.m_hWnd, WM_CLOSE, 0, 0); });
    });
    EXPECT_EQ(dialog.ShowResource(Pages(IDR_DETAIL_0 + 3), 0), 1);
    EXPECT_EQ(dialog.script.Done(), 1u);
}

} // namespace
