// Parsing the text form of a recorded display list into the rendering module's drawing commands.
#include "outside/driver/DisplayList.h"

#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/BitmapRows.h"
#include "render/dspl/RecordLayout.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace driver {

namespace {

using Kind = DisplayCommand::Kind;

// A new drawing word needs an entry here, a case in BuildDrawing to lay out its record and a case
// in DriverCore::PlayDrawing to call its entry; without them it falls into their default branches
// and fails.
const std::map<std::string, Kind, std::less<>> kDrawingCommands = {
    {"record", Kind::kRecord},     {"beginpath", Kind::kBeginPath},
    {"endpath", Kind::kEndPath},   {"clip", Kind::kClip},
    {"fillrect", Kind::kFillRect}, {"fillrect16", Kind::kFillRect16},
    {"origin", Kind::kOrigin},     {"pen", Kind::kPen},
    {"brush", Kind::kBrush},       {"textcolor", Kind::kTextColor},
    {"mix", Kind::kMix},           {"bitblt", Kind::kBitBlt},
    {"bitblt16", Kind::kBitBlt16}, {"glyph", Kind::kGlyph},
    {"glyph16", Kind::kGlyph16},   {"releaseglyph", Kind::kReleaseGlyph},
};

// Base 0 lets the prefix choose the radix: "0x10" is 16, "010" is 8 and "10" is 10. The whole word
// must be used up, so "12x" fails; the empty word needs its own test because strtoll stops at its
// terminator at once.
bool ParseNumber(const std::string& word, long long& value) {
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return !word.empty() && *end == '\0';
}

// Appends one value of `width` bytes (or the width its prefix names) in little-endian order.
bool AppendValue(std::vector<host::BYTE>& bytes, std::string word, int width) {
    // A prefix overrides the width the caller asked for: "w:0x1234" adds 34 12 even where one byte
    // is the default. An unknown letter gives width 0, which is refused below.
    if (word.size() > 2 && word[1] == ':') {
        width = word[0] == 'b' ? 1 : word[0] == 'w' ? 2 : word[0] == 'd' ? 4 : 0;
        word = word.substr(2);
    }
    long long value = 0;
    if (width == 0 || !ParseNumber(word, value))
        return false;
    // The shift works on the unsigned form, so negative values come out in two's complement: -2 in
    // two bytes is fe ff. Bits above the width are dropped without an error, so 0x12345 in two
    // bytes becomes 45 23.
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<host::BYTE>(static_cast<unsigned long long>(value) >> (8 * i)));
    return true;
}

