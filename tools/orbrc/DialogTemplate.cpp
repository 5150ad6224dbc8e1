// Writes DIALOG and DIALOGEX templates with their items in the binary forms Windows reads.
#include "tools/orbrc/DialogTemplate.h"

#include "tools/orbrc/ByteBuffer.h"

namespace orbrc {

namespace {

// Serialises a dialog into one run of bytes: header, menu, class, caption, optional font, then the
// items. A reader finds the fields purely by position, so the order of the writes is the format
// itself. The extended flag selects the layout of the header, the font and each item, and these
// branches have to stay in step.
constexpr std::uint32_t DS_SETFONT = 0x40;

// An empty text leaves only the terminator, a single zero WORD, which stands for no menu or the
// default class.
void WriteNameOrOrdinal(ByteBuffer& out, const NameOrOrdinal& value) {
    if (value.isOrdinal) {
        out.U16(0xFFFF);
        out.U16(value.ordinal);
    } else {
        out.Utf16Z(value.text);
    }
}

// The casts keep the bit pattern, so -1 is written as 0xFFFF.
void WriteCoordinates(ByteBuffer& out, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    out.U16(static_cast<std::uint16_t>(x));
    out.U16(static_cast<std::uint16_t>(y));
    out.U16(static_cast<std::uint16_t>(cx));
    out.U16(static_cast<std::uint16_t>(cy));
}

} // namespace

std::vector<std::uint8_t> SerializeDialog(const Dialog& dialog) {
    ByteBuffer out;
    // The style bit decides, because a reader uses that same bit to tell whether font fields
    // follow the caption.
    bool font = (dialog.style & DS_SETFONT) != 0;
    if (dialog.extended) {
        out.U16(1);      // dlgVer
        out.U16(0xFFFF); // signature
        out.U32(dialog.helpId);
        out.U32(dialog.exStyle);
        out.U32(dialog.style);
    } else {
        // The plain form puts the style before the extended style, the reverse of DIALOGEX.
        out.U32(dialog.style);
        out.U32(dialog.exStyle);
    }
    out.U16(static_cast<std::uint16_t>(dialog.items.size()));
    WriteCoordinates(out, dialog.x, dialog.y, dialog.cx, dialog.cy);
    WriteNameOrOrdinal(out, dialog.menu);
    WriteNameOrOrdinal(out, dialog.windowClass);
    out.Utf16Z(dialog.caption);
    if (font) {
        out.U16(dialog.pointSize);
        if (dialog.extended) {
            out.U16(dialog.weight);
            out.U8(dialog.italic);
            out.U8(dialog.charset);
        }
        out.Utf16Z(dialog.face);
    }
    for (const DialogItem& item : dialog.items) {
        // The strings before an item vary in length, so padding is needed ahead of each one, the
        // first included.
        out.Align(4);
        if (dialog.extended) {
            out.U32(item.helpId);
            out.U32(item.exStyle);
            out.U32(item.style);
            WriteCoordinates(out, item.x, item.y, item.cx, item.cy);
            out.U32(item.id);
        } else {
            out.U32(item.style);
            out.U32(item.exStyle);
            WriteCoordinates(out, item.x, item.y, item.cx, item.cy);
            // Only the low 16 bits fit here: an id of 0xFFFFFFFF becomes 0xFFFF.
            out.U16(static_cast<std::uint16_t>(item.id));
        }
        WriteNameOrOrdinal(out, item.windowClass);
        WriteNameOrOrdinal(out, item.title);
        out.U16(0); // no creation data
    }
    return out.Take();
}

} // namespace orbrc
