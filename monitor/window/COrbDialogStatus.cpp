// The status window's work on statuses and commands: a new status from the status thread, a printer
// control button, the printer's answers on the command channel and the quit timer.
#include "monitor/window/COrbDialog.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/bidi/ScopeResponseTrace.h"
#include "monitor/bidi/StatusControl.h"
#include "monitor/bidi/TwApiFunctions.h"
#include "monitor/engine/CMonitor.h"
#include "monitor/engine/CStatusThread.h"
#include "monitor/netcmd/IsTargetCommandResponce.h"
#include "monitor/status/CStatusObject.h"

#include "host/window/MessageApi.h"

#include <vector>

namespace {

// What a printer control button sends, and the status the window shows at once.
struct ButtonAction {
    // Keeps the shown status in step with the printer and with the commands sent to it.
    // OnNewStatus lets m_Stopper decide whether a fresh status replaces m_pCurrentStatus, then
    // runs snapshots, views, sound and the type decision in that order. A control button sends its
    // command, sets the stopper and shows an expected status ahead of the printer; the answer read
    // in OnCommandChannelData cancels the stopper. The quit timer can end a run whose window is
    // hidden.
    int printerCommand;
    host::DWORD statusShown;
};
// The row order is the button number less one: button 3 takes row 2, sends command 1 and shows
// kStatusReady.
constexpr ButtonAction kButtonActions[] = {
    {3, kStatusPrinting}, // button 1
    {0, kStatusPrinting}, // button 2
    {1, kStatusReady},    // button 3, the cancel button of the status
};
// It is also the highest button number accepted. It has no row in the table, so it must be handled
// before the table is indexed.
constexpr int kResetButton = 4; // the cancel button the view adds while this computer prints
// Goes with the commands of the buttons; those OnNewStatus sends by itself carry 0.
constexpr int kCommandId = 0x77;

} // namespace

void COrbDialog::OnNewStatus() {
    CTraceScope trace("WM_STT_GET_STATUS", 0);
    // A message still queued when the run ends must not touch what EndDialog let go of.
    if (m_bEnded || m_pStatusThread->GetNotifyWindow() == nullptr)
        return;
    int result = 0;
    std::unique_ptr<CStatusObject> fresh = m_pStatusThread->GetStatusObject(&result);
    if (!fresh) {
        TraceLine(trace, "New status is not found.\n");
        return;
    }
    // The channel opens with the thread's connection, which may come after the first status.
    if (m_pCommandChannel == nullptr) {
        m_pCommandChannel = m_pStatusThread->GetCommandChannel();
        if (m_pCommandChannel != nullptr) {
            // The channel gets the address of this member, not a copy of the handle, so a local
            // variable would not do.
            m_hNotifyTarget = m_hWnd;
            m_pCommandChannel->SetOption(kTwOptionNotifyWindow, &m_hNotifyTarget);
        }
    }

    int notify = fresh->ShouldNotify() ? 1 : 0;
    // The first status counts as change 1; with no previous status, UpdateSnapshots then drops the
    // closing and notified snapshots.
    int change = m_pCurrentStatus ? fresh->CompareWarnings(m_pCurrentStatus.get()) : 1;
    // The copy has to be made before either branch below, as one overwrites the current status and
    // the other releases it.
    std::unique_ptr<CStatusObject> previous = CopyStatus(m_pCurrentStatus.get(), "PrinterStatus error");

    // A result of 0 means the fresh status is held back: the current object stays and is merely
    // refreshed. Change becomes 0, so the snapshots are not reset, and notify is taken again from
    // the status that remains. The first status skips this test because there is nothing to
    // continue.
    if (m_pCurrentStatus && m_Stopper.AcceptStatus(fresh.get(), notify, DialogType()) == 0) {
        TraceLine(trace, "The previous status is continued.\n");
        m_pCurrentStatus->UpdateFrom(fresh.get());
        ReleaseStatus(std::move(fresh));
        notify = ShouldPopup() ? 1 : 0;
        change = 0;
    } else {
        ReleaseStatus(std::move(m_pCurrentStatus));
        m_pCurrentStatus = std::move(fresh);
        if (m_pCommandChannel != nullptr) {
            host::DWORD threadCommand = 0;
            const host::DWORD command = m_pCurrentStatus->GetAutoCommands(&threadCommand);
            // The printer command and the thread command are independent: one status can send a
            // command, set a stopper, do both or do neither.
            if (command == 1 || command == 2)
                SendPrinterCommand(static_cast<int>(command), 0);
            if (threadCommand == 1)
                m_Stopper.SetStopper(CStatusStopper::kAfterAutoCommand1, m_pCurrentStatus.get());
            else if (threadCommand == 2)
                m_Stopper.SetStopper(CStatusStopper::kAfterAutoCommand2, m_pCurrentStatus.get());
            // With the window hidden and nothing to announce, nobody could press button 2, so its
            // command 0 goes out from here, without a stopper.
            if (DialogType() == kDialogHidden && notify == 0 &&
                (m_pCurrentStatus->row.flags & kFlagControlButton2) != 0)
                SendPrinterCommand(0, 0);
            CheckProtocolError();
        }
    }

    // The snapshots come first because the sound and the popup decision below both compare with
    // them.
    UpdateSnapshots(change, std::move(previous));
    ResetPopupLimit(&m_wLastLowBits);
    UpdateViewsAndSound(m_pCurrentStatus.get());

    if (m_pErrorNotice && m_pErrorNotice->SetCode(result) != 0)
        m_pErrorNotice->Show(m_hWnd);

    // The fourth argument is 1 when the status brought no change, which includes a status the
    // stopper held back.
    const int keep =
        m_pMonitor->ChkKeepMonitor(GetMonitorCategory(m_pCurrentStatus.get()), notify,
                                   m_pCurrentStatus->GetPrintingState(), change == 0 ? 1 : 0, 1, m_hWnd);
    ApplyDialogType(keep);
}

