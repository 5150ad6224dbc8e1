// The monitoring preferences of one printer for the current user: which events are notified, sounds,
// the resident helper's tray icon, and the sharing options; kept under the printer's target entry.
#pragma once

#include "monitor/prefs/CControlRelay.h"
#include "monitor/prefs/CNotifyList.h"
#include "monitor/prefs/CTrayIconList.h"
#include "monitor/prefs/NotifyItem.h"
#include "monitor/toolkit/GdiHandles.h"

#include "host/dialog/ListView.h"
#include "host/window/UserTypes.h"

#include <string>
#include <vector>

class COrbEnvDlg {
public:
    static constexpr int kTextSize = 260;
    static constexpr int kPreviewCount = 4; // tray icons 0, 1, 2, then none

    // Loads the resource library and finds the model's profile file; the object stays invalid (with
    // a message box) when either is missing.
    COrbEnvDlg(const char* resourceLibrary, const char* model, host::HWND owner);
    ~COrbEnvDlg();
    COrbEnvDlg(const COrbEnvDlg&) = delete;
    COrbEnvDlg& operator=(const COrbEnvDlg&) = delete;

    // Runs template 100 modally: 1 OK, 2 Cancel, -1 when it cannot be made.
    int DoModal();

    static host::INT_PTR DialogProc(host::HWND dialog, host::UINT msg, host::WPARAM wParam,
                                    host::LPARAM lParam);

    int OnInitDialog();
    int GetFromReg();
    int FillNotifyList();
    void ResetNotifyDefaults();
    void OnOK();
    int SaveToReg();
    void OnCancel();
    void UpdateData(int save);

    // Sharing agent and communication service (COrbEnvDlgShare.cpp).
    int ChkRelay(int kind);
    int ChkRelay4();
    void InitShareServices();
    // 1 when the thread's (or else the process's) token holds the Administrators group.
    static int IsAdministrator();
    int CheckTWAPI();
    int CallTWAPIsdk(int agentRequest, int serviceRequest);
    static int UsesTWAPI2(const char* driver, const char* model);
    void OnAgentControlRet(host::WPARAM wParam, host::LPARAM lParam);
    // After the settings are saved: hands a change over and waits, or ends the dialog with 1.
    void HandOverAndEnd();
    // The service check box clicked: a warning when the service is switched off.
    void OnServiceCheck();
    // The setup program answered or the wait is over.
    void EndAfterSetup();

    std::vector<NotifyItem> m_records;
    std::string m_helpFile;
    int m_bAdminLocked = 0;
    UniqueBitmap m_hPreview[kPreviewCount];
    host::HANDLE m_hInstanceTable = nullptr;
    host::HMODULE m_hResource = nullptr;
    int m_nTrayIconSelected = 0;
    int m_bShareAtStart = 0;
    host::UINT_PTR m_uTimerId = 0;
    CControlRelay m_relay;
    host::HWND m_hWaitDialog = nullptr;
    host::HWND m_hWnd = nullptr;
    host::HWND m_hOwner = nullptr;
    int m_bSoundOptionHidden = 1;
    int m_bValid = 0;
    char m_szModelName[kTextSize] = {};
    char m_szPortName[kTextSize] = {};
    char m_szPrinterName[kTextSize] = {};
    char m_szDriverName[kTextSize] = {};
    char m_szTargetKey[kTextSize] = {};
    char m_szUserName[kTextSize] = {};
    char m_szTwApiPath[kTextSize] = {};
    CTrayIconList m_trayIconList;
    int m_bTrayIconEnabled = 0, m_bShareMonitoring = 0, m_bSoundNotify = 0;
    CNotifyList m_notifyList;
    std::string m_stateLabels[3];
    int m_bClosingForOther = 0;
    host::DWORD m_dwPlatformId = 0;
    char m_szProfileFile[kTextSize] = {};
    int m_bServiceCheck = 0, m_bServiceCheckAtStart = 0;

private:
    host::INT_PTR OnMessage(host::UINT msg, host::WPARAM wParam, host::LPARAM lParam);
    void OnNotify(const host::NMHDR& header);
    void OnTrayIconEnable();
    void OnDestroy();
    void ShowPreview();
    std::string LanguageSection() const;
    std::string TargetNotifyKey() const { return std::string(m_szTargetKey) + "\\Notify"; }
};
