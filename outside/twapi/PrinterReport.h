// What a real printer reported in one poll, in the standard vocabulary both transports map into: the
// conditions of the IPP printer-state-reasons keywords (RFC 8011, PWG 5100.x), which the Printer MIB's
// error bits and alert codes (RFC 3805, RFC 2790) translate into one for one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twapi {

enum class PrinterState { Unknown, Idle, Processing, Printing, WarmingUp, PowerSaving, Stopped };

enum class Condition {
    Offline,          // offline-report, hrPrinterDetectedErrorState offline
    MediaEmpty,       // media-empty (with a tray), noPaper / inputTrayEmpty, alert 808
    MediaNeeded,      // media-needed: the manual feed slot waits for a sheet
    MediaJam,         // media-jam, jammed, alert 8
    CoverOpen,        // door-open / cover-open, doorOpen, alerts 3 and 501
    OutputFull,       // output-area-full, outputFull, alert 903
    TonerLow,         // toner-low, marker-supply-low, lowToner, alert 1104
    TonerNearlyEmpty, // a toner level at or below the nearly-empty mark
    TonerEmpty,       // toner-empty, marker-supply-empty, noToner, alert 1101
    CartridgeMissing, // marker-supply-missing, markerSupplyMissing
    ServiceNeeded,    // service-needed / other-error, serviceRequested
    Unknown,          // anything else the printer calls an error: kept with its text
};

struct ReportedCondition {
    Condition condition = Condition::Unknown;
    int tray = 0;     // MediaEmpty: the tray (1 based), 0 when the printer did not say
    std::string text; // the printer's own words, for the trace
};

struct Tray {
    bool present = false;
    int level = -1;            // percent, -1 when not reported
    int widthHundredthsMm = 0; // short edge, 0 when not reported
    int lengthHundredthsMm = 0;
    std::string name; // a media name ("iso_a4_210x297mm", "A4"), when dimensions are not reported
};

struct PrinterReport {
    PrinterState state = PrinterState::Unknown;
    std::vector<ReportedCondition> conditions;
    std::string stateText;   // the printer's own state text (message, alert descriptions)
    int tonerPercent = -1;   // -1 when not reported
    std::vector<Tray> trays; // trays 1 to 4 in order
    std::string ownerHost;   // the originating host of the current job as the block carries it
    bool jobActive = false;  // a job of the printer is in progress
};

// A printer's own words as a report keeps them: at most 200 characters, control characters as spaces
// (they go into traces and JSON).
inline std::string PrintableText(std::string text) {
    if (text.size() > 200)
        text.resize(200);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F)
            c = ' ';
    return text;
}

} // namespace twapi
