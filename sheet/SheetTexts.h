// The program's string identifiers and the fixed texts it writes (Shift-JIS, as the sheet is printed on
// a Japanese system).
#pragma once

#include "host/base/WinTypes.h"

namespace sheettext {

// String table identifiers (sheetprt.rc).
inline constexpr host::UINT IDS_NOTICE_HEADER = 32789;
inline constexpr host::UINT IDS_GAUGE_FULL = 33280;  // v >= 76
inline constexpr host::UINT IDS_GAUGE_3 = 33281;     // 51 to 75
inline constexpr host::UINT IDS_GAUGE_2 = 33282;     // 26 to 50
inline constexpr host::UINT IDS_GAUGE_1 = 33283;     // 1 to 25
inline constexpr host::UINT IDS_GAUGE_EMPTY = 33284; // v <= 0
inline constexpr host::UINT IDS_NOTICE_TONER = 33539;
inline constexpr host::UINT IDS_NOTICE_DRUM = 33540;

// "枚" (sheets), "不明" (unknown), "ＭＳ ゴシック" in Shift-JIS.
inline constexpr char kSheets[] = "\x96\x87";
inline constexpr char kUnknownPaper[] = "\x95\x73\x96\xbe";
inline constexpr char kFontFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

inline constexpr char kDocumentName[] = "STATUS SHEET";
inline constexpr char kStartDocError[] = "StartDoc() Error Return\n";
inline constexpr char kErrorCaption[] = "Error";

} // namespace sheettext
