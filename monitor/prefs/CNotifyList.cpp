// The preferences' event list: a row per notification kind, its state as picture and label.
#include "monitor/prefs/CNotifyList.h"

#include "host/base/module/Resource.h"
#include "host/dialog/ListView.h"
#include "host/gdi/ResourceImages.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include "monitor/toolkit/GdiHandles.h"

#include <algorithm>

namespace {

constexpr host::WORD kStatePictures = 400;
// Pixels of this colour in the strip become transparent. A COLORREF is laid out as 0x00bbggrr, so
// this is a dark blue, not a dark red.
constexpr host::COLORREF kStateMask = 0x800000;
constexpr int kStatePictureSize = 16;
constexpr host::UINT kKindCaption = 1120;
constexpr host::UINT kSettingCaption = 1121;

// The two consumables warnings may be notified at most once a day.
bool HasDailyState(int notifyType) {
    return notifyType == 7 || notifyType == 9;
}

// The buffer starts zeroed, so a missing string gives an empty text; one longer than 259
// characters is cut.
std::string LoadText(host::HMODULE module, host::UINT id) {
    char text[260] = {};
    host::LoadStringA(module, id, text, sizeof text);
    return text;
}

bool IsKnownState(int state) {
    return state >= 0 && state <= 2;
}

} // namespace

// Types 7 and 9 go round 0, 1, 2 and back to 0. The others switch between 0 and 1, and a stray 2
// there goes to 0.
int NextNotifyState(int notifyType, int state) {
    if (HasDailyState(notifyType))
        return (state + 1) % 3;
    return state == 0 ? 1 : 0;
}

CNotifyList::~CNotifyList() {
    Destroy();
}

void CNotifyList::Destroy() {
    if (m_hImages == nullptr)
        return;
    // A list view without LVS_SHAREIMAGELISTS destroys its picture list along with itself, so the
    // list is taken away while the window still exists. By the time the destructor runs the window
    // may be gone, hence the IsWindow test.
    if (host::IsWindow(m_hWnd))
        host::SendMessageA(m_hWnd, host::LVM_SETIMAGELIST, host::LVSIL_SMALL, 0);
    host::ImageList_Destroy(m_hImages);
    // Makes a second call do nothing, which matters because the owner calls Destroy and the
    // destructor calls it again.
    m_hImages = nullptr;
}

void CNotifyList::Prepare(host::HMODULE resources, const std::string (&labels)[3]) {
    for (int i = 0; i < 3; ++i)
        m_labels[i] = labels[i];
    m_kindCaption = LoadText(resources, kKindCaption);
    m_settingCaption = LoadText(resources, kSettingCaption);
    const host::LONG_PTR style = host::GetWindowLongPtrA(m_hWnd, host::GWL_STYLE);
    // The view type is a field of several bits, so it is cleared as a whole before LVS_REPORT is
    // set; or-ing alone could mix two types.
    host::SetWindowLongPtrA(m_hWnd, host::GWL_STYLE,
                            (style & ~static_cast<host::LONG_PTR>(host::LVS_TYPEMASK)) | host::LVS_REPORT |
                                host::LVS_SINGLESEL | host::LVS_NOSORTHEADER);
    // Releases the pictures of an earlier Prepare, whose handle would otherwise be overwritten.
    Destroy();
    m_hImages = host::ImageList_Create(kStatePictureSize, kStatePictureSize,
                                       host::ILC_COLOR24 | host::ILC_MASK, 3, 0);
    UniqueBitmap strip(static_cast<host::HBITMAP>(host::LoadImageA(
        resources, host::MAKEINTRESOURCEA(kStatePictures), host::IMAGE_BITMAP_TYPE, 0, 0, 0)));
    // The number of pictures follows from the strip's width: 48 pixels give pictures 0, 1 and 2,
    // in the order of the states. The image list copies the pixels, so the bitmap may be released
    // at the end of this method.
    if (m_hImages != nullptr && strip)
        host::ImageList_AddMasked(m_hImages, strip.get(), kStateMask);
    host::SendMessageA(m_hWnd, host::LVM_SETIMAGELIST, host::LVSIL_SMALL,
                       reinterpret_cast<host::LPARAM>(m_hImages));
    host::RECT client{};
    host::GetClientRect(m_hWnd, &client);
    const std::string* captions[] = {&m_kindCaption, &m_settingCaption};
    for (int i = 0; i < 2; ++i) {
        host::LVCOLUMNA column{};
        column.mask = host::LVCF_FMT | host::LVCF_WIDTH | host::LVCF_TEXT;
        column.fmt = host::LVCFMT_LEFT;
        column.cx = (client.right - client.left) / 3;
        column.pszText = const_cast<char*>(captions[i]->c_str());
        host::SendMessageA(m_hWnd, host::LVM_INSERTCOLUMNA, i, reinterpret_cast<host::LPARAM>(&column));
    }
}

// Inserting at index RowCount appends. Insertion can fill the first column only, so SetState adds
// the label in the second. If the insertion fails, the negative index is returned and no label is
// set.
int CNotifyList::AddRow(const char* text, int state, int notifyType) {
    host::LVITEMA item{};
    item.mask = host::LVIF_TEXT | host::LVIF_IMAGE | host::LVIF_PARAM;
    item.iItem = RowCount();
    item.pszText = const_cast<char*>(text);
    item.iImage = IsKnownState(state) ? state : 0;
    item.lParam = notifyType;
    const int row = static_cast<int>(
        host::SendMessageA(m_hWnd, host::LVM_INSERTITEMA, 0, reinterpret_cast<host::LPARAM>(&item)));
    if (row >= 0)
        SetState(row, item.iImage);
    return row;
}

