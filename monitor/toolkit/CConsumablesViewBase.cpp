// The consumables band: paper trays with size names and levels, the toner gauge and its icon.
#include "monitor/toolkit/CConsumablesViewBase.h"

#include "monitor/toolkit/CViewControls.h"

#include "monitor/status/CStatusObject.h"

#include "host/base/Profile.h"

#include <algorithm>

namespace {

// The resting picture, first in the list SetSupplyIcon builds; kAlternateIconId is the second one
// while blinking.
constexpr host::DWORD kSupplyIconId = 730;

struct PaperSizeEntry {
    host::BYTE code;
    host::UINT stringId;
};

// Searched in this order; the printer's codes, not Windows paper numbers.
constexpr PaperSizeEntry kPaperSizes[] = {
    {0x00, 1520}, {0x0D, 1501}, {0x0E, 1502}, {0x0F, 1503}, {0x10, 1504}, {0x18, 1505}, {0x19, 1506},
    {0x1E, 1507}, {0x1F, 1508}, {0x20, 1509}, {0x21, 1510}, {0x22, 1511}, {0x23, 1512}, {0x24, 1513},
    {0x25, 1514}, {0x26, 1515}, {0x27, 1530}, {0x2B, 1531}, {0x2C, 1532}, {0x34, 1533}, {0x35, 1534},
    {0x3C, 1527}, {0x40, 1528}, {0x42, 1529}, {0x48, 1523}, {0x4B, 1524}, {0x4C, 1535}, {0x4D, 1536},
    {0x50, 1516}, {0x51, 1517}, {0x5A, 1518}, {0x5B, 1519}, {0x5C, 1525}, {0x63, 1526}, {0xFF, 1521},
};

} // namespace

CConsumablesViewBase::~CConsumablesViewBase() = default;

std::string CConsumablesViewBase::PaperSizeName(host::HMODULE module, host::BYTE sizeCode) {
    for (const PaperSizeEntry& entry : kPaperSizes) {
        if (entry.code != sizeCode)
            continue;
        // Codes are unique in the table, so a match without a string goes straight to the
        // fallbacks, as does a code that is not listed. Code 0x18 loads string 1505, while 0x11
        // has no entry and ends at the "other" text.
        std::string name = LoadResourceText(module, entry.stringId);
        if (!name.empty())
            return name;
        break;
    }
    std::string other = LoadResourceText(module, IDS_PAPER_SIZE_OTHER);
    return other.empty() ? LoadResourceText(module, IDS_PAPER_SIZE_UNKNOWN) : other;
}

