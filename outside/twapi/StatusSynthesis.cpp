// The mapping of a real printer's report onto a status block, by the table in README.md.
#include "outside/twapi/StatusSynthesis.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace twapi {

namespace {

// The conditions in the order they win: what stops printing and needs a hand first, then what only
// asks for attention. The first condition reported decides the status number.
struct ConditionRow {
    Condition condition;
    int statusNumber;
    // Opens Synthesis::reason when this row wins, so a changed name changes the trace text too.
    const char* name;
};
constexpr ConditionRow kConditionTable[] = {
    {Condition::ServiceNeeded, kStatusServiceCall, "service-needed"},
    {Condition::MediaJam, kStatusJam, "media-jam"},
    {Condition::CoverOpen, kStatusCoverOpen, "cover-open"},
    {Condition::CartridgeMissing, kStatusNoCartridge, "marker-supply-missing"},
    {Condition::TonerEmpty, kStatusTonerEmpty, "toner-empty"},
    {Condition::MediaEmpty, kStatusPaperOutTray1, "media-empty"},
    {Condition::MediaNeeded, kStatusManualFeed, "media-needed"},
    {Condition::OutputFull, kStatusOutputFull, "output-area-full"},
    {Condition::Unknown, kStatusPrinterError, "other"},
    {Condition::Offline, kStatusOffline, "offline"},
};

// Toner at or below this percent is nearly empty (warning bit 0x40), below kTonerLowPercent low (0x20),
// when the printer reports a level but no warning of its own.
constexpr int kTonerNearlyEmptyPercent = 5;
// Together the two limits give 0x40 at 1 to 5 percent, 0x20 at 6 to 9 and no bit from 10 upwards.
constexpr int kTonerLowPercent = 10;

// Gives the number MapReport starts from; a condition found in kConditionTable overwrites it. Idle
// and Unknown leave the switch for the return at the end, so a printer that names no state counts
// as ready rather than as failed.
int StateNumber(PrinterState state) {
    switch (state) {
    case PrinterState::Printing:
        return kStatusPrinting;
    case PrinterState::Processing:
        return kStatusProcessing;
    case PrinterState::WarmingUp:
        return kStatusWarmingUp;
    case PrinterState::PowerSaving:
        return kStatusPowerSaving;
    case PrinterState::Stopped:
        return kStatusOffline; // stopped with no reason given: printing is suspended
    case PrinterState::Idle:
    case PrinterState::Unknown:
        break;
    }
    return kStatusReady;
}

// MapReport asks this for the toner conditions. TonerLow and TonerNearlyEmpty have no row in
// kConditionTable, so they act through the warning bits and cannot win the table search.
bool Reports(const PrinterReport& report, Condition condition) {
    return std::any_of(report.conditions.begin(), report.conditions.end(),
                       [condition](const ReportedCondition& c) { return c.condition == condition; });
}

// The tray a paper-out names: the printer's own, else the first installed tray it reports empty.
int EmptyTray(const PrinterReport& report, const ReportedCondition& condition) {
    // Tray numbers count from 1, so 0 or less means the condition names no tray.
    if (condition.tray > 0)
        return condition.tray;
    // Index i is tray i + 1. A negative level means not reported and is not taken for empty:
    // installed trays with levels 60, -1 and 0 give tray 3.
    for (std::size_t i = 0; i < report.trays.size(); ++i)
        if (report.trays[i].present && report.trays[i].level == 0)
            return static_cast<int>(i) + 1;
    // With no tray to single out, the paper-out is put on tray 1, which leads to status 3001.
    return 1;
}

// PaperSizeCode turns its arguments short edge first before comparing, so a row written long edge
// first would not be found.
struct PaperSize {
    std::uint8_t code;
    int width; // hundredths of a millimetre, short edge first
    int length;
};
constexpr PaperSize kPaperSizes[] = {
    {0x0D, 29700, 42000}, {0x0E, 21000, 29700}, {0x0F, 14800, 21000}, {0x10, 10500, 14800},
    {0x18, 25700, 36400}, {0x19, 18200, 25700}, {0x3C, 12800, 18200}, {0x1E, 21590, 27940},
    {0x1F, 21590, 35560}, {0x20, 18415, 26670}, {0x21, 13970, 21590}, {0x22, 27940, 43180},
    {0x23, 21000, 33000}, {0x2B, 21590, 33020}, {0x50, 10477, 24130}, {0x51, 11000, 22000},
    {0x5A, 16200, 22900}, {0x5B, 9842, 19050},  {0x5C, 11400, 16200}, {0x48, 10000, 14800},
    {0x4B, 14800, 20000}, {0x2C, 17600, 25000}, {0x34, 7620, 12700},  {0x35, 10160, 15240},
};
// Allowed on each edge separately, the limit included. It absorbs rounding between units: 216 x
// 279 mm is 21600 x 27900, off by 10 and 40 from the 21590 x 27940 row, and still matches. A new
// row should differ from the others by more than twice this on one edge, or the table order
// decides where they overlap.
constexpr int kSizeTolerance = 150; // 1.5 mm
// The dimensions are known but match no row; kSizeNotDetected means there were no usable
// dimensions at all.
constexpr std::uint8_t kSizeCustom = 0x63;

struct NamedSize {
    const char* name;
    std::uint8_t code;
};
// Written in lower case because PaperSizeCodeOfName lowers its input before it compares.
constexpr NamedSize kNamedSizes[] = {
    {"a3", 0x0D},        {"a4", 0x0E},      {"a5", 0x0F},     {"a6", 0x10},       {"b4", 0x18},
    {"b5", 0x19},        {"b6", 0x3C},      {"letter", 0x1E}, {"legal", 0x1F},    {"executive", 0x20},
    {"statement", 0x21}, {"ledger", 0x22},  {"folio", 0x23},  {"com10", 0x50},    {"dl", 0x51},
    {"c5", 0x5A},        {"monarch", 0x5B}, {"c6", 0x5C},     {"postcard", 0x48},
};

// "8.5" or "210" in a unit -> hundredths of a millimetre; 0 when it is no number.
int Dimension(std::string_view number, bool inches) {
    // strtod reads up to a NUL, which a view into the middle of a name does not have at its end,
    // hence the copy.
    const std::string text(number);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end check refuses numbers with text after them. The upper bound keeps the product below
    // within int: 10000 inches come to 25400000.
    if (text.empty() || end != text.c_str() + text.size() || value <= 0 || value > 10000)
        return 0;
    // The added 0.5 rounds to the nearest unit, so 8.5 inches give 21590 even if the product falls
    // a hair short.
    return static_cast<int>(value * (inches ? 2540.0 : 100.0) + 0.5);
}

} // namespace

