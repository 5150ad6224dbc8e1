// host_dialog_demo: shows the demo dialog and reports what it gets, for the tests that drive it from
// outside and for the README's pictures.
//
//   host_dialog_demo [--japanese] [--messagebox] [--menu] [--topmost] [--grey] [--about] [--icon]
//                    [--accelerators] [--snapshot FILE]
//
// Prints the dialog's handle, then one line "command ID CODE" for every WM_COMMAND and "selected ID ITEM"
// whenever a list view item becomes selected; ends when the dialog is closed. With --snapshot it writes the
// dialog to FILE and ends at once. --japanese shows the texts in Japanese (the system code page must be 932);
// --messagebox asks an OK/Cancel question once the dialog shows and prints "messagebox ANSWER"; --menu
// tracks the dialog's system menu below its caption once it shows (a command chosen reaches the dialog as
// WM_SYSCOMMAND) and prints "menu" when the menu is gone; --topmost makes the dialog a topmost window.
// --grey disables the Help button; --about adds "&About..." to the system menu and prints "about" when
// it is chosen; --icon gives the dialog the demo icon (WM_SETICON); --accelerators runs the loop through
// the demo accelerator table (Ctrl+Shift+S: "command 40003 1").
#include "DemoContent.h"
#include "DemoDialog.h"
#include "host/base/module/Module.h"
#include "host/dialog/Accelerators.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/Menus.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace host;