void COrbDialog::OnPrinterControlButton(int controlId) {
    CTraceScope trace("IDC_PRNCONTROL_BTN", 0);
    TraceLine(trace, "Control ID : %d\n", controlId);
    CStatusBand& band = m_pViews->StatusBand();
    const int button = band.GetButtonCommand(controlId);
    if (button < 1 || button > kResetButton)
        return;
    // The row is disabled before sending, so that a second click cannot send the command twice.
    // The paths that send nothing call FocusBack before they return.
    band.EnableCommandButtons(0, 0);
    // Without a channel to the printer nothing can be sent: the buttons come back as they were. A
    // channel the printer dropped is reopened by the send; a command that still cannot go out changes
    // nothing either.
    if (m_pCommandChannel == nullptr) {
        m_pViews->FocusBack();
        return;
    }
    if (button == kResetButton) {
        SendPrinterReset();
        m_pViews->FocusBack();
        return;
    }
    const ButtonAction& action = kButtonActions[button - 1];
    if (SendPrinterCommand(action.printerCommand, kCommandId) < 0) {
        TraceLine(trace, "The command cannot be sent.\n");
        m_pViews->FocusBack();
        return;
    }
    // The thread is told first and the queue cleared afterwards; in the other order a status could
    // be posted in between.
    m_pStatusThread->ControlThread(CStatusThread::kDiscardAndWait);
    // A status read before the command must not overwrite what the command changes at once.
    host::MSG pending{};
    if (host::PeekMessageA(&pending, m_hWnd, WM_STT_GET_STATUS, WM_STT_GET_STATUS, host::PM_REMOVE))
        TraceLine(trace, "Remove status message.\n");
    // While this state lasts, DecideDialogType hides an automatic window instead of ending the
    // run, even if keep is 0.
    m_Stopper.SetStopper(CStatusStopper::kAfterWindowCommand, m_pCurrentStatus.get());
    // For a status with this flag the window goes on showing it until the printer reports
    // something else.
    if (!m_pCurrentStatus || (m_pCurrentStatus->row.flags & kFlagKeepStatusAfterCommand) != 0)
        return;
    if (m_pStatusThread->m_StatusInfo.ChangeStatusInfo(m_pCurrentStatus.get(), action.statusShown) == 0)
        return;
    UpdateViewsAndSound(m_pCurrentStatus.get());
    // Notify and the unchanged mark are both 0: the status did change, but by the user's own
    // action, so there is nothing to announce.
    const int keep = m_pMonitor->ChkKeepMonitor(GetMonitorCategory(m_pCurrentStatus.get()), 0,
                                                m_pCurrentStatus->GetPrintingState(), 0, 1, m_hWnd);
    ApplyDialogType(keep);
}