// Works in layers: the state's number, then the winning condition over it, then the toner
// warnings, and last the printer's state text. An idle printer with 7 percent toner and no
// conditions starts at 1000, gets warning bit 0x20 and ends at 2571.
Synthesis MapReport(const PrinterReport& report) {
    Synthesis out;
    out.statusNumber = StateNumber(report.state);
    out.reason = "state";
    bool decided = false;
    // The table is the outer loop, so its order decides and not the order of the report: a
    // cover-open listed before a media-jam still gives 4009.
    for (const ConditionRow& row : kConditionTable) {
        for (const ReportedCondition& c : report.conditions) {
            if (c.condition != row.condition)
                continue;
            out.statusNumber = row.statusNumber;
            out.reason = row.name;
            // The row's number fits tray 1, so the tray must be found before the number is final.
            // An empty tray 3 gives number 0, and the reason still says "media-empty tray 3".
            if (c.condition == Condition::MediaEmpty) {
                const int tray = EmptyTray(report, c);
                out.statusNumber = tray == 1   ? kStatusPaperOutTray1
                                   : tray == 2 ? kStatusPaperOutTray2
                                               : kStatusPrinterError; // no status of its own
                out.reason += " tray " + std::to_string(tray);
            }
            if (!c.text.empty())
                out.reason += ": " + c.text;
            decided = true;
            break;
        }
        // The break above leaves just the inner loop; without this one a later row could overwrite
        // the winner.
        if (decided)
            break;
    }
    // A negative tonerPercent means not reported. The test for 0 or more keeps it from passing as
    // a very low level.
    const bool nearlyEmpty = Reports(report, Condition::TonerNearlyEmpty) ||
                             (report.tonerPercent >= 0 && report.tonerPercent <= kTonerNearlyEmptyPercent);
    const bool low = Reports(report, Condition::TonerLow) ||
                     (report.tonerPercent >= 0 && report.tonerPercent < kTonerLowPercent);
    // Empty toner sets neither bit, whether a condition or a level of 0 tells it. Nearly empty is
    // tested first because a level of 5 or less makes low true as well, and one bit at most is
    // wanted.
    if (!Reports(report, Condition::TonerEmpty) && report.tonerPercent != 0) {
        if (nearlyEmpty)
            out.warningBits = kWarningTonerNearlyEmpty;
        else if (low)
            out.warningBits = kWarningTonerLow;
    }
    // The warning takes over the number from ready alone: a printing printer keeps 1002 and a jam
    // 4009, with the toner shown in the bits.
    if (out.warningBits != 0 && out.statusNumber == kStatusReady) {
        out.statusNumber = kStatusTonerLow;
        out.reason = nearlyEmpty ? "toner nearly empty" : "toner-low";
    }
    // The state text may already be in the reason through the condition's own text; it is not
    // added twice.
    if (!report.stateText.empty() && out.reason.find(report.stateText) == std::string::npos)
        out.reason += " (" + report.stateText + ")";
    return out;
}

