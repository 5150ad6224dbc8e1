// The status window of one monitored printer: it takes every status the status thread announces,
// shows it in its views in a hidden, compact or expanded form, pops up, sounds or stays quiet by the
// user's notification settings, sends printer control commands, answers requests of other copies of
// the program and ends the monitoring run when the monitor controller says so.
#pragma once

#include "monitor/window/CDetailDialog.h"
#include "monitor/window/CDialogView.h"

#include "monitor/engine/CStatusStopper.h"
#include "monitor/toolkit/CDialogBase.h"
#include "monitor/toolkit/CErrorNotice.h"
#include "monitor/toolkit/CSoundPlayer.h"

#include "resources/orbmon/orbres.h"

#include "host/base/Handle.h"
#include "host/base/WinTypes.h"
#include "host/window/UserTypes.h"

#include <memory>

class CMonitor;
class CPrinterProfile;
class CStatusObject;
class CStatusThread;
class CTwApiChannel;

class COrbDialog : public CDialogBase {
public:
    // The system menu's about item (commands up to 927 run the about box as well).
    static constexpr int kAboutCommand = 912;
    static constexpr int kAboutCommandLast = 927;
    // Start modes of DoModal.
    static constexpr int kStartHidden = 1;
    static constexpr int kStartExpanded = 3;

    // The status window with its status and consumables bands.
    explicit COrbDialog(host::HWND parent);
    // The same over other bands (the window owns them).
    COrbDialog(host::HWND parent, std::unique_ptr<CDialogView> views);
    // Drops the three snapshots.
    ~COrbDialog() override;

    // The message table: the dialog procedure's result per message.
    int DialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) override;
    void OnAttach(host::HWND window) override;
    // True when the window's accelerator table turned the message into a command.
    int PreTranslateMessage(host::MSG* msg) override;
    // Runs the window for the printer: its run result, 2 when it was not run (missing arguments, a
    // status thread that did not start, a printer without settings).
    virtual int DoModal(int startMode, CPrinterProfile* profile, CStatusThread* statusThread,
                        CMonitor* monitor);
    virtual int OnInitDialog();
    // Close and IDOK: acknowledges the status; hides the window in Monitor mode, else ends the run.
    virtual void OnOK();
    // Ends the run with `result` and lets go of everything the run holds.
    void EndDialog(int result);

    // Popup and notification decisions.
    // Whether the current status is to be shown to the user now.
    bool ShouldPopup();
    // 0 end, or the dialog type the window is to take; keep is the monitor controller's answer.
    int DecideDialogType(int keep);
    // Carries out DecideDialogType: true when the window changed or ended.
    bool ApplyDialogType(int keep);
    // The snapshots after a new status; change is CompareWarnings against the status it replaced.
    void UpdateSnapshots(int change, std::unique_ptr<CStatusObject> previous);
    // Lifts the daily limit when the consumables-low bits went down: true when it wrote a value.
    bool ResetPopupLimit(host::WORD* lastLowBits);
    void UpdateViewsAndSound(CStatusObject* status);
    // Plays the status's sound when it is new against the notified snapshot: true when one played.
    bool SetSoundStatus(CStatusObject* status, bool soundAllowed);
    // A popup's desktop balloon (host::ShowNotifyBalloon), unless the target entry turns it off.
    void ShowPopupBalloon();
    // A DWORD under the target entry's "Notify" subkey: false when the key cannot be opened.
    bool WriteNotifyValue(const char* name, host::DWORD value);
    // Today as year * 10000 + month * 100 + day.
    static host::DWORD GetLocalDate();

    // Handlers of the message table.
    void OnNewStatus();
    // A request of another copy: 1 taken, 0 refused.
    int OnCopyData(const host::COPYDATASTRUCT* copy);
    void ShowOnRequest();
    void Expand();
    void OnPrinterControlButton(int controlId);
    // The trouble-shooting entries of the current status: a menu when there are several, then the
    // chosen entry's pages in the detail dialog.
    void OnTroubleShooting();
    void RunAboutBox();
    void OnCommandChannelData(host::WPARAM channelHandle);
    void OnQuitTimer();
    void OnClose();
    void RememberPosition();
    void CheckProtocolError();
    void ShowLastProtocolError();
    void EnableCloseItem(int enable);
    // Moves the window (without resizing) to where a window of the type belongs.
    void PlaceWindow(int type);

    CPrinterProfile* m_pProfile = nullptr;
    CMonitor* m_pMonitor = nullptr;
    CStatusThread* m_pStatusThread = nullptr;
    host::UniqueHandle m_hInstanceTable;
    char m_szPortName[320] = {};
    char m_szPrinterName[320] = {};
    std::unique_ptr<CSoundPlayer> m_pSoundPlayer;
    std::unique_ptr<CStatusObject> m_pNotifiedStatus;
    host::WORD m_wLastLowBits = 0;
    std::unique_ptr<CStatusObject> m_pNoPopupStatus;
    std::unique_ptr<CDialogView> m_pViews;
    int m_nStartMode = 0;
    int m_bTrackPosition = 0;
    int m_bAutomatic = 0;
    std::unique_ptr<CStatusObject> m_pCurrentStatus;
    CTwApiChannel* m_pCommandChannel = nullptr;
    std::unique_ptr<CDetailDialog> m_pDetailDialog;
    std::unique_ptr<CErrorNotice> m_pErrorNotice;
    std::unique_ptr<CStatusObject> m_pClosingStatus;
    host::HACCEL m_hAccelerators = nullptr;
    CStatusStopper m_Stopper;

private:
    int DialogType() const { return m_pViews->GetDialogType(); }
    // Asks an open detail dialog to close: true when one was open.
    bool CloseDetailDialog();
    bool IsKeepMonitor() const;
    // The command channel's handle and whether it is the network channel.
    int ChannelHandle() const;
    int IsNetworkChannel() const;
    // A printer command (or the reset) on the command channel, through the status thread, which
    // reopens a channel the printer dropped: 1 sent, negative when it could not go out.
    int SendPrinterCommand(int command, int id);
    int SendPrinterReset();
    // Whether the data read from the command channel is the printer's answer to this window's
    // command; what the test finds goes to the trace log.
    int IsTargetCommandResponce(const host::BYTE* data, int size);
    // The name the printer's per-user values go by: the printer name, or the port name without one.
    const char* PrinterKeyName() const;
    // A copy of a status, or none when there is none or no memory for it (then `failure` is traced).
    static std::unique_ptr<CStatusObject> CopyStatus(const CStatusObject* status, const char* failure);
    void ReleaseStatus(std::unique_ptr<CStatusObject> status);

    // The handle the communication library reads when it notifies this window.
    host::HWND m_hNotifyTarget = nullptr;
    bool m_bEnded = false;
};