int CConsumablesViewBase::Create(host::HWND dialog, host::HMODULE resourceModule,
                                 const ViewContext& context) {
    // The default applies when the key is missing. A value below 1 makes UpdateTray treat both
    // trays as absent, whatever level the printer reports.
    m_nMaxCaset =
        static_cast<int>(host::GetPrivateProfileIntA(context.modelName, "MaxCaset", 3, context.profileFile));
    m_nPaperNearEnd = static_cast<int>(
        host::GetPrivateProfileIntA(context.modelName, "PaperNearEnd", 0, context.profileFile));

    m_hPaperSizeLabel = host::GetDlgItem(dialog, IDC_PAPER_SIZE_LABEL);
    m_hPaperLevelLabel = host::GetDlgItem(dialog, IDC_PAPER_LEVEL_LABEL);
    m_hTray1Label = host::GetDlgItem(dialog, IDC_TRAY1_LABEL);
    m_hTray1Size = host::GetDlgItem(dialog, IDC_TRAY1_SIZE);
    m_Tray1Gauge.Attach(host::GetDlgItem(dialog, IDC_TRAY1_GAUGE));
    m_hTray2Label = host::GetDlgItem(dialog, IDC_TRAY2_LABEL);
    m_hTray2Size = host::GetDlgItem(dialog, IDC_TRAY2_SIZE);
    m_Tray2Gauge.Attach(host::GetDlgItem(dialog, IDC_TRAY2_GAUGE));
    m_hTonerLabel = host::GetDlgItem(dialog, IDC_TONER_LABEL);
    m_hTonerEmptyLabel = host::GetDlgItem(dialog, IDC_TONER_EMPTY_LABEL);
    m_TonerGauge.Attach(host::GetDlgItem(dialog, IDC_TONER_GAUGE));
    m_SupplyIcon.Attach(host::GetDlgItem(dialog, IDC_SUPPLY_ICON));
    m_SupplyIcon.SetModule(resourceModule);
    m_hTonerFullLabel = host::GetDlgItem(dialog, IDC_TONER_FULL_LABEL);
    // The icon must already have its window and module here, since this call hands it its first
    // picture list.
    SetSupplyIcon(nullptr);

    // The band runs from the boundary control down to the window's lower frame. With a 400 by 300
    // window, a boundary at 200 and frames of 3, the layout is {3, 0, 397, 97}, so GetSize gives
    // 394 by 97 and the position is (3, 200).
    const BandSplit split = MeasureBandSplit(dialog, IDC_BAND_BOUNDARY);
    const int frameWidth = host::GetSystemMetrics(host::SM_CXDLGFRAME);
    m_rcLayout.left = frameWidth;
    m_rcLayout.top = 0;
    m_rcLayout.right = split.windowWidth - frameWidth;
    m_rcLayout.bottom = split.windowHeight - split.boundaryTop - host::GetSystemMetrics(host::SM_CYDLGFRAME);
    m_ptPosition = host::POINT{frameWidth, split.boundaryTop};

    for (CGaugeControl* gauge : {&m_Tray1Gauge, &m_Tray2Gauge, &m_TonerGauge})
        gauge->SetDirection(CGaugeControl::kLeftToRight, 0);
    m_Tray1Gauge.SetBackColour(kTrayBackColour, 0);
    m_Tray2Gauge.SetBackColour(kTrayBackColour, 0);
    m_TonerGauge.SetBackColour(kTonerBackColour, 0);

    return CViewBase::Create(dialog, resourceModule, context);
}

// Rows follow the presence flags set by the last status, so enabling the band does not wake a tray
// or toner level the printer did not report. The flags start at 0, which keeps those rows grey
// until a first status arrives.
int CConsumablesViewBase::Enable(int enable) {
    const bool on = enable != 0;
    for (host::HWND control : {m_hPaperSizeLabel, m_hPaperLevelLabel, m_hTonerLabel, m_SupplyIcon.m_hWnd})
        EnableControl(control, on);
    for (host::HWND control : {m_hTray1Label, m_hTray1Size, m_Tray1Gauge.m_hWnd})
        EnableControl(control, on && m_bTray1);
    for (host::HWND control : {m_hTray2Label, m_hTray2Size, m_Tray2Gauge.m_hWnd})
        EnableControl(control, on && m_bTray2);
    for (host::HWND control : {m_hTonerEmptyLabel, m_TonerGauge.m_hWnd, m_hTonerFullLabel})
        EnableControl(control, on && m_bToner);
    return CViewBase::Enable(enable);
}

// Labels and the icon appear with the band even when their row is absent. Size names and gauges
// appear only for a row that is present, so an absent tray shows as a label without a level.
int CConsumablesViewBase::Show(int show) {
    const bool on = show != 0;
    for (host::HWND control : {m_hPaperSizeLabel, m_hPaperLevelLabel, m_hTonerLabel, m_SupplyIcon.m_hWnd,
                               m_hTray1Label, m_hTray2Label, m_hTonerEmptyLabel, m_hTonerFullLabel})
        ShowControl(control, on);
    for (host::HWND control : {m_hTray1Size, m_Tray1Gauge.m_hWnd})
        ShowControl(control, on && m_bTray1);
    for (host::HWND control : {m_hTray2Size, m_Tray2Gauge.m_hWnd})
        ShowControl(control, on && m_bTray2);
    ShowControl(m_TonerGauge.m_hWnd, on && m_bToner);
    return CViewBase::Show(show);
}

