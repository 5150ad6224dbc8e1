// What the dialog manager keeps about each dialog of this process (private to host/dialog).
#pragma once

#include "host/gdi/GdiTypes.h"

#include <mutex>
#include <unordered_map>

namespace host {

struct DialogState {
    HFONT font = nullptr;
    bool ownsFont = false; // made from the template: deleted with the dialog
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    int defaultId = 0;
    HWND lastFocus = nullptr;
};

class DialogStates {
public:
    static DialogStates& Instance();

    // The next dialog this thread creates gets this procedure and font (set on its WM_NCCREATE).
    void Prepare(DLGPROC proc, HFONT font, bool ownsFont, bool modal);
    void CancelPrepared();
    void Attach(HWND dialog);
    void Detach(HWND dialog);

    bool IsDialog(HWND hwnd);
    bool End(HWND dialog, INT_PTR result);
    bool Ended(HWND dialog);
    bool IsModal(HWND dialog);
    INT_PTR Result(HWND dialog);
    HFONT Font(HWND dialog);
    void SetFont(HWND dialog, HFONT font);
    int DefaultId(HWND dialog);
    void SetDefaultId(HWND dialog, int id);
    HWND LastFocus(HWND dialog);
    void SetLastFocus(HWND dialog, HWND focus);

private:
    DialogStates() = default;
    std::mutex mutex_;
    std::unordered_map<HWND, DialogState> states_;
};

// The base units (average character width, height) of a font, as Windows computes them for dialogs.
SIZE DialogBaseUnitsOf(HFONT font);
// Makes the push button with the id the default one (and the one that was the default a plain one).
void SetDefaultButton(HWND dialog, int id);
// Shows the default frame as Windows does when the focus moves to `focus`: a focused push button has it;
// with the focus in any other control the dialog's default button has it.
void ShowDefaultFrame(HWND dialog, HWND focus);
// Moves the focus to a control the way the dialog's keyboard does (an edit control's text is selected).
void SetDialogFocus(HWND dialog, HWND control);
// Whether a class name (or atom) names the predefined class.
bool EqualClassName(LPCSTR className, const char* predefined);

} // namespace host
