// Dialogs: windows built from dialog templates, with the dialog procedure protocol, modal loops and the
// keyboard rules of dialogs.
//
// Sizes in templates are dialog units: a quarter of the dialog font's average character width across and
// an eighth of its height down, the average taken over "A".."Z" and "a".."z" as Windows does. A dialog's
// window procedure is DefDlgProcA, which calls the dialog procedure first: a dialog procedure answers TRUE
// when it handled a message, with the message's result in DWLP_MSGRESULT.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

inline constexpr UINT DM_GETDEFID = 0x0400; // WM_USER
inline constexpr UINT DM_SETDEFID = 0x0401;
inline constexpr UINT DC_HASDEFID = 0x534B;
inline constexpr int DLGWINDOWEXTRA = 30;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// CreateDialogIndirectParamA: a modeless dialog from a template in memory (DLGTEMPLATE or DLGTEMPLATEEX):
// the dialog window hidden, WM_SETFONT with the template's font, its controls in template order (each
// given the font), WM_INITDIALOG (wParam: the first control with WS_TABSTOP; lParam: `param`; TRUE sets
// the focus there), then shown when the template has WS_VISIBLE. NULL when the template is damaged or a
// control's class is unknown.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param);
// CreateDialogParamA: the same from an RT_DIALOG resource of a module.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// DialogBoxIndirectParamA/DialogBoxParamA: a modal dialog: the owner is disabled while it runs its own
// message loop (with IsDialogMessageA) until EndDialog; answers EndDialog's result, -1 when the dialog
// could not be made. A WM_QUIT ends the loop and is posted again for the outer one.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param);
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// EndDialog: ends a modal dialog's loop with the result (the dialog is destroyed when the loop ends); a
// modeless dialog is hidden.
BOOL EndDialog(HWND dialog, INT_PTR result);
// DefDlgProcA: the window procedure of dialogs (see above). Default handling: WM_CLOSE sends WM_COMMAND
// IDCANCEL; WM_ERASEBKGND fills with COLOR_3DFACE; WM_SETFONT/WM_GETFONT keep the dialog font;
// DM_GETDEFID/DM_SETDEFID the default push button; WM_NEXTDLGCTL moves the focus.
LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// IsDialogMessageA: the dialog's keyboard rules for a message of the dialog or its controls: Tab and
// Shift+Tab move among WS_TABSTOP controls, arrows within a group, Enter clicks the default push button
// (or the focused push button), Escape sends IDCANCEL; a control that asks for keys (WM_GETDLGCODE) gets
// them. Every other message of the dialog is translated and dispatched. FALSE for messages of other windows.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// MapDialogRect: dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// GetDialogBaseUnits: the base units of the system font (low word across, high word down).
LONG GetDialogBaseUnits();

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// GetDlgItemInt: the control's text as a number (leading and trailing blanks allowed); *translated FALSE
// and 0 when it is not one or does not fit.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

} // namespace host
