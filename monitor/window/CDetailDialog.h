// The detail dialog: the trouble-shooting pages of an RCDATA resource of the resource library, shown
// one page at a time (text, animated pictures, a page counter) with Previous, Next and OK. A resource
// without pages holds one message, shown in the message dialog instead.
#pragma once

#include "monitor/toolkit/CDialogBase.h"
#include "monitor/toolkit/CPictureControl.h"
#include "monitor/toolkit/GdiHandles.h"

#include "host/base/module/Resource.h"

#include <string>
#include <vector>

class CDetailDialog : public CDialogBase {
public:
    static constexpr host::WORD kTemplateId = 103;
    static constexpr int kPictureControl = 230;
    static constexpr int kTextControl = 231;
    static constexpr int kPreviousButton = 232;
    static constexpr int kNextButton = 233;
    static constexpr int kTitleControl = 234; // optional in the template
    static constexpr int kCounterControl = 242;
    static constexpr host::UINT kTextFontFace = 1350;

    // Button flags of a page.
    static constexpr host::WORD kOkFlag = 0x1;
    static constexpr host::WORD kNextFlag = 0x2;
    static constexpr host::WORD kPreviousFlag = 0x4;

    // One page record of the resource, as stored (little-endian words).
    struct DetailPage {
        host::WORD wTextId;
        host::WORD wPictureCount;
        host::WORD wFirstPictureId;
        host::WORD wButtons;
    };
    static_assert(sizeof(DetailPage) == 8);

    explicit CDetailDialog(host::HWND owner);
    ~CDetailDialog() override;

    int DialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) override;
    void OnAttach(host::HWND window) override;
    // Shows the pages of an RCDATA resource of the resource library and answers the run's result
    // (1 once closed); -1 when the resource cannot be loaded or is shorter than its page count says.
    // `unused` is not read.
    virtual int ShowResource(host::HRSRC resource, int unused);
    // Ends the dialog with 1 and ends its message loop.
    virtual void Close();
    virtual int OnInitDialog();

    CPictureControl m_Picture;
    host::HWND m_hPreviousButton = nullptr;
    host::HWND m_hNextButton = nullptr;
    host::HWND m_hOkButton = nullptr;
    UniqueFont m_hTextFont; // the page text's font with face 1350; deleted with the dialog window
    host::HRSRC m_hResource = nullptr;
    int m_nPageCount = 0;
    std::string m_strTitle;
    std::vector<DetailPage> m_Pages;
    int m_nCurrentPage = 0;

private:
    bool ReadResource(const host::BYTE* data, host::DWORD size);
    void ShowMessageInstead();
    void SetTitle();
    void SetTextFont();
    void ShowPage();
    void MakeDefault(host::HWND button, host::HWND other);
    host::WORD m_wMessageId = 0; // the one string of a resource without pages
};
