// Applies the sections and values of a .reg file to the registry.
#include "tools/orbreg/RegImport.h"

#include "tools/orbreg/KeyAddress.h"
#include "tools/orbreg/KeyTree.h"
#include "tools/orbreg/RegValueText.h"

#include "host/registry/UniqueKey.h"

#include <vector>

namespace orbreg {

namespace {

using namespace host;

// Imports .reg text in one pass: physical lines are joined into logical ones, and the Importer
// hands each to Section or Value by its first character. Section opens the key that the following
// Value calls write to, so the order of lines matters. Both report a fault by filling a text, and
// Run stops at the first one, adding the line number. Changes are made at once and are not rolled
// back.
struct Line {
    size_t number; // of its first physical line
    std::string text;
};

// Removes the carriage return of CRLF files too, so the later checks see the true last character.
// Blanks after a continuation backslash do not hide it.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Physical lines joined where one ends in a backslash (only value lines continue: a section never does).
std::vector<Line> LogicalLines(std::string_view text) {
    std::vector<Line> lines;
    bool continuing = false;
    size_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view physical = TrimRight(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (continuing)
            physical = TrimLeft(physical);
        const bool continues = !physical.empty() && physical.back() == '\\' && physical.front() != '[' &&
                               (continuing || physical.find('=') != std::string_view::npos);
        if (continues)
            physical.remove_suffix(1);
        // The joined line keeps the number of its first part, so a fault in a wrapped hex list is
        // reported where the value begins.
        if (continuing)
            lines.back().text += physical;
        else
            lines.push_back({number, std::string(physical)});
        continuing = continues;
    }
    return lines;
}

// Meant for one text: the open key and the string format carry over from line to line, and
// wideStrings_ is never set back to false.
class Importer {
public:
    bool Run(std::string_view text, std::string& error) {
        if (text.size() >= 2 &&
            ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
            error = "line 1: UTF-16 text; save the file in the system code page";
            return false;
        }
        // Without this the byte order mark would stand before the header and make the comparison
        // below fail.
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        bool header = false;
        for (const Line& line : LogicalLines(text)) {
            std::string_view content = TrimLeft(line.text);
            if (content.empty() || content.front() == ';')
                continue;
            std::string what;
            // The first line that is neither blank nor a comment must be one of the two headers,
            // so nothing is changed in the registry by a file of another kind.
            if (!header) {
                if (content == "REGEDIT4") {
                    header = true;
                } else if (content == "Windows Registry Editor Version 5.00") {
                    // The version 5.00 header also means that string types given as hex hold
                    // UTF-16, which ParseValueData has to convert.
                    header = wideStrings_ = true;
                } else {
                    what = "not a registry file (no REGEDIT4 header)";
                }
            } else if (content.front() == '[') {
                Section(content, what);
            } else if (content.front() == '"' || content.front() == '@') {
                Value(content, what);
            } else {
                what = "neither a [key] nor a value";
            }
            // An empty text means success; Section and Value have no other way to signal a fault.
            if (!what.empty()) {
                error = "line " + std::to_string(line.number) + ": " + what;
                return false;
            }
        }
        // Reached without a header only when the text has nothing but blank lines and comments.
        if (!header) {
            error = "line 1: not a registry file (no REGEDIT4 header)";
            return false;
        }
        return true;
    }

private:
    void Section(std::string_view content, std::string& what) {
        // The previous key is dropped first, so after a [-KEY] line no key is open and a value
        // there is refused instead of landing in an earlier key.
        key_.reset();
        keyText_.clear();
        // The last bracket closes the line, so a key name may itself contain one: [HKLM\a]b] names
        // a]b below the root.
        const size_t close = content.rfind(']');
        if (close == std::string_view::npos || TrimLeft(content.substr(close + 1)).size() > 0) {
            what = "a [key] line must end with ]";
            return;
        }
        std::string_view name = content.substr(1, close - 1);
        const bool remove = !name.empty() && name.front() == '-';
        if (remove)
            name.remove_prefix(1);
        KeyAddress address;
        if (!ParseKeyAddress(name, address)) {
            what = std::string(name) + ": unknown root key";
            return;
        }
        if (remove) {
            LONG result = DeleteKeyTree(address.root, address.subKey);
            // A key that is already absent counts as deleted, so the same file can be applied
            // twice.
            if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
                what = address.Text() + ": " + ErrorText(result);
            return;
        }
        // Opens the key if it exists and creates it otherwise; its existing values stay unless the
        // file names them.
        LONG result = RegCreateKeyExA(address.root, address.subKey.c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key_.put(), nullptr);
        if (result != ERROR_SUCCESS) {
            what = address.Text() + ": " + ErrorText(result);
            return;
        }
        keyText_ = address.Text();
    }

    void Value(std::string_view content, std::string& what) {
        std::string name;
        size_t pos = 0;
        if (content.front() == '@') {
            // The name stays empty, which is how the registry addresses a key's default value.
            pos = 1;
        } else if (!ParseQuoted(content, pos, name)) {
            what = "value name without its closing quote";
            return;
        }
        std::string_view rest = TrimLeft(content.substr(pos));
        if (rest.empty() || rest.front() != '=') {
            what = "= missing after the value name";
            return;
        }
        rest = TrimLeft(rest.substr(1));
        // Checked after the syntax of the name, so a malformed line is reported as such even
        // outside a key.
        if (!key_) {
            what = "value outside of a [key]";
            return;
        }
        // An exact comparison is enough because trailing blanks were cut when the lines were
        // joined. As with keys, deleting a missing value is fine.
        if (rest == "-") {
            LONG result = RegDeleteValueA(key_.get(), name.c_str());
            if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
                what = keyText_ + ": " + ErrorText(result);
            return;
        }
        DWORD type = 0;
        std::string data;
        if (!ParseValueData(rest, wideStrings_, type, data, what))
            return;
        // For quoted strings the size includes the NUL that ParseValueData appended.
        LONG result =
            RegSetValueExA(key_.get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size()));
        if (result != ERROR_SUCCESS)
            what = keyText_ + ": " + ErrorText(result);
    }

    // The key of the latest section, empty before the first one and after a deletion.
    UniqueKey key_;
    std::string keyText_;
    bool wideStrings_ = false;
};

} // namespace

// A new Importer for each call keeps the open key and string format of one text from reaching the
// next.
bool ImportRegText(std::string_view text, std::string& error) {
    Importer importer;
    return importer.Run(text, error);
}

} // namespace orbreg
