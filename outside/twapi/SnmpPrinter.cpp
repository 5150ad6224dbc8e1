// The Printer MIB and Host Resources objects of one printer, read and translated into a report.
#include "outside/twapi/SnmpPrinter.h"

#include "outside/twapi/SnmpSession.h"
#include "outside/twapi/TwApi.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace twapi {

namespace {

using ber::Oid;

// Objects of the printer's first device (hrDeviceIndex 1, hrPrinterTable and Printer MIB index 1).
const Oid kSysDescr{1, 3, 6, 1, 2, 1, 1, 1, 0};
const Oid kHrDeviceDescr{1, 3, 6, 1, 2, 1, 25, 3, 2, 1, 3, 1};
const Oid kHrDeviceStatus{1, 3, 6, 1, 2, 1, 25, 3, 2, 1, 5, 1};
const Oid kHrPrinterStatus{1, 3, 6, 1, 2, 1, 25, 3, 5, 1, 1, 1};
const Oid kHrPrinterErrorState{1, 3, 6, 1, 2, 1, 25, 3, 5, 1, 2, 1};
const Oid kPrtGeneralPrinterName{1, 3, 6, 1, 2, 1, 43, 5, 1, 1, 16, 1};
const Oid kPrtConsoleText{1, 3, 6, 1, 2, 1, 43, 16, 5, 1, 2, 1, 1};
const Oid kIeee1284DeviceId{1, 3, 6, 1, 4, 1, 2699, 1, 2, 1, 2, 1, 1, 3, 1};

const Oid kPrtInputEntry{1, 3, 6, 1, 2, 1, 43, 8, 2, 1};
const Oid kPrtMarkerSuppliesEntry{1, 3, 6, 1, 2, 1, 43, 11, 1, 1};
const Oid kPrtAlertEntry{1, 3, 6, 1, 2, 1, 43, 18, 1, 1};

// prtInputEntry columns
constexpr std::uint32_t kInputType = 2, kInputDimUnit = 3, kInputFeedDim = 4, kInputXFeedDim = 5,
                        kInputMaxCapacity = 9, kInputLevel = 10, kInputMediaName = 12;
constexpr std::int64_t kInputManualFeed = 5; // sheetFeedManual
// prtMarkerSuppliesEntry columns and toner types
constexpr std::uint32_t kSupplyType = 5, kSupplyDescription = 6, kSupplyMax = 8, kSupplyLevel = 9;
constexpr std::int64_t kSupplyToner = 3, kSupplyTonerCartridge = 21;
// prtAlertEntry columns
constexpr std::uint32_t kAlertSeverity = 2, kAlertGroup = 4, kAlertGroupIndex = 5, kAlertCode = 7,
                        kAlertDescription = 8;
constexpr std::int64_t kSeverityCritical = 3;

// Rows read of each table: a printer has a few trays, supplies and alerts, and no answer of it
// decides how much is read.
constexpr std::size_t kMaxRows = 16;
constexpr std::size_t kMaxTrays = 4;

std::int64_t Integer(const SnmpSession::Row& row, std::uint32_t column, std::int64_t fallback) {
    auto it = row.find(column);
    std::int64_t value = 0;
    return it != row.end() && ber::BindingInteger(it->second, &value) ? value : fallback;
}

std::string Text(const SnmpSession::Row& row, std::uint32_t column) {
    auto it = row.find(column);
    std::string value;
    return it != row.end() && ber::BindingText(it->second, &value) ? value : std::string();
}

std::string Text(const std::vector<ber::Binding>& values, std::size_t i) {
    std::string value;
    return i < values.size() && ber::BindingText(values[i], &value) ? value : std::string();
}

std::int64_t Integer(const std::vector<ber::Binding>& values, std::size_t i, std::int64_t fallback) {
    std::int64_t value = 0;
    return i < values.size() && ber::BindingInteger(values[i], &value) ? value : fallback;
}

// A printer's words as the report keeps them, without the padding MIB strings often end in.
std::string Printable(std::string text) {
    text = PrintableText(std::move(text));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// hrPrinterDetectedErrorState bits (bit 0 is the high bit of the first byte) and what they mean.
struct ErrorBit {
    int bit;
    Condition condition;
    const char* text;
};
constexpr ErrorBit kErrorBits[] = {
    {1, Condition::MediaEmpty, "noPaper"},
    {2, Condition::TonerLow, "lowToner"},
    {3, Condition::TonerEmpty, "noToner"},
    {4, Condition::CoverOpen, "doorOpen"},
    {5, Condition::MediaJam, "jammed"},
    {6, Condition::Offline, "offline"},
    {7, Condition::ServiceNeeded, "serviceRequested"},
    {9, Condition::Unknown, "outputTrayMissing"},
    {10, Condition::CartridgeMissing, "markerSupplyMissing"},
    {12, Condition::OutputFull, "outputFull"},
    {13, Condition::MediaEmpty, "inputTrayEmpty"},
};

bool BitSet(const std::string& bits, int bit) {
    const auto byte = static_cast<std::size_t>(bit / 8);
    return byte < bits.size() && (static_cast<unsigned char>(bits[byte]) & (0x80 >> (bit % 8))) != 0;
}

// prtAlertCode (and group, for the sub-unit codes) -> condition; false for an alert that is no
// condition of ours (a closed cover, a configuration change).
bool AlertCondition(std::int64_t code, std::int64_t group, Condition* condition) {
    constexpr std::int64_t kGroupInput = 8, kGroupOutput = 9, kGroupMarkerSupplies = 11;
    switch (code) {
    case 3:   // coverOpen
    case 5:   // interlockOpen
    case 501: // doorOpen
        *condition = Condition::CoverOpen;
        return true;
    case 8: // jam
        *condition = Condition::MediaJam;
        return true;
    case 808: // inputMediaSupplyEmpty
        *condition = Condition::MediaEmpty;
        return true;
    case 903: // outputMediaTrayFull
        *condition = Condition::OutputFull;
        return true;
    case 1101: // markerTonerEmpty
        *condition = Condition::TonerEmpty;
        return true;
    case 1104: // markerTonerAlmostEmpty
        *condition = Condition::TonerLow;
        return true;
    case 9: // subunitMissing
        if (group != kGroupMarkerSupplies)
            return false;
        *condition = Condition::CartridgeMissing;
        return true;
    case 13: // subunitEmpty
        if (group != kGroupInput && group != kGroupMarkerSupplies)
            return false;
        *condition = group == kGroupInput ? Condition::MediaEmpty : Condition::TonerEmpty;
        return true;
    case 15: // subunitFull
        if (group != kGroupOutput)
            return false;
        *condition = Condition::OutputFull;
        return true;
    default:
        return false;
    }
}

// Hundredths of a millimetre from a declared dimension in prtInputDimUnit (3: 1/10000 in, 4: µm).
int HundredthsMm(std::int64_t value, std::int64_t unit) {
    if (value <= 0 || value > 10000000)
        return 0;
    if (unit == 3)
        return static_cast<int>(value * 254 / 1000);
    if (unit == 4)
        return static_cast<int>(value / 10);
    return 0;
}

void ReadTrays(const std::map<Oid, SnmpSession::Row>& rows, PrinterReport* report) {
    for (const auto& [index, row] : rows) {
        if (report->trays.size() >= kMaxTrays)
            break;
        if (Integer(row, kInputType, 0) == kInputManualFeed)
            continue; // the manual feed slot is no tray of the block
        Tray tray;
        tray.present = true;
        const std::int64_t max = Integer(row, kInputMaxCapacity, -2);
        const std::int64_t level = Integer(row, kInputLevel, -2);
        if (level == 0)
            tray.level = 0;
        else if (level > 0 && max > 0)
            tray.level = static_cast<int>(std::min<std::int64_t>(100, level * 100 / max));
        else if (level == -3)
            tray.level = 100; // "at least one sheet"
        const std::int64_t unit = Integer(row, kInputDimUnit, 0);
        tray.widthHundredthsMm = HundredthsMm(Integer(row, kInputXFeedDim, -1), unit);
        tray.lengthHundredthsMm = HundredthsMm(Integer(row, kInputFeedDim, -1), unit);
        tray.name = Printable(Text(row, kInputMediaName));
        report->trays.push_back(tray);
    }
}

void ReadToner(const std::map<Oid, SnmpSession::Row>& rows, PrinterReport* report) {
    for (const auto& [index, row] : rows) {
        const std::int64_t type = Integer(row, kSupplyType, 0);
        if (type != kSupplyToner && type != kSupplyTonerCartridge)
            continue;
        const std::int64_t max = Integer(row, kSupplyMax, -2);
        const std::int64_t level = Integer(row, kSupplyLevel, -2);
        if (level < 0 || max <= 0)
            continue; // other, unknown, or "some remaining"
        const int percent = static_cast<int>(std::min<std::int64_t>(100, level * 100 / max));
        // With several toners (a colour printer) the emptiest one counts.
        report->tonerPercent = report->tonerPercent < 0 ? percent : std::min(report->tonerPercent, percent);
    }
}

void ReadAlerts(const std::map<Oid, SnmpSession::Row>& rows, PrinterReport* report) {
    std::string texts;
    for (const auto& [index, row] : rows) {
        const std::string description = Printable(Text(row, kAlertDescription));
        const std::int64_t code = Integer(row, kAlertCode, 0);
        const std::int64_t group = Integer(row, kAlertGroup, 0);
        Condition condition;
        if (AlertCondition(code, group, &condition)) {
            ReportedCondition reported{condition, 0, description};
            if (condition == Condition::MediaEmpty) {
                const std::int64_t tray = Integer(row, kAlertGroupIndex, 0);
                reported.tray = tray > 0 && tray <= 255 ? static_cast<int>(tray) : 0;
            }
            report->conditions.push_back(reported);
        } else if (Integer(row, kAlertSeverity, 0) == kSeverityCritical) {
            report->conditions.push_back(
                {Condition::Unknown, 0, description.empty() ? "alert " + std::to_string(code) : description});
        }
        if (!description.empty())
            texts += (texts.empty() ? "" : "; ") + description;
    }
    if (!texts.empty())
        report->stateText = report->stateText.empty() ? texts : report->stateText + "; " + texts;
}

PrinterState StateOf(std::int64_t deviceStatus, std::int64_t printerStatus) {
    switch (printerStatus) {
    case 3:
        return PrinterState::Idle;
    case 4:
        return PrinterState::Printing;
    case 5:
        return PrinterState::WarmingUp;
    default:
        break;
    }
    return deviceStatus == 5 ? PrinterState::Stopped : PrinterState::Unknown; // down
}

// The SNMP version each agent answered, so that an SNMPv1 printer is not asked in SNMPv2c first on
// every poll.
struct KnownVersions {
    std::mutex mutex;
    std::map<std::string, std::int64_t> versions;
};

KnownVersions& TheKnownVersions() {
    static KnownVersions known;
    return known;
}

std::string AgentKey(const DeviceAddress& device) {
    return device.host + ":" + std::to_string(device.port) + "/" + device.community;
}

// A session with the agent's known version, that keeps the version it finds when it goes.
class AgentSession : public SnmpSession {
public:
    AgentSession(UdpPeer& peer, const DeviceAddress& device, int timeoutMs)
        : SnmpSession(peer, device.community, Clock::now() + std::chrono::milliseconds(timeoutMs)),
          key_(AgentKey(device)) {
        std::lock_guard lock(TheKnownVersions().mutex);
        auto it = TheKnownVersions().versions.find(key_);
        if (it != TheKnownVersions().versions.end())
            UseVersion(it->second);
    }
    // Keeps the version of an agent that answered.
    void Answered() {
        std::lock_guard lock(TheKnownVersions().mutex);
        TheKnownVersions().versions[key_] = version();
    }

private:
    std::string key_;
};

} // namespace

int ReadSnmpReport(const DeviceAddress& device, int timeoutMs, PrinterReport* report) {
    UdpPeer peer;
    if (!peer.Open(device.host, device.port))
        return TW_ERR_UNREACHABLE;
    AgentSession session(peer, device, timeoutMs);
    std::vector<ber::Binding> values;
    if (int asked =
            session.Get({kHrDeviceStatus, kHrPrinterStatus, kHrPrinterErrorState, kPrtConsoleText}, &values);
        asked != 0)
        return asked;
    session.Answered();
    *report = PrinterReport();
    report->state = StateOf(Integer(values, 0, 0), Integer(values, 1, 0));
    report->jobActive = report->state == PrinterState::Printing;
    report->stateText = Printable(Text(values, 3));
    const std::string bits = Text(values, 2);
    for (const ErrorBit& e : kErrorBits)
        if (BitSet(bits, e.bit))
            report->conditions.push_back({e.condition, 0, e.text});

    std::map<Oid, SnmpSession::Row> inputs, supplies, alerts;
    if (int walked = session.Walk(kPrtInputEntry,
                                  {kInputType, kInputDimUnit, kInputFeedDim, kInputXFeedDim,
                                   kInputMaxCapacity, kInputLevel, kInputMediaName},
                                  kMaxRows, &inputs);
        walked != 0)
        return walked;
    if (int walked =
            session.Walk(kPrtMarkerSuppliesEntry, {kSupplyType, kSupplyDescription, kSupplyMax, kSupplyLevel},
                         kMaxRows, &supplies);
        walked != 0)
        return walked;
    if (int walked = session.Walk(
            kPrtAlertEntry, {kAlertSeverity, kAlertGroup, kAlertGroupIndex, kAlertCode, kAlertDescription},
            kMaxRows, &alerts);
        walked != 0)
        return walked;
    ReadTrays(inputs, report);
    ReadToner(supplies, report);
    ReadAlerts(alerts, report);
    return 0;
}

int ReadSnmpDeviceId(const DeviceAddress& device, int timeoutMs, std::string* deviceId) {
    UdpPeer peer;
    if (!peer.Open(device.host, device.port))
        return TW_ERR_UNREACHABLE;
    AgentSession session(peer, device, timeoutMs);
    std::vector<ber::Binding> values;
    if (int asked =
            session.Get({kIeee1284DeviceId, kPrtGeneralPrinterName, kHrDeviceDescr, kSysDescr}, &values);
        asked != 0)
        return asked;
    session.Answered();
    const std::string given = Printable(Text(values, 0));
    if (given.find("MDL:") != std::string::npos) {
        *deviceId = given;
        return 0;
    }
    // No device ID object: one built from the printer's description, with its name as the model.
    std::string model;
    for (std::size_t i : {1, 2, 3})
        if (model.empty())
            model = Printable(Text(values, i));
    std::string maker = model.substr(0, model.find(' '));
    auto field = [](std::string text) {
        std::replace(text.begin(), text.end(), ';', ',');
        std::replace(text.begin(), text.end(), ':', ' ');
        return text;
    };
    *deviceId = "MFG:" + field(maker) + ";MDL:" + field(model) +
                ";CLS:PRINTER;DES:" + field(Printable(Text(values, 3))) + ";";
    return 0;
}

} // namespace twapi