int CNotifyList::RowCount() const {
    return static_cast<int>(host::SendMessageA(m_hWnd, host::LVM_GETITEMCOUNT, 0, 0));
}

// The picture index is the state. The item is zeroed first, so a row that does not exist reads as
// state 0; TypeOf behaves the same way with type 0.
int CNotifyList::StateOf(int row) const {
    host::LVITEMA item{};
    item.mask = host::LVIF_IMAGE;
    item.iItem = row;
    host::SendMessageA(m_hWnd, host::LVM_GETITEMA, 0, reinterpret_cast<host::LPARAM>(&item));
    return item.iImage;
}

int CNotifyList::TypeOf(int row) const {
    host::LVITEMA item{};
    item.mask = host::LVIF_PARAM;
    item.iItem = row;
    host::SendMessageA(m_hWnd, host::LVM_GETITEMA, 0, reinterpret_cast<host::LPARAM>(&item));
    return static_cast<int>(item.lParam);
}

void CNotifyList::SetState(int row, int state) {
    // The state is used below as an index into the three labels, so a value outside 0 to 2 is
    // turned into 0 first.
    if (!IsKnownState(state))
        state = 0;
    host::LVITEMA item{};
    item.mask = host::LVIF_IMAGE;
    item.iItem = row;
    item.iImage = state;
    host::SendMessageA(m_hWnd, host::LVM_SETITEMA, 0, reinterpret_cast<host::LPARAM>(&item));
    host::LVITEMA label{};
    label.iSubItem = 1;
    label.pszText = const_cast<char*>(m_labels[state].c_str());
    host::SendMessageA(m_hWnd, host::LVM_SETITEMTEXTA, row, reinterpret_cast<host::LPARAM>(&label));
}

void CNotifyList::CycleState(int row) {
    SetState(row, NextNotifyState(TypeOf(row), StateOf(row)));
}

void CNotifyList::CycleSelected() {
    // LVM_GETNEXTITEM searches after the given row, so -1 starts at the top, and passing the row
    // just handled moves on without meeting it again. Changing the state does not change the
    // selection the search relies on.
    for (int row = -1;;) {
        row = static_cast<int>(host::SendMessageA(m_hWnd, host::LVM_GETNEXTITEM,
                                                  static_cast<host::WPARAM>(row), host::LVNI_SELECTED));
        if (row < 0)
            return;
        CycleState(row);
    }
}

void CNotifyList::CycleAt(host::POINT point) {
    host::LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = static_cast<int>(
        host::SendMessageA(m_hWnd, host::LVM_HITTEST, 0, reinterpret_cast<host::LPARAM>(&hit)));
    // The hit test gives -1 where there is no row. The flags are needed as well, since a point can
    // belong to a row and still lie beside its picture and text.
    if (row >= 0 && (hit.flags & (host::LVHT_ONITEMICON | host::LVHT_ONITEMLABEL)) != 0)
        CycleState(row);
}

// Measured by the control in its own font. The result has no margin, which is why SizeColumns adds
// the gap.
int CNotifyList::TextWidth(const char* text) const {
    return static_cast<int>(
        host::SendMessageA(m_hWnd, host::LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<host::LPARAM>(text)));
}

void CNotifyList::SizeColumns() {
    host::RECT client{};
    host::GetClientRect(m_hWnd, &client);
    const int clientWidth = client.right - client.left;
    const int gap = TextWidth("HH");
    const int settingWidth = std::max({TextWidth(m_labels[0].c_str()), TextWidth(m_labels[1].c_str()),
                                       TextWidth(m_settingCaption.c_str())}) +
                             gap;
    int kindWidth = TextWidth(m_kindCaption.c_str());
    for (int row = 0; row < RowCount(); ++row) {
        char text[260] = {};
        host::LVITEMA item{};
        item.pszText = text;
        item.cchTextMax = sizeof text;
        host::SendMessageA(m_hWnd, host::LVM_GETITEMTEXTA, row, reinterpret_cast<host::LPARAM>(&item));
        // Row texts stand to the right of a picture, so its width is added; the caption has none.
        kindWidth = std::max(kindWidth, TextWidth(text) + kStatePictureSize);
    }
    int first = 0;
    // With a client width of 300, a kind width of 150, a gap of 20 and a setting width of 80, 50
    // pixels are spare: the first column gets 150 + 20 + 25 = 195 and the second 105. With a
    // client width of 200 the texts do not fit, so the second column keeps its 80 and the first is
    // cut to 120.
    if (clientWidth < kindWidth + gap + settingWidth)
        first = clientWidth - settingWidth;
    else
        first = kindWidth + gap + (clientWidth - kindWidth - gap - settingWidth) / 2;
    host::SendMessageA(m_hWnd, host::LVM_SETCOLUMNWIDTH, 0, first);
    host::SendMessageA(m_hWnd, host::LVM_SETCOLUMNWIDTH, 1, clientWidth - first);
}
