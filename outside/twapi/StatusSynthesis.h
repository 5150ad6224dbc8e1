// The status block of a real printer, made from what it reported, so that everything above the
// library reads it as it reads the simulated printer's (the layout is the one the monitor decodes).
#pragma once

#include "outside/twapi/PrinterReport.h"

#include <cstdint>
#include <string>

namespace twapi {

// Status numbers of the monitor's status table that the mapping uses (README: the mapping table).
inline constexpr int kStatusPrinterError = 0;
inline constexpr int kStatusReady = 1000;
inline constexpr int kStatusPrinting = 1002;
inline constexpr int kStatusOffline = 1006;
inline constexpr int kStatusWarmingUp = 1007;
inline constexpr int kStatusProcessing = 1009;
inline constexpr int kStatusPowerSaving = 1016;
inline constexpr int kStatusTonerLow = 2571;
inline constexpr int kStatusPaperOutTray1 = 3001;
inline constexpr int kStatusPaperOutTray2 = 3002;
inline constexpr int kStatusManualFeed = 3003;
inline constexpr int kStatusOutputFull = 4002;
inline constexpr int kStatusJam = 4009;
inline constexpr int kStatusCoverOpen = 4010;
inline constexpr int kStatusTonerEmpty = 4049;
inline constexpr int kStatusNoCartridge = 4065;
inline constexpr int kStatusServiceCall = 6000;

// Warning bits of the block: toner low and toner nearly empty.
inline constexpr std::uint16_t kWarningTonerLow = 0x20;
inline constexpr std::uint16_t kWarningTonerNearlyEmpty = 0x40;

inline constexpr int kStatusBlockSize = 256;
inline constexpr std::uint8_t kTonerNotReported = 255;
// Tray size codes of the block.
inline constexpr std::uint8_t kSizeNotDetected = 0xFF;

struct Synthesis {
    int statusNumber = kStatusPrinterError;
    std::uint16_t warningBits = 0;
    // What the trace keeps: the condition that chose the number, and the printer's own text.
    std::string reason;
};

// The status number and warning bits for a report, by the mapping table.
Synthesis MapReport(const PrinterReport& report);
// The size code of a sheet of these dimensions (either orientation), or kSizeNotDetected.
std::uint8_t PaperSizeCode(int widthHundredthsMm, int lengthHundredthsMm);
// The size code of a media name with its dimensions in it ("iso_a4_210x297mm", "na_letter_8.5x11in"),
// or of a plain name ("A4", "Letter"); kSizeNotDetected otherwise.
std::uint8_t PaperSizeCodeOfName(const std::string& name);
// The whole block: status number, activity, owner host, warning bits, toner, trays.
std::string SynthesiseStatusBlock(const PrinterReport& report);

} // namespace twapi
