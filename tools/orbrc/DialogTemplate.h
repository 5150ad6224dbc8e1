// Dialog templates in the binary forms Windows reads: DLGTEMPLATE (DIALOG) and DLGTEMPLATEEX
// (DIALOGEX), each followed by its items, every item DWORD-aligned.
#pragma once

#include "tools/orbrc/ResourceWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbrc {

// A name-or-ordinal field: an ordinal (0xFFFF then the WORD) or a NUL-terminated UTF-16 string.
struct NameOrOrdinal {
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::u16string text;
};

struct DialogItem {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t helpId = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t id = 0;      // a WORD in DLGTEMPLATE
    NameOrOrdinal windowClass; // the predefined classes as ordinals 0x80 (BUTTON) to 0x85 (COMBOBOX)
    NameOrOrdinal title;
};

struct Dialog {
    bool extended = false; // DIALOGEX
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t helpId = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;        // empty text: no menu
    NameOrOrdinal windowClass; // empty text: the dialog class
    std::u16string caption;
    bool hasFont = false; // written when the style has DS_SETFONT
    std::uint16_t pointSize = 0;
    std::uint16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t charset = 1; // DEFAULT_CHARSET
    std::u16string face;
    std::vector<DialogItem> items;
};

std::vector<std::uint8_t> SerializeDialog(const Dialog& dialog);

} // namespace orbrc
