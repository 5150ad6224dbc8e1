// The list view: items and columns, hit testing and rectangles, clicks and keys with their
// notifications, icon positions and the selection drawn.
#include "host/dialog/ListView.h"
#include "host/dialog/Controls.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace host;

// Each test starts with a fresh report-style list view in a popup parent, filled with two columns
// and three rows, and works on it mostly through window messages, as a program would. The parent's
// window procedure puts every WM_NOTIFY into this vector as a pair, so a test can check the order
// of the notifications as well as their content. SetUp empties the vector last, so a test sees
// what it causes itself; a test that looks at several actions clears it again between them.
std::vector<std::pair<UINT, int>> notices; // code, item

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        // Every notification structure begins with an NMHDR, so the code can be read first and
        // then tells which larger structure lParam really points to.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Stays -1 for codes that are not looked into further, such as the focus ones.
        int item = -1;
        if (header->code == LVN_ITEMCHANGED || header->code == NM_CLICK)
            item = reinterpret_cast<NMLISTVIEW*>(lParam)->iItem;
        // For a key the second half of the pair is the virtual key, not an item: Down arrives as
        // (LVN_KEYDOWN, VK_DOWN).
        if (header->code == LVN_KEYDOWN)
            item = reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey;
        notices.emplace_back(header->code, item);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class ListViewControl : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStandardControls();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "ListParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "ListParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        // The list is 280 wide but its columns take 120 + 100 = 220, so the rows end before the
        // client area does.
        list = CreateWindowExA(
            0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER, 0, 0,
            280, 180, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(9)), nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        const char* names[] = {"Toner", "Paper"};
        int widths[] = {120, 100};
        for (int i = 0; i < 2; ++i) {
            // The text member is a plain char* because the same structure also serves for reading
            // texts back; inserting does not write through it, hence the const_cast.
            LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH,      LVCFMT_LEFT, widths[i],
                             const_cast<char*>(names[i]), 0,           i};
            EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i),
                                   reinterpret_cast<LPARAM>(&column)),
                      i);
        }
        const char* items[] = {"Black", "Cyan", "Magenta"};
        for (int i = 0; i < 3; ++i) {
            // The item's own value is 100 plus its index, so a test can tell it from the index:
            // item 2 carries 102.
            LVITEMA item{LVIF_TEXT | LVIF_PARAM, i, 0, 0, 0, const_cast<char*>(items[i]), 0, 0, 100 + i};
            EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
            // Subitem 1 is the second column; the message takes the row from wParam.
            LVITEMA sub{LVIF_TEXT, i, 1, 0, 0, const_cast<char*>("A4"), 0, 0, 0};
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
        }
        // Drops whatever creating and filling the list reported.
        notices.clear();
    }
    void TearDown() override {
        // Destroying the parent destroys the list with it, and the class can be unregistered only
        // once no window of it is left.
        DestroyWindow(parent);
        UnregisterClassA("ListParent", nullptr);
    }
    RECT Rect(int index, int part) {
        // The message reads the wanted part (LVIR_...) from the left member and then overwrites
        // the whole rectangle with its answer.
        RECT r{part, 0, 0, 0};
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    orbtest::TempRoot root;
    HWND parent = nullptr;
    HWND list = nullptr;
};

TEST_F(ListViewControl, ItemsColumnsAndTexts) {
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 100);
    EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, 90));
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 90);
    char text[32] = {};
    LVITEMA get{LVIF_TEXT | LVIF_PARAM, 2, 0, 0, 0, text, sizeof text, 0, 0};
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_STREQ(text, "Magenta");
    EXPECT_EQ(get.lParam, 102);
    // The mask can stay 0, as this message is about text alone; it returns the length copied, 2
    // for "A4".
    LVITEMA sub{0, 0, 1, 0, 0, text, sizeof text, 0, 0};
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&sub)), 2);
    EXPECT_STREQ(text, "A4");
    // String widths are the control font's extents.
    HDC dc = CreateCompatibleDC(nullptr);
    // The list was never sent a WM_SETFONT, so its width is compared with the default GUI font.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, "Magenta", 7, &size);
    DeleteDC(dc);
    EXPECT_EQ(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("Magenta")), size.cx);
    EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    // Two items are left, so index 5 is out of range and the call must fail.
    EXPECT_FALSE(SendMessageA(list, LVM_DELETEITEM, 5, 0));
}