// Builds the record of a drawing command from its words; an error text, empty on success.
std::string BuildDrawing(DisplayCommand& command, std::vector<std::string> words) {
    std::vector<host::BYTE>& r = command.record;
    // Packs every word from index `from` to the end at one default width; with no words left it
    // adds nothing and succeeds. It serves the open-ended tails such as record data, dashes and
    // patterns.
    const auto take = [&](std::vector<host::BYTE>& bytes, std::size_t from, int width) {
        for (std::size_t i = from; i < words.size(); ++i) {
            if (!AppendValue(bytes, words[i], width))
                return "not a value: " + words[i];
        }
        return std::string();
    };
    // Packs exactly the first `count` words, each at its own width, and ignores any after them.
    // Pen, brush and bitblt rely on that, since they read their tails separately.
    const auto fixed = [&](std::size_t count, const std::vector<int>& widths) {
        if (words.size() < count)
            return std::string("too few values");
        for (std::size_t i = 0; i < count; ++i) {
            if (!AppendValue(r, words[i], widths[i]))
                return "not a value: " + words[i];
        }
        return std::string();
    };
    long long flags = 0;
    switch (command.kind) {
    case Kind::kRecord: {
        if (words.size() < 3)
            return "record takes TYPE FLAGS COUNT DATA..";
        long long type = 0, count = 0;
        if (!ParseNumber(words[0], type) || !ParseNumber(words[1], flags) || !ParseNumber(words[2], count))
            return "record takes TYPE FLAGS COUNT DATA..";
        // The header is eight bytes: flags at offset 1, the type at 2 and the count at 4. Type 3,
        // flags 0 and count 2 give 00 00 03 00 02 00 00 00.
        r = {0, static_cast<host::BYTE>(flags), 0, 0, 0, 0, 0, 0};
        drvkeys::WriteAt<host::WORD>(r.data(), 2, static_cast<host::WORD>(type));
        drvkeys::WriteAt<host::DWORD>(r.data(), 4, static_cast<host::DWORD>(count));
        if (std::string e = take(command.data, 3, (flags & dspl::kRecordWide) != 0 ? 4 : 2); !e.empty())
            return e;
        // The size check comes after the data is packed because it may have to look at the data
        // itself, and it keeps a record that is too short from reaching the module.
        const auto needed =
            dspl::RecordDataSize(static_cast<host::BYTE>(flags), static_cast<host::WORD>(type),
                                 static_cast<host::DWORD>(count), command.data.data(), command.data.size());
        if (!needed)
            return "the record's data (" + std::to_string(command.data.size()) +
                   " bytes) is shorter than its type and count need";
        return "";
    }
    case Kind::kBeginPath:
    case Kind::kEndPath:
        if (words.size() != 1 || !ParseNumber(words[0], flags))
            return "takes FLAGS";
        r = {0, static_cast<host::BYTE>(flags), 0, 0};
        return "";
    case Kind::kClip:
        if (words.size() != 5 || !ParseNumber(words[0], flags))
            return "clip takes FLAGS X0 Y0 X1 Y1";
        // The corners follow a four-byte header, so without width prefixes the record is 12 bytes
        // long, or 20 when the wide flag is set.
        r = {0, static_cast<host::BYTE>(flags), 0, 0};
        return take(r, 1, (flags & dspl::kRecordWide) != 0 ? 4 : 2);
    case Kind::kFillRect:
    case Kind::kFillRect16: {
        const int width = command.kind == Kind::kFillRect ? 4 : 2;
        if (words.size() != 5)
            return "takes X0 Y0 X1 Y1 COLOUR";
        return fixed(5, {width, width, width, width, 4});
    }
    // The two values go into the record as 32-bit numbers, not into `values`;
    // DriverCore::PlayDrawing copies them back out as a point.
    case Kind::kOrigin:
        if (words.size() != 2)
            return "origin takes X Y";
        return fixed(2, {4, 4});
    case Kind::kPen: {
        if (words.size() < 5)
            return "pen takes STYLE MITER WIDTH COLOUR SECOND DASH..";
        r = {0, 0};
        if (std::string e = fixed(5, {2, 2, 2, 4, 4}); !e.empty())
            return e;
        // Every word after the five fixed ones is a dash. Seven words mean two dashes, stored as
        // 02 00 00 00 at offset 16, behind two zero bytes and 14 bytes of fixed values.
        const std::size_t dashes = words.size() - 5;
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<host::BYTE>(dashes >> (8 * i)));
        return take(r, 5, 4);
    }
    case Kind::kBrush: {
        if (words.size() < 4)
            return "brush takes STYLE HATCH COLOUR BACKGROUND PATTERN..";
        r = {0, 0};
        if (std::string e = fixed(4, {1, 1, 4, 4}); !e.empty())
            return e;
        // The pattern is packed apart from the record because its length in bytes goes in front of
        // it, and the number of words does not give that length: "1 w:2" is two words but three
        // bytes, 01 02 00.
        std::vector<host::BYTE> pattern;
        if (std::string e = take(pattern, 4, 1); !e.empty())
            return e;
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<host::BYTE>(pattern.size() >> (8 * i)));
        r.insert(r.end(), pattern.begin(), pattern.end());
        return "";
    }
    case Kind::kTextColor: {
        long long colour = 0;
        if (words.size() != 1 || !ParseNumber(words[0], colour))
            return "textcolor takes COLOUR";
        // Only the low 24 bits are kept, lowest byte first after a zero byte: 0x123456 becomes 00
        // 56 34 12.
        r = {0, static_cast<host::BYTE>(colour), static_cast<host::BYTE>(colour >> 8),
             static_cast<host::BYTE>(colour >> 16)};
        return "";
    }
    case Kind::kMix:
        if (words.size() != 1)
            return "mix takes MIX";
        r = {0, 0};
        return fixed(1, {2});
    case Kind::kBitBlt:
    case Kind::kBitBlt16: {
        const int width = command.kind == Kind::kBitBlt ? 4 : 2;
        if (words.size() < 12)
            return "takes F B X0 Y0 X1 Y1 SX0 SY0 SX1 SY1 MX MY [source BYTES..] [mask BYTES..]";
        r = {0, 0};
        if (std::string e = fixed(6, {1, 1, width, width, width, width}); !e.empty())
            return e;
        // Words 6 to 9 are the source rectangle and words 10 and 11 the mask origin. They stay out
        // of the record because the entry takes each through a pointer of its own.
        for (std::size_t i = 6; i < 12; ++i) {
            if (!AppendValue(i < 10 ? command.sourceRect : command.maskOrigin, words[i], width))
                return "not a value: " + words[i];
        }
        // Points at the bitmap that the following bytes belong to. It is null until "source" or
        // "mask" appears, so a byte before either word is an error.
        std::optional<std::vector<host::BYTE>>* bitmap = nullptr;
        for (std::size_t i = 12; i < words.size(); ++i) {
            if (words[i] == "source" || words[i] == "mask") {
                bitmap = words[i] == "source" ? &command.source : &command.mask;
                // Creates the bitmap even if no bytes follow, which keeps an empty bitmap distinct
                // from an absent one; repeating the keyword starts that bitmap again from nothing.
                bitmap->emplace();
            } else if (bitmap == nullptr || !AppendValue(**bitmap, words[i], 1)) {
                return "not a bitmap value: " + words[i];
            }
        }
        // A bitmap is passed to the module without its size, so its header must be checked against
        // the real length here.
        for (const auto* b : {&command.source, &command.mask}) {
            if (*b && !dspl::SourceBitmapFits((*b)->data(), (*b)->size()))
                return "a bitmap (" + std::to_string((*b)->size()) +
                       " bytes) is shorter than its header describes";
        }
        return "";
    }
    case Kind::kGlyph:
    case Kind::kGlyph16: {
        if (words.size() < 5)
            return "takes X Y NUMBER WIDTH HEIGHT ROWS..";
        std::vector<host::BYTE> rows;
        if (std::string e = take(rows, 5, 1); !e.empty())
            return e;
        const bool wide = command.kind == Kind::kGlyph;
        // The position follows a zeroed header of eight bytes in the wide form or four in the
        // 16-bit form, which puts X at offset 8 or 4.
        r.assign(wide ? 8 : 4, 0);
        std::vector<host::BYTE>& g = command.data;
        if (!AppendValue(r, words[0], wide ? 4 : 2) || !AppendValue(r, words[1], wide ? 4 : 2) ||
            !AppendValue(g, words[2], 2))
            return "not a value";
        // Pads the two-byte glyph number so that the 32-bit fields after it begin at offset 4.
        if (wide)
            g.insert(g.end(), {0, 0});
        // The rows were packed first so that their byte count is known here. In the wide form a
        // glyph with three row bytes has the count 03 00 00 00 at offset 4 and its rows from
        // offset 16.
        const auto count = static_cast<long long>(rows.size());
        if (!AppendValue(g, std::to_string(count), wide ? 4 : 2) || !AppendValue(g, words[3], wide ? 4 : 2) ||
            !AppendValue(g, words[4], wide ? 4 : 2))
            return "not a value";
        g.insert(g.end(), rows.begin(), rows.end());
        return "";
    }
    case Kind::kReleaseGlyph:
        if (words.size() != 1)
            return "releaseglyph takes N";
        return fixed(1, {4});
    default:
        return "not a drawing command";
    }
}

} // namespace

