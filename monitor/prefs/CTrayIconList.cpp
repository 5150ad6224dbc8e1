// The tray icon chooser: icons 700 to 702 spread evenly, the chosen one framed, greyed when off.
#include "monitor/prefs/CTrayIconList.h"

#include "monitor/toolkit/ControlSubclass.h"
#include "monitor/toolkit/GdiHandles.h"

#include "host/dialog/ListView.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

namespace {

constexpr host::WORD kFirstIcon = 700;
constexpr int kIconSize = 32;
// Up to this many icons fit the control without scroll bars.
constexpr int kSpreadLimit = 4;

// Averages each channel by itself, so nothing carries from one colour into the next. Channels of
// 240 and 255 give 247, as the half is dropped.
host::COLORREF Average(host::COLORREF a, host::COLORREF b) {
    return host::RGB((host::GetRValue(a) + host::GetRValue(b)) / 2,
                     (host::GetGValue(a) + host::GetGValue(b)) / 2,
                     (host::GetBValue(a) + host::GetBValue(b)) / 2);
}

// Moves all four sides outwards, so the width and height grow by twice the amount: a square of 34
// grown by 4 is 42 wide.
host::RECT Grown(const host::RECT& r, int by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

} // namespace

// m_hWnd is null once the window has gone through WM_NCDESTROY, so the procedure is put back only
// on a control that still exists.
CTrayIconList::~CTrayIconList() {
    if (m_hWnd != nullptr)
        UnsubclassControl(m_hWnd, Proc, m_previous);
    Destroy();
}

// May be called repeatedly: without an image list it does nothing, which lets both Prepare and the
// destructor call it freely.
void CTrayIconList::Destroy() {
    if (m_hImages == nullptr)
        return;
    // The list must let go of the images before they are destroyed, or it would draw from a dead
    // handle. The window may already be gone by then, hence the check.
    if (host::IsWindow(m_hWnd))
        host::SendMessageA(m_hWnd, host::LVM_SETIMAGELIST, host::LVSIL_NORMAL, 0);
    host::ImageList_Destroy(m_hImages);
    m_hImages = nullptr;
}

// The static Proc gets back to this object through the window, so the object must stay at its
// address while the control is subclassed.
void CTrayIconList::Subclass(host::HWND list) {
    m_hWnd = list;
    m_previous = SubclassControl(list, this, Proc, m_previous);
}

void CTrayIconList::Prepare(host::HMODULE resources) {
    const host::LONG_PTR style = host::GetWindowLongPtrA(m_hWnd, host::GWL_STYLE);
    // LVS_ICON is zero, so it is the clearing of the type bits that switches the control to icon
    // view.
    host::SetWindowLongPtrA(m_hWnd, host::GWL_STYLE,
                            (style & ~static_cast<host::LONG_PTR>(host::LVS_TYPEMASK)) | host::LVS_ICON |
                                host::LVS_SINGLESEL);
    // A second Prepare would otherwise leak the first image list.
    Destroy();
    m_hImages =
        host::ImageList_Create(kIconSize, kIconSize, host::ILC_COLOR32 | host::ILC_MASK, kIconCount, 0);
    for (int i = 0; i < kIconCount; ++i) {
        // The image list keeps its own copy of the picture, so the loaded icon can be freed at the
        // end of each round. An icon that fails to load is left out, and Fill then makes one item
        // fewer.
        UniqueIcon icon(static_cast<host::HICON>(
            host::LoadImageA(resources, host::MAKEINTRESOURCEA(static_cast<host::WORD>(kFirstIcon + i)),
                             host::IMAGE_ICON_TYPE, kIconSize, kIconSize, 0)));
        if (m_hImages != nullptr && icon)
            host::ImageList_AddIcon(m_hImages, icon.get());
    }
    host::SendMessageA(m_hWnd, host::LVM_SETIMAGELIST, host::LVSIL_NORMAL,
                       reinterpret_cast<host::LPARAM>(m_hImages));
}

void CTrayIconList::SetState(int enabled, int selected) {
    m_bEnabled = enabled != 0 ? 1 : 0;
    // A stored choice the chooser does not have falls back to the first icon.
    m_nSelected = selected >= 0 && selected < kIconCount ? selected : 0;
}

// Rebuilds the items from the stored state, so it must be called again after SetState for a change
// to show. Old items go first, which keeps repeated calls from adding duplicates.
void CTrayIconList::Fill() {
    host::SendMessageA(m_hWnd, host::LVM_DELETEALLITEMS, 0, 0);
    const host::COLORREF window = host::GetSysColor(host::COLOR_WINDOW);
    if (!m_bEnabled) {
        // The greyed background lies halfway between the button face and the window colour.
        host::SendMessageA(
            m_hWnd, host::LVM_SETBKCOLOR, 0,
            static_cast<host::LPARAM>(Average(host::GetSysColor(host::COLOR_BTNFACE), window)));
        host::InvalidateRect(m_hWnd, nullptr, 1);
        return;
    }
    host::SendMessageA(m_hWnd, host::LVM_SETBKCOLOR, 0, static_cast<host::LPARAM>(window));
    const int count = m_hImages != nullptr ? host::ImageList_GetImageCount(m_hImages) : 0;
    host::RECT client{};
    host::GetClientRect(m_hWnd, &client);
    // Divides the free width into equal gaps before, between and after the icons. With a client
    // width of 200 and three icons, (200 - 96) / 4 gives 26, and the icons start at 26, 84 and
    // 142. The added 1 also keeps the division valid when there are no images.
    const int gap = (client.right - count * kIconSize) / (count + 1);
    for (int i = 0; i < count; ++i) {
        host::LVITEMA item{};
        item.mask = host::LVIF_IMAGE | host::LVIF_STATE | host::LVIF_TEXT;
        item.iItem = i;
        item.iImage = i;
        item.pszText = const_cast<char*>("");
        item.state = i == m_nSelected ? host::LVIS_SELECTED | host::LVIS_FOCUSED : 0;
        item.stateMask = host::LVIS_SELECTED | host::LVIS_FOCUSED;
        host::SendMessageA(m_hWnd, host::LVM_INSERTITEMA, 0, reinterpret_cast<host::LPARAM>(&item));
        if (count < kSpreadLimit)
            host::SendMessageA(m_hWnd, host::LVM_SETITEMPOSITION, i,
                               host::MAKELONG(static_cast<host::WORD>(gap + i * (gap + kIconSize)),
                                              static_cast<host::WORD>((client.bottom - kIconSize) / 2)));
    }
    host::InvalidateRect(m_hWnd, nullptr, 1);
}

// Only stores the flag and asks for a repaint; the colour of the inner frame changes when the
// resulting WM_PAINT reaches PaintFrames.
void CTrayIconList::SetFocusFrame(bool focused) {
    m_bFocused = focused;
    host::InvalidateRect(m_hWnd, nullptr, 1);
}

// Each icon stands in a square one pixel larger than itself, framed three pixels deep by the inner
// colour and two more by the outer one: the chosen icon shows the highlight outside, and inside too
// while the chooser has the focus.
void CTrayIconList::PaintFrames() {
    const int count = static_cast<int>(host::SendMessageA(m_hWnd, host::LVM_GETITEMCOUNT, 0, 0));
    // The list's own painting has already validated the update region, so a plain window DC is
    // used here; BeginPaint would clip the frames away.
    host::HDC dc = host::GetDC(m_hWnd);
    if (dc == nullptr)
        return;
    const host::HBRUSH window = host::GetSysColorBrush(host::COLOR_WINDOW);
    const host::HBRUSH highlight = host::GetSysColorBrush(host::COLOR_HIGHLIGHT);
    for (int i = 0; i < count; ++i) {
        host::RECT icon{};
        // On input, left tells LVM_GETITEMRECT which rectangle is wanted; the answer then
        // overwrites it.
        icon.left = host::LVIR_ICON;
        if (host::SendMessageA(m_hWnd, host::LVM_GETITEMRECT, i, reinterpret_cast<host::LPARAM>(&icon)) == 0)
            continue;
        const int cx = (icon.left + icon.right) / 2, cy = (icon.top + icon.bottom) / 2;
        // For a centre at x = 42 the square runs from 25 to 59, 34 pixels wide, and the icon
        // starts at 26. The five frames grow from there to 21 and 63.
        const host::RECT square{cx - (kIconSize / 2 + 1), cy - (kIconSize / 2 + 1), cx + kIconSize / 2 + 1,
                                cy + kIconSize / 2 + 1};
        const bool selected = i == m_nSelected;
        if (selected) {
            // Wipes one pixel beyond the outermost frame, so what the list drew for its own
            // selection does not show around the icon. The picture is wiped too and has to be
            // drawn again below.
            const host::RECT below = Grown(square, 5);
            host::FillRect(dc, &below, window);
        }
        host::HICON picture = host::ImageList_GetIcon(m_hImages, i, 0);
        if (picture != nullptr) {
            host::DrawIconEx(dc, square.left + 1, square.top + 1, picture, kIconSize, kIconSize, 0, nullptr,
                             host::DI_NORMAL);
            // ImageList_GetIcon makes a new icon at each call, which the caller owns; without this
            // every repaint would leak one per item.
            host::DestroyIcon(picture);
        }
        // An icon that is not chosen gets all five frames in the window colour, which erases the
        // highlight left from an earlier choice.
        const host::HBRUSH inner = selected && m_bFocused ? highlight : window;
        const host::HBRUSH outer = selected ? highlight : window;
        for (int by = 0; by < 5; ++by) {
            const host::RECT frame = Grown(square, by);
            host::FrameRect(dc, &frame, by < 3 ? inner : outer);
        }
    }
    host::ReleaseDC(m_hWnd, dc);
}

host::LRESULT CTrayIconList::Proc(host::HWND hwnd, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) {
    CTrayIconList* self = SubclassObject<CTrayIconList>(hwnd);
    if (self == nullptr)
        return host::DefWindowProcA(hwnd, msg, wParam, lParam);
    const host::WNDPROC previous = self->m_previous;
    // The last message the window gets. The previous procedure is held in a local and still
    // receives it, and clearing m_hWnd keeps the destructor and Destroy off the dead window.
    if (msg == host::WM_NCDESTROY) {
        UnsubclassControl(hwnd, Proc, previous);
        self->m_hWnd = nullptr;
        return CallPrevious(previous, hwnd, msg, wParam, lParam);
    }
    if (msg != host::WM_PAINT || !self->m_bEnabled)
        return CallPrevious(previous, hwnd, msg, wParam, lParam);
    // The list paints its items first here, so that the frames stay on top of its background.
    const host::LRESULT result = CallPrevious(previous, hwnd, msg, wParam, lParam);
    self->PaintFrames();
    return result;
}
