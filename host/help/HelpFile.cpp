// Reading a help file: topics, control texts, and the text of a topic for host's own help window.
#include "host/help/HelpFile.h"

#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"

#include <cctype>
#include <cstring>

namespace host::help {

// Reads topics and control texts from a help file loaded as a data-only module, and turns a
// topic's HTML into plain text. The constructor loads the module and the destructor frees it; in
// between, lookups go by 16-bit id and answer copies, so a result may outlive the object. A null
// or empty path, or a failed load, leaves the module null, and the lookups then answer nothing.
// The pair table search and the HTML conversion need no open file.
HelpFile::HelpFile(const char* path) {
    if (path != nullptr && path[0] != '\0')
        module_ = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

HelpFile::~HelpFile() {
    if (module_ != nullptr)
        FreeLibrary(module_);
}

std::optional<std::string> HelpFile::Topic(DWORD context) const {
    // Without the range check an id would be cut to its low 16 bits, and 0x12345678 would look up
    // topic 0x5678.
    if (module_ == nullptr || context > 0xFFFF) // resource ids are 16 bits
        return std::nullopt;
    HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(context), "HTML");
    if (found == nullptr)
        return std::nullopt;
    const void* data = LockResource(LoadResource(module_, found));
    const DWORD size = SizeofResource(module_, found);
    if (data == nullptr || size == 0)
        return std::nullopt;
    // The length comes from the resource's size, because resource data need not end in a null.
    return std::string(static_cast<const char*>(data), size);
}

std::optional<std::string> HelpFile::Text(DWORD helpId) const {
    if (module_ == nullptr || helpId > 0xFFFF)
        return std::nullopt;
    // Holds 1023 bytes and the terminator; a longer text is cut. An empty string counts as
    // missing, since LoadStringA then answers 0.
    char text[1024] = {};
    if (LoadStringA(module_, helpId, text, sizeof text) <= 0)
        return std::nullopt;
    return std::string(text);
}

std::optional<DWORD> HelpIdOf(const DWORD* pairs, int controlId) {
    if (pairs == nullptr)
        return std::nullopt;
    // The table must end with a zero control id. A control whose id is 0 is therefore never found,
    // and the first of two equal ids wins.
    for (; pairs[0] != 0; pairs += 2)
        if (pairs[0] == static_cast<DWORD>(controlId))
            return pairs[1];
    return std::nullopt;
}

namespace {

// The character an entity (without '&' and ';') stands for, UTF-8; empty when unknown.
std::string Entity(const std::string& name) {
    // Names are compared exactly, so case matters and a numeric form such as #39 is unknown.
    static const struct {
        const char* name;
        const char* text;
    } known[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto& entry : known)
        if (name == entry.name)
            return entry.text;
    return {};
}

// Expects the name in lower case without attributes. A slash stays part of the name, hence both
// "br" and "br/".
bool StartsBlock(const std::string& tag) {
    static const char* blocks[] = {"p", "/p", "br", "br/", "h1", "/h1", "h2", "/h2", "li", "/li", "tr", "div", "/div", "dt", "dd"};
    for (const char* block : blocks)
        if (tag == block)
            return true;
    return false;
}

} // namespace

std::string TextOfHtml(const std::string& html) {
    std::string text;
    bool hidden = false, space = false;
    // White space is only remembered, and written as one space before the next piece. A run of
    // blanks so collapses to one, and no line begins with a blank.
    const auto put = [&](const std::string& piece) {
        if (space && !text.empty() && text.back() != '\n')
            text += ' ';
        space = false;
        text += piece;
    };
    for (std::size_t at = 0; at < html.size();) {
        const char c = html[at];
        if (c == '<') {
            const std::size_t end = html.find('>', at);
            // A tag that never closes drops the rest: "text <unclosed" gives "text".
            if (end == std::string::npos)
                break;
            std::string tag = html.substr(at + 1, end - at - 1);
            tag = tag.substr(0, tag.find_first_of(" \t\r\n"));
            for (char& letter : tag)
                letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            if (tag == "head" || tag == "style" || tag == "script")
                hidden = true;
            else if (tag == "/head" || tag == "/style" || tag == "/script")
                hidden = false;
            else if (!hidden && StartsBlock(tag) && !text.empty() && text.back() != '\n') {
                // Reached only when the text does not already end a line, so "</p><ul><li>" makes
                // one break, not two.
                text += '\n';
                space = false;
            }
            if (!hidden && tag == "li")
                put("- ");
            at = end + 1;
            continue;
        }
        ++at;
        if (hidden)
            continue;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = true;
            continue;
        }
        if (c == '&') {
            const std::size_t end = html.find(';', at);
            // The position is already past the '&', so "&amp;" measures 3. An '&' with no ';'
            // within 8 characters is kept as a plain character, while a short unknown entity is
            // dropped.
            if (end != std::string::npos && end - at <= 8) {
                put(Entity(html.substr(at, end - at)));
                at = end + 1;
                continue;
            }
        }
        put(std::string(1, c));
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

} // namespace host::help
