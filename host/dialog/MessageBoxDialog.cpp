// The message box MessageBoxA shows on a display: its text, icon and buttons in a dialog of its own.
#include "host/dialog/MessageBoxDialog.h"

#include "host/base/CodePage.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/DialogState.h"
#include "host/dialog/DialogTemplate.h"
#include "host/display/Display.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/Text.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

// Measures the message in the dialog font, lays out text, icon and buttons in dialog units, and
// writes them into an in-memory dialog template. That template runs as a modal dialog whose
// procedure ends it with the id of the clicked button, which becomes the answer. The icon's
// resource name travels as the dialog's init parameter, because the template holds only an empty
// icon control.
constexpr int TextId = 0xFFFF;
constexpr int IconId = 20;

// Writes a DLGTEMPLATE with its items, as a resource compiler would.
class TemplateWriter {
public:
    void Word(WORD w) {
        bytes_.push_back(static_cast<BYTE>(w));
        bytes_.push_back(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d) {
        Word(static_cast<WORD>(d));
        Word(static_cast<WORD>(d >> 16));
    }
    // Writes UTF-16 with a terminating zero. The conversion gets an explicit length, so it adds no
    // terminator itself; an empty string becomes the single zero word.
    void Text(const std::string& acp) {
        int chars = MultiByteToWideChar(CP_ACP, 0, acp.data(), static_cast<int>(acp.size()), nullptr, 0);
        std::u16string wide(static_cast<std::size_t>(chars), u'\0');
        MultiByteToWideChar(CP_ACP, 0, acp.data(), static_cast<int>(acp.size()), wide.data(), chars);
        for (char16_t c : wide)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    // Item headers must start on a 4-byte boundary counted from the template's start: 50 bytes
    // written become 52.
    void Align() {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
    }
    void Item(DWORD style, int x, int y, int cx, int cy, int id, WORD classOrdinal,
              const std::string& title) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (int v : {x, y, cx, cy})
            Word(static_cast<WORD>(v));
        Word(static_cast<WORD>(id));
        // 0xFFFF says that a class ordinal follows instead of a class name: 0x80 is a button, 0x82
        // a static.
        Word(0xFFFF);
        Word(classOrdinal);
        Text(title);
        // No creation data follows the title.
        Word(0);
    }
    const std::vector<BYTE>& bytes() const { return bytes_; }

private:
    std::vector<BYTE> bytes_;
};

LPCSTR IconOf(UINT type) {
    // The icon bits form one number, not separate flags: 0x30 (exclamation) contains both 0x10
    // (hand) and 0x20 (question), so the whole field is compared.
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

INT_PTR BoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        if (lParam != 0)
            SendDlgItemMessageA(
                dialog, IconId, STM_SETICON,
                reinterpret_cast<WPARAM>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(lParam))), 0);
        SetForegroundWindow(dialog);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!SelectDisplayPresenter())
        return -1;
    std::string message = text ? text : "";
    LPCSTR icon = IconOf(type);
    // The text's size in the dialog font, in dialog units.
    LOGFONTA log{};
    log.lfHeight = -11;
    std::strncpy(log.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&log);
    SIZE units = DialogBaseUnitsOf(font);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT measured{0, 0, 320, 0};
    DrawTextA(dc, message.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The font must leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    // A base unit is 4 dialog units across and 8 down. With base units of 6x13, text of 120x13
    // pixels gives 80 + 2 = 82 wide and 8 + 1 = 9 high.
    int textWidth = MulDiv(measured.right, 4, units.cx) + 2;
    int textHeight = std::max(MulDiv(measured.bottom, 8, units.cy) + 1, 8);
    int textLeft = icon ? 41 : 10;
    // Short text is centred against the 20-unit icon: height 9 gives 10 + 5 = 15. Taller text
    // stays at 10.
    int textTop = icon ? std::max(10, 10 + (20 - textHeight) / 2) : 10;

    struct Button {
        int id;
        const char* title;
    };
    std::vector<Button> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
        break;
    default:
        buttons = {{IDOK, "OK"}};
        break;
    }
    // Two buttons take 2 * 50 + 6 = 106 units.
    int buttonsWidth = static_cast<int>(buttons.size()) * 50 + (static_cast<int>(buttons.size()) - 1) * 6;
    int width = std::max(textLeft + textWidth + 10, buttonsWidth + 20);
    int buttonsTop = std::max(textTop + textHeight, icon ? 30 : 0) + 10;
    int height = buttonsTop + 14 + 7;

    TemplateWriter t;
    DWORD exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
    t.Dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    t.Dword(exStyle);
    // Must equal the number of Item calls below: icon, text and two buttons make 4.
    t.Word(static_cast<WORD>((icon ? 1 : 0) + 1 + buttons.size()));
    for (int v : {0, 0, width, height})
        t.Word(static_cast<WORD>(v));
    t.Word(0); // no menu
    t.Word(0); // the dialog class
    t.Text(caption ? caption : "Error");
    // DS_SETFONT requires the point size and face name right here, after the title. They need to
    // match the font measured above, or the text may not fit its control.
    t.Word(8);
    t.Text("MS Shell Dlg");
    if (icon)
        t.Item(SS_ICON, 10, 10, 21, 20, IconId, 0x82, "");
    // SS_NOPREFIX matches DT_NOPREFIX in the measurement, so an ampersand is shown as itself.
    t.Item(SS_LEFT | SS_NOPREFIX, textLeft, textTop, textWidth, textHeight, TextId, 0x82, message);
    int x = (width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON) | WS_TABSTOP;
        t.Item(style, x, buttonsTop, 50, 14, buttons[i].id, 0x80, buttons[i].title);
        x += 56;
    }
    INT_PTR answer =
        DialogBoxIndirectParamA(nullptr, t.bytes().data(), owner, BoxProc, reinterpret_cast<LPARAM>(icon));
    // Button ids are positive; zero or a negative result means the dialog failed to run.
    return answer > 0 ? static_cast<int>(answer) : -1;
}

} // namespace host