void CConsumablesViewBase::GetSize(int* width, int* height) {
    *width = m_rcLayout.right - m_rcLayout.left;
    *height = m_rcLayout.bottom - m_rcLayout.top;
}

void CConsumablesViewBase::MoveTo(int x, int y) {
    MoveViewControls(*this, x, y,
                     {m_hPaperSizeLabel, m_hPaperLevelLabel, m_hTray1Label, m_hTray1Size, m_Tray1Gauge.m_hWnd,
                      m_hTray2Label, m_hTray2Size, m_Tray2Gauge.m_hWnd, m_hTonerLabel, m_hTonerEmptyLabel,
                      m_TonerGauge.m_hWnd, m_SupplyIcon.m_hWnd, m_hTonerFullLabel});
    // Stored after the move, so that MoveViewControls still finds the old position in the view it
    // is given.
    m_ptPosition = host::POINT{x, y};
}

// Turns one status into the state of the whole band. It sets the presence flags that Enable and
// Show consult later, so a status that arrives while the band is hidden or disabled takes effect
// once the band is turned on.
int CConsumablesViewBase::SetViewStatus(CStatusObject* status) {
    StatusRecord record{};
    if (!status->GetRecord(&record)) {
        EnableControl(m_hPaperSizeLabel, false);
        EnableControl(m_hPaperLevelLabel, false);
        // Clearing the flags, and not just the controls, keeps a later Enable or Show from
        // bringing back rows that have no data.
        m_bTray1 = m_bTray2 = m_bToner = 0;
        EnableAndShowControl(m_hTray1Size, false);
        EnableAndShowControl(m_hTray2Size, false);
        EnableControl(m_hTray1Label, false);
        EnableControl(m_hTray2Label, false);
        ShowControl(m_Tray1Gauge.m_hWnd, false);
        ShowControl(m_Tray2Gauge.m_hWnd, false);
        for (host::HWND control : {m_hTonerLabel, m_hTonerEmptyLabel, m_SupplyIcon.m_hWnd, m_hTonerFullLabel})
            EnableControl(control, false);
        ShowControl(m_TonerGauge.m_hWnd, false);
        SetSupplyIcon(nullptr);
        return 1;
    }
    // The icon flags are those of the picture set: the class's flags with the status's warning bits.
    std::unique_ptr<StatusPictureSet> set = status->GetPictureSet();
    // The flags are copied out because the set is handed over for release on the next line.
    // Without a set they are 0, which means a still icon.
    const host::DWORD iconFlags = set ? set->iconFlags : 0;
    CStatusObject::ReleasePictureSet(std::move(set));

    UpdateTray(Tray1(), record.trayLevel[0], record.traySize[0], false);
    UpdateTray(Tray2(), record.trayLevel[1], record.traySize[1], false);
    // The two headings may have been greyed by an earlier status without a record, so they are
    // woken here, but only if the band itself is enabled.
    if (m_bEnabled) {
        EnableControl(m_hPaperSizeLabel, true);
        EnableControl(m_hPaperLevelLabel, true);
    }
    UpdateToner(record.tonerLevel, &iconFlags);
    return 1;
}

