// A recorded display list: the calls a driver core makes through the rendering module's table.
//
// Text form, one command per line, '#' starts a comment:
//   page              DsplStartPage; the commands up to the page's end are played once per band,
//                     after DsplMoveOrigin to the band's top line (0, 64 x band)
//   endpage           DsplEndPage
//   nop A B C         the table's DsplNop entry (slot 5) with three values
//   reset KEY=VALUE.. DsplResetDoc with a new host record: the current one with these job keys changed
//   enddoc            DsplEndDoc (a page still open stays open until then)
//   closedoc          DsplCloseDoc
//   band N            within a page: the commands up to the next band line (or the page's end) are
//                     played in band N only, after the commands before the page's first band line, which
//                     are played in every band
// Drawing commands (inside a page they are played in every band):
//   record TYPE FLAGS COUNT DATA..   DsplPlayRecord: header (flags, type, count) and the data values, i16
//                                    or, with flag 0x80, i32; refused when the data is shorter than the
//                                    type and count need
//   beginpath FLAGS, endpath FLAGS   DsplBeginPath, DsplEndPath
//   clip FLAGS X0 Y0 X1 Y1           DsplSetClip (i16 values, i32 with flag 0x80)
//   fillrect X0 Y0 X1 Y1 COLOUR      DsplFillRect; fillrect16 the same with i16 values
//   origin X Y                       DsplMoveOrigin
//   pen STYLE MITER WIDTH COLOUR SECOND DASH..        DsplSetPen (DASH entries i32)
//   brush STYLE HATCH COLOUR BACKGROUND PATTERN..     DsplSetBrush (PATTERN bytes)
//   textcolor COLOUR                 DsplSetTextColor (COLOUR in bytes 1 to 3)
//   mix MIX                          DsplSetMix
//   bitblt F B X0 Y0 X1 Y1 SX0 SY0 SX1 SY1 MX MY [source BYTES..] [mask BYTES..]
//                                    DsplBitBlt: ROP3 values, destination, source rectangle, mask origin
//                                    and the whole source and mask bitmaps (header included); without
//                                    "source" or "mask" that bitmap is null. A bitmap shorter than its
//                                    header describes is refused. bitblt16 the same with i16 values.
//   glyph X Y NUMBER WIDTH HEIGHT ROWS..   DsplGlyph (ROWS bytes); glyph16 the same in the 16-bit forms
//   releaseglyph N                   DsplReleaseGlyph
// A data value may be given a width of its own: b:V one byte, w:V 16 bits, d:V 32 bits.
#pragma once

#include "host/base/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace driver {

struct DisplayCommand {
    enum class Kind {
        kPage,
        kEndPage,
        kNop,
        kReset,
        kEndDoc,
        kCloseDoc,
        kBand,
        kRecord,
        kBeginPath,
        kEndPath,
        kClip,
        kFillRect,
        kFillRect16,
        kOrigin,
        kPen,
        kBrush,
        kTextColor,
        kMix,
        kBitBlt,
        kBitBlt16,
        kGlyph,
        kGlyph16,
        kReleaseGlyph,
    };
    Kind kind;
    std::vector<host::DWORD> values;                          // kNop, kOrigin, kBand
    std::vector<std::pair<std::string, std::string>> changes; // kReset
    int line = 0;
    std::vector<host::BYTE> record; // drawing commands: the record the entry receives (a header for kRecord)
    std::vector<host::BYTE> data;   // kRecord: the record data
    std::string text;               // drawing commands: the line as written, for the call log
    // kBitBlt, kBitBlt16: the source rectangle, mask origin and the bitmaps (none: null).
    std::vector<host::BYTE> sourceRect;
    std::vector<host::BYTE> maskOrigin;
    std::optional<std::vector<host::BYTE>> source;
    std::optional<std::vector<host::BYTE>> mask;
};

// Whether a command belongs to the page around it (drawn in its bands, or a band line).
bool IsBandCommand(DisplayCommand::Kind kind);

using DisplayList = std::vector<DisplayCommand>;

// Parses the text form; nullopt with "line N: what" in `error`.
std::optional<DisplayList> ParseDisplayList(std::string_view text, std::string& error);

} // namespace driver
