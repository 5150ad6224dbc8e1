// The event list of the preferences (control 200): one row per notification kind with its state as
// the row's picture and as a label in the second column.
#pragma once

#include "host/gdi/ImageList.h"
#include "host/window/UserTypes.h"

#include <string>

class CNotifyList {
public:
    CNotifyList() = default;
    ~CNotifyList();
    CNotifyList(const CNotifyList&) = delete;
    CNotifyList& operator=(const CNotifyList&) = delete;

    void Attach(host::HWND list) { m_hWnd = list; }
    // Report view with single selection, the state pictures of bitmap 400 and two columns captioned
    // strings 1120 and 1121, each a third of the client width. `labels` are the three state labels.
    void Prepare(host::HMODULE resources, const std::string (&labels)[3]);
    // Appends a row: its text, the state's picture and label, and the type as item data.
    int AddRow(const char* text, int state, int notifyType);
    int RowCount() const;
    int StateOf(int row) const;
    int TypeOf(int row) const;
    // Shows `state` in the row's picture and label.
    void SetState(int row, int state);
    // The next state of a row: off, on, once a day for the two consumables warnings; off and on for
    // the rest.
    void CycleState(int row);
    // Cycles every selected row (the space key).
    void CycleSelected();
    // Cycles the row under a point of the client area when the point is on its picture or its text.
    void CycleAt(host::POINT point);
    // Widens the columns to their texts once the rows are in.
    void SizeColumns();
    // Destroys the state pictures; the list forgets them.
    void Destroy();

    host::HWND m_hWnd = nullptr;

private:
    int TextWidth(const char* text) const;

    host::HIMAGELIST m_hImages = nullptr;
    std::string m_labels[3];
    std::string m_kindCaption, m_settingCaption;
};

// The next state after `state` for a notification type.
int NextNotifyState(int notifyType, int state);