TEST_F(ListViewControl, RowsUnderTheHeaderAndHitTesting) {
    RECT first = Rect(0, LVIR_BOUNDS), second = Rect(1, LVIR_BOUNDS);
    EXPECT_GT(first.top, 0); // the header is above the rows
    EXPECT_EQ(second.top, first.bottom);
    // The bounds span all columns, 120 + 100, and not the client width of 280.
    EXPECT_EQ(first.right, 220);
    // Halfway down the second row, so the point does not depend on the font's row height.
    LVHITTESTINFO hit{{10, (second.top + second.bottom) / 2}, 0, -1, 0};
    EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    // LVHT_ONITEM combines several bits (icon, label, state icon), so one of them is enough.
    EXPECT_NE(hit.flags & LVHT_ONITEM, 0u);
    // Inside the 180 pixel high list but below its three rows.
    LVHITTESTINFO miss{{10, 170}, 0, -1, 0};
    EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&miss)), -1);
    EXPECT_EQ(miss.flags, LVHT_NOWHERE);
}

TEST_F(ListViewControl, ClicksAndKeysNotifyTheParent) {
    RECT row = Rect(1, LVIR_LABEL);
    SendMessageA(list, WM_LBUTTONDOWN, 1,
                 MAKELONG(static_cast<WORD>(row.left + 5), static_cast<WORD>(row.top + 3)));
    // The focus comes first, then the item's new state, then the click.
    ASSERT_GE(notices.size(), 3u);
    EXPECT_EQ(notices[0].first, NM_SETFOCUS);
    EXPECT_EQ(notices[1], (std::pair<UINT, int>{LVN_ITEMCHANGED, 1}));
    // Taken from the back, since further state changes may come between the first one and the
    // click.
    EXPECT_EQ(notices.back(), (std::pair<UINT, int>{NM_CLICK, 1}));
    // Starting at -1 searches from the first item on.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    notices.clear();
    SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_FALSE(notices.empty());
    // The key is reported before the selection change it causes.
    EXPECT_EQ(notices[0], (std::pair<UINT, int>{LVN_KEYDOWN, static_cast<int>(VK_DOWN)}));
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    // With LVS_SINGLESEL the old row must lose its selection when the next one gains it.
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);
    // The selected row is drawn highlighted while the list has the focus.
    ASSERT_TRUE(SnapshotWindowToPng(parent, root.path() + "/list.png"));
    // The pixel read below lies near the label's right edge and just under its top, away from the
    // letters.
    RECT label = Rect(2, LVIR_LABEL);
    HDC dc = GetDC(list);
    EXPECT_EQ(GetPixel(dc, label.right - 3, label.top + 1), GetSysColor(COLOR_HIGHLIGHT));
    ReleaseDC(list, dc);
    notices.clear();
    SetFocus(parent);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().first, NM_KILLFOCUS);
}

TEST_F(ListViewControl, IconViewKeepsItemPositions) {
    // LVS_ICON is 0, so it is clearing the type bits that leaves report view; the OR only names
    // the new type.
    SetWindowLongA(list, GWL_STYLE,
                   static_cast<LONG>((GetWindowLongA(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_ICON));
    // The list needs no pictures in it: its 32 by 32 size alone gives the icon rectangle its
    // width.
    HIMAGELIST images = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 1);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    EXPECT_TRUE(SendMessageA(list, LVM_SETITEMPOSITION, 1, MAKELONG(150, 60)));
    POINT p{};
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&p)));
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 60);
    RECT icon = Rect(1, LVIR_ICON);
    EXPECT_EQ(icon.right - icon.left, 32);
    LVHITTESTINFO hit{{icon.left + 5, icon.top + 5}, 0, -1, 0};
    EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, LVHT_ONITEMICON);
    // Detached before it is destroyed, because the list lives until TearDown and would otherwise
    // hold a dead handle.
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
    ImageList_Destroy(images);
}

} // namespace
