// Compiles one resource script into a resource file.
//
// Statements: LANGUAGE; STRINGTABLE; DIALOG and DIALOGEX (CAPTION, STYLE, EXSTYLE, FONT, MENU, CLASS,
// and the controls CONTROL, LTEXT, CTEXT, RTEXT, ICON, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX,
// AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, GROUPBOX, EDITTEXT, LISTBOX, COMBOBOX); BITMAP; ICON;
// RCDATA and user-defined types (by number or name) from a file or inline data; WAVE; ACCELERATORS;
// VERSIONINFO. Names are numbers or strings; a name that is a #define'd number is that number.
//
// Text: strings are stored in UTF-16, decoded from the script's own encoding (UTF-8 unless
// "#pragma code_page" says 1252 or 932). Narrow strings of RCDATA and user-defined data are written in
// the code page of the resource's language (932 for Japanese, 1252 otherwise), as a script written in
// that code page would give them; L"..." strings in UTF-16.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orbrc {

struct CompileOptions {
    std::string script;
    std::vector<std::string> includeDirectories;
    std::map<std::string, std::string> defines;
};

struct CompileResult {
    bool ok = false;
    std::string error; // "file:line: what" when not ok
    std::vector<std::uint8_t> resourceFile;
    std::set<std::string> dependencies; // the script, its includes and the files it names
};

CompileResult CompileScript(const CompileOptions& options);

} // namespace orbrc