void COrbDialog::OnCommandChannelData(host::WPARAM channelHandle) {
    CTraceScope trace("WM_TWAPI_READ", 0);
    // The message carries the handle it was posted for; one from a channel that has since been
    // replaced does not match and is ignored.
    if (m_pCommandChannel == nullptr || m_pCommandChannel->IsOpen() == 0 ||
        channelHandle != static_cast<host::WPARAM>(ChannelHandle()))
        return;
    TraceLine(trace, "Data is received by command channel.\n");
    std::vector<host::BYTE> data;
    const int result = ReadCommandChannel(ChannelHandle(), data);
    // Results 0 and -1 cancel the pending receive, 1 means data to examine, and any other result
    // is left alone.
    if (result == 0 || result == -1) {
        m_pCommandChannel->ReceiveCancel();
        return;
    }
    if (result != 1)
        return;
    TraceDump(trace, data.data(), static_cast<host::DWORD>(data.size()));
    // The response test stands last, so data is parsed and traced only while a button command is
    // waiting for its answer.
    const bool ownCommandAnswered = m_Stopper.GetStopperState() == CStatusStopper::kAfterWindowCommand &&
                                    m_pCurrentStatus && m_pCurrentStatus->record.auxCode2 == 0 &&
                                    IsTargetCommandResponce(data.data(), static_cast<int>(data.size())) != 0;
    if (ownCommandAnswered)
        m_Stopper.CancelStopper();
}

int COrbDialog::SendPrinterCommand(int command, int id) {
    const int network = IsNetworkChannel();
    // The lambda uses the channel number it is given, not a stored handle, so the command also
    // reaches a channel that was just reopened.
    return m_pStatusThread->SendCommand(
        [&](int channel) { return StatusControl(channel, command, network, id); });
}

int COrbDialog::SendPrinterReset() {
    const int network = IsNetworkChannel();
    return m_pStatusThread->SendCommand([&](int channel) { return ResetPrinterEx(channel, network); });
}

int COrbDialog::IsTargetCommandResponce(const host::BYTE* data, int size) {
    CTraceScope trace("COrbDialog::IsTargetCommandResponce", 0);
    ScopeResponseTrace lines(trace);
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide. The channel must exist, as the caller has checked.
    return ::IsTargetCommandResponce(data, size, static_cast<int>(m_pCommandChannel->GetChannelId()), &lines);
}

void COrbDialog::OnQuitTimer() {
    CTraceScope trace("WM_TIMER", 0);
    if (m_bEnded)
        return;
    // The timer can fire before the first status, so the category is asked for with null and
    // printing counts as 0.
    const int category = GetMonitorCategory(m_pCurrentStatus.get());
    const int printing = m_pCurrentStatus ? m_pCurrentStatus->GetPrintingState() : 0;
    // ChkTimeout is asked whatever the window's form, but a visible window is not ended. The run
    // result is 1 here, against 2 when ApplyDialogType ends the run.
    if (m_pMonitor->ChkTimeout(m_hWnd, category, printing) == 1 && DialogType() == kDialogHidden)
        EndDialog(1);
}