// `row` is const but its `present` member is a reference, so writing to it sets m_bTray1 or
// m_bTray2 of the view.
void CConsumablesViewBase::UpdateTray(const TrayRow& row, signed char level, host::BYTE sizeCode,
                                      bool markNearEnd) {
    // The level is signed, and a negative value such as -1 means there is no tray to show. Level 0
    // is a present but empty tray. An absent tray loses its gauge, while its size name stays
    // visible in grey with its old text.
    if (level < 0 || m_nMaxCaset < 1) {
        row.present = 0;
        EnableControl(row.label, false);
        EnableControl(row.sizeName, false);
        ShowControl(row.gauge.m_hWnd, false);
        return;
    }
    row.present = 1;
    // Enabled and shown are checked separately so that a status does not uncover controls of a
    // hidden band or wake a disabled one. The text, colour and value below are set regardless,
    // ready for the band's return.
    if (m_bEnabled) {
        for (host::HWND control : {row.label, row.sizeName, row.gauge.m_hWnd})
            EnableControl(control, true);
    }
    if (m_bShown) {
        ShowControl(row.sizeName, true);
        ShowControl(row.gauge.m_hWnd, true);
    }
    host::SetWindowTextA(row.sizeName, PaperSizeName(m_hResource, sizeCode).c_str());
    // The limit itself counts as near the end: with markNearEnd set and a limit of 10, level 10 is
    // red and level 11 is green.
    const bool nearEnd = markNearEnd && level <= m_nPaperNearEnd;
    row.gauge.SetBarColour(nearEnd ? kNearEndBarColour : kTrayBarColour, 0);
    // A signed char can reach 127, so a level of 120 is shown as 100.
    row.gauge.SetValue(std::min<int>(level, 100), 1);
}

void CConsumablesViewBase::UpdateToner(host::BYTE level, const host::DWORD* iconFlags) {
    if (m_bEnabled) {
        EnableControl(m_hTonerLabel, true);
        EnableControl(m_SupplyIcon.m_hWnd, true);
    }
    // Tested before the clamp below, which would otherwise show 255 as a full gauge. The toner
    // heading and icon stay enabled; only the gauge and its two end labels give way, and the icon
    // stops blinking.
    if (level == kTonerNotReported) {
        m_bToner = 0;
        ShowControl(m_TonerGauge.m_hWnd, false);
        EnableControl(m_hTonerEmptyLabel, false);
        EnableControl(m_hTonerFullLabel, false);
        SetSupplyIcon(nullptr);
        return;
    }
    m_TonerGauge.SetBarColour(kTonerBarColour, 0);
    m_TonerGauge.SetValue(std::min<int>(level, 100), 1);
    m_bToner = 1;
    if (m_bEnabled && m_bShown) {
        for (host::HWND control : {m_TonerGauge.m_hWnd, m_hTonerEmptyLabel, m_hTonerFullLabel})
            EnableControl(control, true);
    }
    if (m_bShown)
        ShowControl(m_TonerGauge.m_hWnd, true);
    SetSupplyIcon(iconFlags);
}

// Switches the icon between one picture and an alternating pair, and remembers the choice in
// m_bSupplyBlinking. Null sets the single picture without comparing, which gives Create its
// starting state.
void CConsumablesViewBase::SetSupplyIcon(const host::DWORD* iconFlags) {
    const host::DWORD icons[] = {kSupplyIconId, kAlternateIconId};
    if (iconFlags == nullptr) {
        m_SupplyIcon.SetIconList(1, icons, 0, 0);
        m_bSupplyBlinking = 0;
        return;
    }
    // The comparison reduces the masked bits to 0 or 1, so the value can be checked against
    // m_bSupplyBlinking.
    const int blinking = (*iconFlags & kIconConsumablesPair) != 0;
    // Unchanged, the running icon keeps its phase.
    if (blinking == m_bSupplyBlinking)
        return;
    // Both pictures are always in the array; the count decides whether the second one is used.
    m_SupplyIcon.SetIconList(blinking ? 2 : 1, icons, 0, 0);
    m_bSupplyBlinking = blinking;
}

// Draw requests for other control ids are ignored. The gauge's value is not touched, so the level
// set by UpdateToner stays.
void CConsumablesViewBase::DrawItem(int controlId, host::DRAWITEMSTRUCT*) {
    if (controlId != IDC_TONER_GAUGE)
        return;
    m_TonerGauge.SetDirection(CGaugeControl::kLeftToRight, 0);
    m_TonerGauge.SetBackColour(kTonerBackColour, 0);
    m_TonerGauge.SetBarColour(kTonerBarColour, 1);
}