std::uint8_t PaperSizeCode(int width, int length) {
    // Dimension answers 0 for text it cannot read, and that must end here instead of counting as a
    // custom size.
    if (width <= 0 || length <= 0)
        return kSizeNotDetected;
    // A sheet given as 29700 x 21000 becomes 21000 x 29700 and finds 0x0E.
    if (width > length)
        std::swap(width, length);
    for (const PaperSize& size : kPaperSizes)
        if (std::abs(size.width - width) <= kSizeTolerance &&
            std::abs(size.length - length) <= kSizeTolerance)
            return size.code;
    return kSizeCustom;
}

std::uint8_t PaperSizeCodeOfName(const std::string& name) {
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A self-describing name ends in "_WIDTHxHEIGHTmm" or "_WIDTHxHEIGHTin".
    const std::size_t last = lower.rfind('_');
    // Asks for at least three characters after the last underscore, so that something is left once
    // the two-letter unit is cut off.
    if (last != std::string::npos && lower.size() > last + 3) {
        std::string_view dims = std::string_view(lower).substr(last + 1);
        const bool inches = dims.ends_with("in");
        if (inches || dims.ends_with("mm")) {
            dims.remove_suffix(2);
            const std::size_t x = dims.find('x');
            // From here the dimensions decide alone: unreadable ones give kSizeNotDetected and
            // unlisted ones kSizeCustom, without a look at the names. "na_letter_8.5x11in" becomes
            // 21590 x 27940 and gives 0x1E.
            if (x != std::string_view::npos)
                return PaperSizeCode(Dimension(dims.substr(0, x), inches),
                                     Dimension(dims.substr(x + 1), inches));
        }
    }
    // The whole name must match: "A4" is found, "iso_a4" is not.
    for (const NamedSize& size : kNamedSizes)
        if (lower == size.name)
            return size.code;
    return kSizeNotDetected;
}

std::string SynthesiseStatusBlock(const PrinterReport& report) {
    const Synthesis mapped = MapReport(report);
    // Offsets that are not written below stay 0.
    std::string block(kStatusBlockSize, '\0');
    auto put = [&block](std::size_t offset, int value) { block[offset] = static_cast<char>(value & 0xFF); };
    put(0, 0xFF);
    put(3, 0xFC); // what follows the 4-byte header
    put(16, 0xC2);
    // Low byte first, unlike the warning bits at 117: 3001 is 0x0BB9 and is stored as B9, 0B.
    put(18, mapped.statusNumber);
    put(19, mapped.statusNumber >> 8);
    const bool busy = report.jobActive || report.state == PrinterState::Printing ||
                      report.state == PrinterState::Processing;
    put(41, busy ? 2 : 1);
    // A fixed field, bytes 45 to 108: a shorter host name is padded with spaces, not NULs, and a
    // longer one is cut.
    for (std::size_t i = 0; i < 64; ++i)
        block[45 + i] = i < report.ownerHost.size() ? report.ownerHost[i] : ' ';
    put(117, mapped.warningBits >> 8); // high byte first
    put(118, mapped.warningBits);
    // The cap at 100 also keeps a reported level from being read as the 255 that means not
    // reported.
    put(122, report.tonerPercent < 0 ? kTonerNotReported : std::min(report.tonerPercent, 100));
    // Sizes go to bytes 129 to 132 and levels to 135 to 138; a fifth tray has no place in the
    // block.
    for (std::size_t t = 0; t < 4; ++t) {
        const Tray* tray = t < report.trays.size() ? &report.trays[t] : nullptr;
        if (tray == nullptr || !tray->present) {
            put(129 + t, 0);
            // The mask in put turns -1 into 0xFF, which differs from the 0 of an installed but
            // empty tray.
            put(135 + t, -1); // not installed
            continue;
        }
        std::uint8_t code = PaperSizeCode(tray->widthHundredthsMm, tray->lengthHundredthsMm);
        // The name is the second choice, for a tray without dimensions. Dimensions that match no
        // row have already given kSizeCustom, and that stands.
        if (code == kSizeNotDetected && !tray->name.empty())
            code = PaperSizeCodeOfName(tray->name);
        put(129 + t, code);
        // A tray whose level is not reported shows full unless the printer says it is empty.
        put(135 + t, tray->level < 0 ? 100 : std::min(tray->level, 100));
    }
    return block;
}

} // namespace twapi
