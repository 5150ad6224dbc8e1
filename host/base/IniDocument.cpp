// Parsing, searching, editing and writing back the lines of one profile (INI) file.
#include "host/base/IniDocument.h"

#include "host/base/NoCase.h"

namespace host {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips spaces and tabs from both ends and returns a view into the caller's text, so the result
// is usable only while that text lives. Blank or empty input gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Classifies one line and keeps its raw text beside the parsed parts, so an untouched line is
// written back with its own spacing. A line that is neither blank, comment nor header counts as an
// entry, even without an equals sign.
IniDocument::Line IniDocument::ParseLine(std::string text) {
    Line line;
    std::string_view content = Trim(text);
    if (content.empty() || content.front() == ';') {
        // blank or comment: kept, never seen by reads
    } else if (content.front() == '[') {
        // Without a closing bracket, find gives npos and the rest of the line is the name; text
        // after the bracket is ignored. "[ Boot ] x" yields "Boot".
        content.remove_prefix(1);
        line.kind = Kind::Header;
        line.name = Trim(content.substr(0, content.find(']')));
    } else {
        line.kind = Kind::Entry;
        // The first equals sign splits the line, so "a=b=c" has name "a" and value "b=c". Without
        // one, the whole line is the name and the value stays empty.
        size_t equals = content.find('=');
        line.name = Trim(content.substr(0, equals));
        if (equals != std::string_view::npos)
            line.value = Trim(content.substr(equals + 1));
    }
    // The move must come last, because content is a view into text.
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument document;
    // One CRLF anywhere keeps the default line ending. The choice covers the whole document, so
    // mixed endings come out uniform.
    if (!bytes.empty() && bytes.find("\r\n") == std::string_view::npos)
        document.newline_ = "\n";
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        document.lines_.push_back(ParseLine(std::string(text)));
        // A last line without a newline consumes all that is left. A final newline adds no empty
        // line: "a\n" gives one line.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return document;
}

std::string IniDocument::Serialize() const {
    std::string bytes;
    for (const auto& line : lines_)
        bytes += line.text + newline_;
    return bytes;
}

// Only the first header with a matching name counts. The range runs from its header up to, but not
// including, the next header or the end of the document.
std::optional<IniDocument::Range> IniDocument::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::Header || !EqualNoCase(lines_[i].name, section))
            continue;
        size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Kind::Header)
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::FindKey(const Range& range, std::string_view key) const {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (lines_[i].kind == Kind::Entry && EqualNoCase(lines_[i].name, key))
            return i;
    }
    return std::nullopt;
}

// Gives the insertion point for new entries: with the header at 4, entries at 5 and 6 and a blank
// at 7, the answer is 7. Without entries it is the line right after the header.
size_t IniDocument::AfterLastEntry(const Range& range) const {
    size_t after = range.header + 1;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (lines_[i].kind == Kind::Entry)
            after = i + 1;
    }
    return after;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& line : lines_) {
        if (line.kind != Kind::Header)
            continue;
        // Repeated headers that differ at most in case are listed once, in the first one's
        // spelling.
        bool seen = false;
        for (const auto& name : names)
            seen = seen || EqualNoCase(name, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (auto range = FindSection(section)) {
        for (size_t i = range->header + 1; i < range->end; ++i) {
            if (lines_[i].kind == Kind::Entry)
                names.push_back(lines_[i].name);
        }
    }
    return names;
}

std::vector<std::string> IniDocument::SectionLines(std::string_view section) const {
    std::vector<std::string> result;
    if (auto range = FindSection(section)) {
        for (size_t i = range->header + 1; i < range->end; ++i) {
            const Line& line = lines_[i];
            if (line.kind != Kind::Entry)
                continue;
            // The value is empty for both "key" and "key=", so only the raw text tells them apart.
            // Spacing around the sign is dropped: "a = b" is returned as "a=b".
            bool hasValue = Trim(line.text).find('=') != std::string_view::npos;
            result.push_back(hasValue ? line.name + "=" + line.value : line.name);
        }
    }
    return result;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const {
    auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    auto index = FindKey(*range, key);
    if (!index)
        return std::nullopt;
    return lines_[*index].value;
}

bool IniDocument::HasSection(std::string_view section) const {
    return FindSection(section).has_value();
}

// Going through ParseLine gives the new line the header kind and name that FindSection looks for.
void IniDocument::AppendSection(std::string_view section) {
    lines_.push_back(ParseLine("[" + std::string(section) + "]"));
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    auto range = FindSection(section);
    if (!range) {
        AppendSection(section);
        // The new header is the last line, so this range holds no entries and the key lands
        // directly below it.
        range = FindSection(section);
    }
    if (auto index = FindKey(*range, key)) {
        // The key keeps the spelling the file gave it.
        lines_[*index] = ParseLine(lines_[*index].name + "=" + std::string(value));
        return;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(AfterLastEntry(*range)),
                  ParseLine(std::string(key) + "=" + std::string(value)));
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    auto range = FindSection(section);
    if (!range)
        return false;
    auto index = FindKey(*range, key);
    if (!index)
        return false;
    // Removes only the first match, the one Value reads. Erasing shifts later lines, so ranges and
    // indexes found earlier no longer hold.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
    return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
    auto range = FindSection(section);
    if (!range)
        return false;
    // Comments and blank lines up to the next header go along with the section.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
    return true;
}

void IniDocument::ReplaceSection(std::string_view section, const std::vector<std::string>& lines) {
    auto range = FindSection(section);
    if (!range) {
        AppendSection(section);
        range = FindSection(section);
    }
    // Blank lines and comments after the last entry stay, as they usually introduce the next section.
    size_t end = AfterLastEntry(*range);
    // Comments between the old entries are erased too. The returned iterator marks where the new
    // lines belong and stays valid because lines_ is not changed before the insert.
    auto first = lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1),
                              lines_.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<Line> replacement;
    for (const auto& text : lines)
        replacement.push_back(ParseLine(text));
    lines_.insert(first, replacement.begin(), replacement.end());
}

} // namespace host
