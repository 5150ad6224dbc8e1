// The message dialog: one text of the resource library's trouble-shooting material in a plain dialog
// that grows to fit the text, OK kept at its bottom centre.
#pragma once

#include "monitor/toolkit/CDialogBase.h"

#include <string>

class CMessageDialog : public CDialogBase {
public:
    static constexpr host::WORD kTemplateId = 140;
    static constexpr int kTextControl = 141;

    explicit CMessageDialog(host::HWND owner);
    ~CMessageDialog() override;

    int DialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) override;
    void OnAttach(host::HWND window) override;
    // Shows the text under the caption and answers the run's result (1 once closed, -1 without a
    // template).
    virtual int ShowText(const char* text, const char* caption);
    // Ends the dialog with 1 and ends its message loop.
    virtual void Close();
    virtual int OnInitDialog();

    std::string m_strCaption;
    std::string m_strText;
    host::HWND m_hText = nullptr;
    host::HWND m_hOkButton = nullptr;
    host::RECT m_rcDialog{}; // window rectangles (screen) taken at initialisation
    host::RECT m_rcText{};
    host::RECT m_rcOkButton{};

private:
    // The room the text needs beyond control 141 (width, height), each at least 0.
    host::SIZE MeasureGrowth() const;
    void Grow(int dx, int dy);
};
