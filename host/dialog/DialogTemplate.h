// Dialog templates in the binary forms Windows stores them (DLGTEMPLATE and DLGTEMPLATEEX), read into
// what the dialog manager builds from them.
#pragma once

#include "host/window/UserTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A class, title or menu of a template: a string (in the system code page) or an ordinal.
struct TemplateName {
    WORD ordinal = 0; // set when the template gives 0xFFFF and a number
    std::string text;
    bool empty() const { return ordinal == 0 && text.empty(); }
};

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD id = 0;
    TemplateName className; // ordinals 0x80..0x85: Button, Edit, Static, ListBox, ScrollBar, ComboBox
    TemplateName title;     // an ordinal names a resource (an icon of a static control)
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName className;
    std::string title;
    // DS_SETFONT: the dialog font.
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charSet = 1; // DEFAULT_CHARSET
    std::string face;
    std::vector<DialogItemTemplate> items;
};

// Parses a template of `size` bytes (size unknown: pass a large bound and the template's own counts
// decide); nullopt when it is damaged or runs past the end.
std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size);

// The class name a template ordinal stands for ("Button", "Edit", ...), or null.
const char* PredefinedClassName(WORD ordinal);

inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

} // namespace host
