// The message box for communication result -21, shown once until the code changes.
#include "monitor/toolkit/CErrorNotice.h"

#include "monitor/toolkit/ResourceModule.h"

#include "host/base/module/Resource.h"
#include "host/window/MessageBox.h"

CErrorNotice::~CErrorNotice() = default;

int CErrorNotice::SetCode(int code) {
    // The codes -21, -21 leave a shown notice as shown; -21, 0, -21 make it due again.
    if (code != m_nLastCode) {
        m_bShown = 0;
        m_nLastCode = code;
    }
    return code == kNoticeCode ? 1 : 0;
}

int CErrorNotice::Show(host::HWND owner) {
    if (m_bShown != 0)
        return -1;
    if (owner != nullptr)
        m_hOwner = owner;
    if (m_nLastCode != kNoticeCode)
        return -1;
    // Set before the box opens, so a nested Show with an unchanged code returns -1 at once.
    m_bShown = 1;
    char caption[256] = {};
    char text[1024] = {};
    host::HMODULE resources = GetResourceModule();
    host::LoadStringA(resources, kCaptionTextId, caption, sizeof caption);
    if (host::LoadStringA(resources, kNoticeTextId, text, sizeof text) <= 0)
        return -1;
    // Messages dispatched while the box is open may ask again: one box at a time.
    if (m_bBusy == 0) {
        m_bBusy = 1;
        host::MessageBoxA(m_hOwner, text, caption, host::MB_OK);
        m_bBusy = 0;
    }
    return 0;
}

int CErrorNotice::ShowNotice(host::HWND owner) {
    return Show(owner);
}
