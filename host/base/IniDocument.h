// The lines of one profile (INI) file, read and edited with the Windows rules (private to host).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Sections and keys are matched without case; the first section and the first key of a name count.
// Lines are kept as they were, so that an edit changes only the lines it must.
class IniDocument {
public:
    // Reads the bytes of a file; CR LF and LF line ends are both understood, and edits keep the file's.
    static IniDocument Parse(std::string_view bytes);
    // The file's bytes: every line with the file's line end (CR LF for a new file).
    std::string Serialize() const;

    // Every section's name, once each, in file order.
    std::vector<std::string> SectionNames() const;
    // The key names of a section in file order; empty when the section is missing.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The "key=value" lines of a section (comments left out, blanks around key and value trimmed).
    std::vector<std::string> SectionLines(std::string_view section) const;
    // A key's value with blanks around it trimmed; nullopt when section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;

    // Sets a key, making the section and key when missing (a new key follows the section's last).
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes a key; false when there was none.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes a section with all its lines; false when there was none.
    bool DeleteSection(std::string_view section);
    // Makes a section hold exactly these lines ("key=value" each), making it when missing.
    void ReplaceSection(std::string_view section, const std::vector<std::string>& lines);

private:
    enum class Kind { Other, Header, Entry };
    struct Line {
        std::string text;
        Kind kind = Kind::Other;
        std::string name;  // the section of a header, the key of an entry (trimmed)
        std::string value; // the entry's value (trimmed)
    };
    struct Range {
        size_t header; // index of the header line
        size_t end;    // one past the section's last line
    };

    static Line ParseLine(std::string text);
    std::optional<Range> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const Range& range, std::string_view key) const;
    size_t AfterLastEntry(const Range& range) const;
    void AppendSection(std::string_view section);

    std::vector<Line> lines_;
    std::string newline_ = "\r\n";
};

} // namespace host