namespace {

bool ended = false;
bool reporting = false; // from the handle line on

constexpr WPARAM IDM_ABOUT = 0x0110;

INT_PTR DemoProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == IDM_ABOUT) {
        std::printf("about\n");
        std::fflush(stdout);
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        std::printf("command %u %u\n", LOWORD(wParam), HIWORD(wParam));
        std::fflush(stdout);
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            DestroyWindow(dialog);
            ended = true;
        }
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
        if (reporting && change->hdr.code == LVN_ITEMCHANGED && (change->uNewState & LVIS_SELECTED) &&
            !(change->uOldState & LVIS_SELECTED)) {
            std::printf("selected %u %d\n", static_cast<unsigned>(change->hdr.idFrom), change->iItem);
            std::fflush(stdout);
        }
        return TRUE;
    }
    if (msg == WM_INITDIALOG) {
        CheckRadioButton(dialog, IDC_COLOUR, IDC_MONO, IDC_COLOUR);
        CheckDlgButton(dialog, IDC_KEEP, BST_CHECKED);
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        // The owner-drawn button: a highlight face with its caption, sunken while pressed.
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        RECT r = item->rcItem;
        FillRect(item->hDC, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawEdge(item->hDC, &r, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
        char text[64] = {};
        GetWindowTextA(item->hwndItem, text, sizeof text);
        DrawTextA(item->hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return TRUE;
    }
    return FALSE;
}

// Texts in code page 932.
void ShowJapanese(HWND dialog) {
    SetWindowTextA(dialog, "\x83\x76\x83\x8a\x83\x93\x83\x5e\x82\xcc\x8f\xf3\x91\xd4"); // プリンタの状態
    SetDlgItemTextA(dialog, IDC_TITLE,
                    "\x88\xf3\x8d\xfc\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81\x42" // 印刷できます。
                    "\x97\x70\x8e\x86\x82\xc6\x83\x67\x83\x69\x81\x5b\x82\xcd\x8f\x5c\x95\xaa\x82\xc5\x82\xb7"
                    "\x81\x42"); // 用紙とトナーは十分です。
    SetDlgItemTextA(dialog, IDC_GROUP, "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93"); // オプション
    SetDlgItemTextA(dialog, IDC_KEEP,
                    "\x8a\xc4\x8e\x8b\x82\xf0\x91\xb1\x82\xaf\x82\xe9(&K)"); // 監視を続ける(&K)
    SetDlgItemTextA(dialog, IDC_SOUND, "\x89\xb9\x82\xf0\x96\xc2\x82\xe7\x82\xb7(&S)"); // 音を鳴らす(&S)
    SetDlgItemTextA(dialog, IDC_COLOUR, "\x83\x4a\x83\x89\x81\x5b(&C)");                // カラー(&C)
    SetDlgItemTextA(dialog, IDC_MONO, "\x83\x82\x83\x6d\x83\x4e\x83\x8d(&M)");          // モノクロ(&M)
    SetDlgItemTextA(dialog, IDC_RIGHT, "\x89\x45\x91\xb5\x82\xa6");                     // 右揃え
    SetDlgItemTextA(dialog, IDC_HELPBTN, "\x83\x77\x83\x8b\x83\x76(&H)");               // ヘルプ(&H)
    SetDlgItemTextA(dialog, IDCANCEL, "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b");      // キャンセル
}

} // namespace

int main(int argc, char** argv) {
    bool japanese = false;
    bool messageBox = false;
    bool menu = false;
    bool topmost = false;
    bool grey = false, about = false, icon = false, accelerators = false;
    std::string snapshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--japanese") == 0)
            japanese = true;
        else if (std::strcmp(argv[i], "--messagebox") == 0)
            messageBox = true;
        else if (std::strcmp(argv[i], "--menu") == 0)
            menu = true;
        else if (std::strcmp(argv[i], "--topmost") == 0)
            topmost = true;
        else if (std::strcmp(argv[i], "--grey") == 0)
            grey = true;
        else if (std::strcmp(argv[i], "--about") == 0)
            about = true;
        else if (std::strcmp(argv[i], "--icon") == 0)
            icon = true;
        else if (std::strcmp(argv[i], "--accelerators") == 0)
            accelerators = true;
        else if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc)
            snapshot = argv[++i];
        else {
            std::fprintf(stderr, "host_dialog_demo: unknown argument '%s'\n", argv[i]);
            return 1;
        }
    }
    HMODULE module = LoadLibraryExA(DEMO_RESOURCES, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HWND dialog =
        module ? CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_DEMO), nullptr, DemoProc, 0) : nullptr;
    if (dialog == nullptr) {
        std::fprintf(stderr, "host_dialog_demo: the demo dialog could not be made\n");
        return 1;
    }
    HIMAGELIST images =
        demo::FillDemoContent(dialog, module, japanese ? demo::JapaneseContent() : demo::EnglishContent());
    if (japanese)
        ShowJapanese(dialog);
    if (topmost)
        SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (grey)
        EnableWindow(GetDlgItem(dialog, IDC_HELPBTN), FALSE);
    if (about) {
        HMENU system = GetSystemMenu(dialog, FALSE);
        AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(system, MF_STRING, IDM_ABOUT, "&About...");
    }
    if (icon) {
        HICON demoIcon = LoadIconA(module, MAKEINTRESOURCEA(IDI_DEMO));
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(demoIcon));
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(demoIcon));
    }
    HACCEL table = accelerators ? LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDA_DEMO)) : nullptr;
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetForegroundWindow(dialog);
    if (!snapshot.empty())
        return SnapshotWindowToPng(dialog, snapshot) ? 0 : 1;
    std::printf("%u\n", HwndValue(dialog));
    std::fflush(stdout);
    reporting = true;
    if (messageBox) {
        int answer = MessageBoxA(dialog, "The toner is low. Order a new cartridge?", "Printer status",
                                 MB_OKCANCEL | MB_ICONEXCLAMATION);
        std::printf("messagebox %d\n", answer);
        std::fflush(stdout);
    }
    if (menu) {
        RECT frame{};
        GetWindowRect(dialog, &frame);
        TrackPopupMenu(GetSystemMenu(dialog, FALSE), TPM_LEFTALIGN, frame.left + 4, frame.top + 24, 0, dialog,
                       nullptr);
        std::printf("menu\n");
        std::fflush(stdout);
    }
    MSG msg;
    while (!ended && GetMessageA(&msg, nullptr, 0, 0)) {
        if (table != nullptr && TranslateAcceleratorA(dialog, table, &msg))
            continue;
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    ImageList_Destroy(images);
    FreeLibrary(module);
    return 0;
}