bool IsBandCommand(DisplayCommand::Kind kind) {
    return kind == Kind::kNop || kind == Kind::kBand || kind >= Kind::kRecord;
}

std::optional<DisplayList> ParseDisplayList(std::string_view text, std::string& error) {
    DisplayList list;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        DisplayCommand command{};
        command.line = lineNumber;
        const auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return std::nullopt;
        };
        if (word == "page") {
            command.kind = DisplayCommand::Kind::kPage;
        } else if (word == "endpage") {
            command.kind = DisplayCommand::Kind::kEndPage;
        } else if (word == "enddoc") {
            command.kind = DisplayCommand::Kind::kEndDoc;
        } else if (word == "closedoc") {
            command.kind = DisplayCommand::Kind::kCloseDoc;
        } else if (word == "nop") {
            command.kind = DisplayCommand::Kind::kNop;
            std::string value;
            while (words >> value) {
                char* end = nullptr;
                command.values.push_back(static_cast<host::DWORD>(std::strtoll(value.c_str(), &end, 0)));
                if (*end != '\0')
                    return fail("not a number: " + value);
            }
            if (command.values.size() != 3)
                return fail("nop takes three values");
        } else if (word == "band") {
            command.kind = DisplayCommand::Kind::kBand;
            long long band = -1;
            std::string rest;
            if (!(words >> band) || band < 0 || band > 0xFFFF || (words >> rest))
                return fail("band takes N");
            command.values.push_back(static_cast<host::DWORD>(band));
        } else if (word == "reset") {
            command.kind = DisplayCommand::Kind::kReset;
            std::string change;
            while (words >> change) {
                const std::size_t equals = change.find('=');
                if (equals == std::string::npos)
                    return fail("expected KEY=VALUE: " + change);
                command.changes.emplace_back(change.substr(0, equals), change.substr(equals + 1));
            }
        } else if (const auto drawing = kDrawingCommands.find(word); drawing != kDrawingCommands.end()) {
            command.kind = drawing->second;
            std::vector<std::string> values;
            command.text.clear();
            for (std::string value; words >> value;) {
                values.push_back(value);
                command.text += (command.text.empty() ? "" : " ") + value;
            }
            if (std::string e = BuildDrawing(command, values); !e.empty())
                return fail(word + ": " + e);
        } else {
            return fail("unknown command " + word);
        }
        list.push_back(std::move(command));
    }
    return list;
}

} // namespace driver
