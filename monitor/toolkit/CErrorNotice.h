// The status window's notice for communication result -21: one message box, and not again until the
// code has changed.
#pragma once

#include "host/window/UserTypes.h"

class CErrorNotice {
public:
    static constexpr int kNoticeCode = -21;
    static constexpr unsigned kCaptionTextId = 1100;
    static constexpr unsigned kNoticeTextId = 1356;

    CErrorNotice() = default;
    virtual ~CErrorNotice();
    CErrorNotice(const CErrorNotice&) = delete;
    CErrorNotice& operator=(const CErrorNotice&) = delete;

    // Records the latest result code (a new code makes the notice due again); 1 when it is -21.
    int SetCode(int code);
    // Shows the notice over the owner (0 keeps the previous owner) when it is due: 0 when it was shown
    // now, -1 otherwise. An empty text shows nothing (-1), yet the notice counts as shown.
    virtual int Show(host::HWND owner);
    // The same as Show.
    virtual int ShowNotice(host::HWND owner);

    host::HWND m_hOwner = nullptr;
    int m_bBusy = 0; // set while the message box is open
    int m_nLastCode = kNoticeCode;
    int m_bShown = 0;
};
