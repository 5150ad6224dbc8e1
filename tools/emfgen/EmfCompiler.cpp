// The page-description compiler: statements read line by line into the records of an enhanced metafile.
#include "tools/emfgen/EmfCompiler.h"

#include "host/base/CodePage.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/GdiTypes.h"
#include "tools/emfgen/InlineBitmap.h"

#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

namespace emfgen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns the text of a page description into the bytes of an enhanced metafile. CompileDescription
// feeds the lines in order to one Compiler; its Line chooses the statement by the first word,
// checks the values and has the Writer append records to a single buffer. Words that Line does not
// know go on to DrawingKinds. The frame statement must come first, because it writes the header
// record at the start of the buffer, and Finish later adds the closing record and fills in the
// header's totals. A refused statement leaves its message in error and ends the compilation
// without any bytes.
class Writer {
public:
    // Starts a record; Put appends its fields; End writes its size (padded to four bytes).
    void Begin(std::uint32_t type) {
        start_ = bytes_.size();
        Put(type);
        // Holds the place of the record's size, which End fills in once it is known.
        Put(std::uint32_t{0});
        ++records_;
    }
    // Appends the value's bytes as they lie in memory, so the type of the argument decides the
    // width of the field. That is why callers cast: a plain long could write eight bytes where the
    // record has four.
    template <class T>
    void Put(T value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof value);
    }
    void PutBytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void End() {
        // Records start on a multiple of four, so padding the whole buffer pads the record too. A
        // text record of 76 bytes and three UTF-16 units has 82 bytes and grows to 84, and the
        // size written includes the padding.
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        const auto size = static_cast<std::uint32_t>(bytes_.size() - start_);
        // The size is the second field, four bytes after the record's type.
        std::memcpy(bytes_.data() + start_ + 4, &size, 4);
    }
    std::size_t RecordOffset() const { return bytes_.size() - start_; }
    Bytes& bytes() { return bytes_; }
    std::uint32_t records() const { return records_; }

private:
    Bytes bytes_;
    // Where the current record begins in bytes_. Begin sets it and End relies on it, so records
    // cannot be nested.
    std::size_t start_ = 0;
    std::uint32_t records_ = 0;
};

// Asks for the length first and converts in a second call. The length of the input is passed
// explicitly, so the result counts no terminating null; a length of zero or less gives an empty
// string.
std::u16string Utf16(const std::string& utf8) {
    const int length =
        host::MultiByteToWideChar(host::CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(length > 0 ? length : 0), u'\0');
    if (length > 0)
        host::MultiByteToWideChar(host::CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                  length);
    return wide;
}

// The words of one statement after its first.
std::vector<std::string> RestOf(std::istringstream& in) {
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The whole word must be a number: "12x" leaves p before the end and is refused, as are an empty
// word, a leading '+' and a value too large for long.
bool Integer(const std::string& word, long& value) {
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && p == end;
}

// Integers words[at..at+count) into out.
bool Integers(const std::vector<std::string>& words, std::size_t at, std::size_t count,
              std::vector<long>& out) {
    // Checked before any word is read, so callers may pass a statement that is too short and get
    // false.
    if (at + count > words.size())
        return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!Integer(words[at + i], out[i]))
            return false;
    return true;
}

// Source positions of transfers: bitmap pixels, well within what a record's LONG takes.
bool SourcePositions(const std::vector<long>& values) {
    // BlitRecord multiplies these by 100, which makes at most 100,000,000 and still fits the
    // 32-bit field.
    for (long v : values)
        if (v < -1000000 || v > 1000000)
            return false;
    return true;
}

// A named ternary raster operation, or one as 0xHHHHHH(HH).
bool RasterOperation(const std::string& word, std::uint32_t& rop) {
    static const std::map<std::string, std::uint32_t> kNames = {
        {"srccopy", host::SRCCOPY},         {"srcpaint", host::SRCPAINT},
        {"srcand", host::SRCAND},           {"srcinvert", host::SRCINVERT},
        {"srcerase", host::SRCERASE},       {"notsrccopy", host::NOTSRCCOPY},
        {"notsrcerase", host::NOTSRCERASE}, {"mergecopy", host::MERGECOPY},
        {"mergepaint", host::MERGEPAINT},   {"patcopy", host::PATCOPY},
        {"patpaint", host::PATPAINT},       {"patinvert", host::PATINVERT},
        {"dstinvert", host::DSTINVERT},     {"blackness", host::BLACKNESS},
        {"whiteness", host::WHITENESS},     {"dstcopy", 0x00AA0029},
    };
    if (auto it = kNames.find(word); it != kNames.end()) {
        rop = it->second;
        return true;
    }
    // "0x" and one to eight hex digits, so the value fits 32 bits and stoul cannot fail on it. The
    // x must be small.
    if (word.size() < 3 || word.size() > 10 || word.compare(0, 2, "0x") != 0 ||
        word.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
        return false;
    rop = static_cast<std::uint32_t>(std::stoul(word.substr(2), nullptr, 16));
    return true;
}

// The position of the word in the list, or -1. The lists below are in the order of the GDI
// constants, so the position is also the number written to the record.
int Index(const std::vector<std::string>& names, const std::string& word) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == word)
            return static_cast<int>(i);
    return -1;
}

// Matches PS_SOLID = 0 to PS_INSIDEFRAME = 6; moving a name changes the pen it stands for.
const std::vector<std::string> kPenStyles = {"solid",      "dash", "dot",        "dashdot",
                                             "dashdotdot", "null", "insideframe"};
// In the order of HS_HORIZONTAL = 0 to HS_DIAGCROSS = 5.
const std::vector<std::string> kHatches = {"horizontal", "vertical", "fdiagonal",
                                           "bdiagonal",  "cross",    "diagcross"};
// In the order of the R2_ codes, which start at 1, so rop2 adds one to the position: copypen is at
// 12 and is written as 13.
const std::vector<std::string> kMixes = {"black",      "notmergepen", "masknotpen", "notcopypen",
                                         "maskpennot", "not",         "xorpen",     "notmaskpen",
                                         "maskpen",    "notxorpen",   "nop",        "mergenotpen",
                                         "copypen",    "mergepennot", "mergepen",   "white"};

// Holds the state that lasts from one line to the next: the records so far, whether the frame was
// given, and the highest object index. Line is called for each line and Finish once after the
// last.
class Compiler {
public:
    bool Line(const std::string& line);
    bool framed() const { return framed_; }
    // Set by the statement that fails; it means something only after Line has returned false.
    std::string error;
    Bytes Finish();

private:
    // Reads numbers up to the first word that is not one, and gives back all of them, so polyline
    // and polygon can take a list of any length. Fewer than least is an error.
    bool Numbers(std::istringstream& in, std::vector<long>& out, std::size_t least) {
        long v = 0;
        while (in >> v)
            out.push_back(v);
        if (out.size() < least) {
            error = "expected at least " + std::to_string(least) + " numbers";
            return false;
        }
        return true;
    }
    // Turns RRGGBB into a COLORREF, which has red in the lowest byte: "FF8000" is read as 0xFF8000
    // and becomes 0x000080FF.
    static bool Colour(const std::string& word, std::uint32_t& colorref) {
        if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        const unsigned long rgb = std::stoul(word, nullptr, 16);
        colorref = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        return true;
    }
    // Works on the line and not on the stream, because reading by words would lose the spaces. It
    // takes what lies between the first and the last quote, so quotes inside stay in the text. ""
    // gives an empty text, while a line with a single quote is refused, since first and last are
    // then the same.
    static bool Quoted(const std::string& line, std::string& text) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (open == std::string::npos || close == open)
            return false;
        text = line.substr(open + 1, close - open - 1);
        return true;
    }
    // Writes a whole record whose fields are all 32 bits wide. Negative numbers are cast by the
    // caller and keep their bit pattern.
    void Simple(std::uint32_t type, std::initializer_list<std::uint32_t> values) {
        w_.Begin(type);
        for (auto v : values)
            w_.Put(v);
        w_.End();
    }
    // The statements of hatches, patterns, styled pens, mixes, clips, pixels and block transfers; nullopt
    // for a word that is none of them.
    std::optional<bool> DrawingKinds(const std::string& word, std::istringstream& in);
    // The mask of a maskblt: where reading starts in it, and its bitmap.
    struct MaskPart {
        std::vector<long> at; // xMask, yMask
        InlineDib dib;
    };
    void BlitRecord(std::uint32_t type, const std::vector<long>& dest, std::uint32_t rop,
                    const std::vector<long>& source, const std::optional<InlineDib>& dib,
                    const std::optional<MaskPart>& mask);
    void StretchDibRecord(const std::vector<long>& dest, std::uint32_t rop, const std::vector<long>& source,
                          const InlineDib& dib);
    // Lets a statement leave the usage in error and return false in one expression.
    bool Fail(const std::string& usage) {
        error = usage;
        return false;
    }
    // Header first, then pixels, in one piece. PutDibPlace computes its offsets from this order,
    // so the two must change together.
    void PutDib(const InlineDib& dib) {
        w_.PutBytes(dib.info.data(), dib.info.size());
        w_.PutBytes(dib.bits.data(), dib.bits.size());
    }
    // offBmi, cbBmi, offBits, cbBits of a DIB placed at `offset` of the record (or none).
    void PutDibPlace(const std::optional<InlineDib>& dib, std::size_t offset) {
        const auto info = static_cast<std::uint32_t>(dib ? dib->info.size() : 0);
        const auto bits = static_cast<std::uint32_t>(dib ? dib->bits.size() : 0);
        // Offsets count from the start of the record. A DIB with 40 bytes of info placed at 100
        // gives offBmi 100 and offBits 140; without a DIB all four fields are 0.
        for (std::uint32_t v : {dib ? static_cast<std::uint32_t>(offset) : 0u, info,
                                dib ? static_cast<std::uint32_t>(offset + info) : 0u, bits})
            w_.Put(v);
    }
    void PutInts(const std::vector<long>& values) {
        for (long v : values)
            w_.Put(static_cast<std::int32_t>(v));
    }
    // Keeps the table size one above the highest index used. Callers have already limited the
    // index to 255, so the cast loses nothing.
    void NoteIndex(long index) {
        if (index + 1 > handles_)
            handles_ = static_cast<std::uint16_t>(index + 1);
    }

    Writer w_;
    bool framed_ = false;
    long width_ = 0, height_ = 0;
    // Starts at 1 because entry 0 of a metafile's handle table is reserved for the metafile
    // itself.
    std::uint16_t handles_ = 1;
};

// Handles one line and returns false with error set if it is wrong. Statements check their values
// before they begin a record, so a refused one adds nothing to the buffer.
bool Compiler::Line(const std::string& raw) {
    std::string line = raw;
    // A '#' starts a comment only if no quote comes before it: in rect 0 0 5 5 # box the end is
    // cut off, while in text 0 0 "No. #1" the '#' belongs to the text.
    if (const auto hash = line.find('#'); hash != std::string::npos && line.find('"') > hash)
        line.erase(hash);
    std::istringstream in(line);
    std::string word;
    // A blank line, or one that held just a comment, is accepted and writes nothing.
    if (!(in >> word))
        return true;
    if (word == "frame") {
        std::vector<long> n;
        if (!Numbers(in, n, 2))
            return false;
        // The numbers are hundredths of a millimetre and the header also needs whole millimetres,
        // hence the multiples of 100. A second frame would write another header in the middle of
        // the file.
        if (framed_ || n[0] <= 0 || n[1] <= 0 || n[0] % 100 != 0 || n[1] % 100 != 0) {
            error = "one frame, in whole millimetres";
            return false;
        }
        width_ = n[0];
        height_ = n[1];
        framed_ = true;
        // The reference device has one pixel per hundredth of a millimetre, so logical units are those.
        w_.Begin(host::EMR_HEADER);
        // The bounds are in device pixels and include their last row and column, hence the minus
        // one; the frame rectangle that follows is in hundredths of a millimetre.
        for (std::int32_t v :
             {0, 0, static_cast<std::int32_t>(width_ - 1), static_cast<std::int32_t>(height_ - 1)})
            w_.Put(v);
        for (std::int32_t v : {0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)})
            w_.Put(v);
        w_.Put(host::ENHMETA_SIGNATURE);
        w_.Put(std::uint32_t{0x10000});
        for (int i = 0; i < 3; ++i) // nBytes, nRecords, nHandles + sReserved: written at the end
            w_.Put(std::uint32_t{0});
        w_.Put(std::uint32_t{0}); // nDescription
        w_.Put(std::uint32_t{0}); // offDescription
        w_.Put(std::uint32_t{0}); // nPalEntries
        // Device size in pixels, then in millimetres: frame 21000 29700 gives 21000 by 29700
        // pixels on 210 by 297 mm.
        for (std::int32_t v :
             {static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_),
              static_cast<std::int32_t>(width_ / 100), static_cast<std::int32_t>(height_ / 100)})
            w_.Put(v);
        w_.End();
        return true;
    }
    // Anything before the frame is refused, since Finish writes its totals at the start of the
    // buffer and expects the header there.
    if (!framed_) {
        error = "the description starts with frame";
        return false;
    }
    std::vector<long> n;
    if (word == "pen" || word == "brush") {
        long index = 0;
        std::string style, colour;
        long width = 0;
        std::uint32_t colorref = 0;
        const bool pen = word == "pen";
        std::string hatch;
        // The words are read in the order of the statement: a pen has a width after its style, and
        // a hatch brush has the name of its hatch there. The checks on index and names come after
        // the reads, so they see values only once the words were there.
        if (!(in >> index >> style) || (pen && !(in >> width)) ||
            (!pen && style == "hatch" && !(in >> hatch)) || !(in >> colour) || index < 1 || index > 255 ||
            !(pen ? Index(kPenStyles, style) >= 0
                  : (style == "solid" || style == "null" ||
                     (style == "hatch" && Index(kHatches, hatch) >= 0))) ||
            !Colour(colour, colorref)) {
            error = pen ? "pen INDEX solid|dash|dot|dashdot|dashdotdot|null|insideframe WIDTH RRGGBB"
                        : "brush INDEX solid|null RRGGBB | brush INDEX hatch "
                          "horizontal|vertical|fdiagonal|bdiagonal|cross|diagcross RRGGBB";
            return false;
        }
        NoteIndex(index);
        if (pen) {
            Simple(host::EMR_CREATEPEN,
                   {static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(Index(kPenStyles, style)),
                    static_cast<std::uint32_t>(width), 0u, colorref});
        } else {
            // BS_SOLID is 0, BS_NULL 1 and BS_HATCHED 2. A null brush still needs a colour in the
            // statement, so that solid and null read alike.
            const std::uint32_t brushStyle = style == "null" ? 1u : style == "hatch" ? 2u : 0u;
            const auto hatchIndex = static_cast<std::uint32_t>(style == "hatch" ? Index(kHatches, hatch) : 0);
            Simple(host::EMR_CREATEBRUSHINDIRECT,
                   {static_cast<std::uint32_t>(index), brushStyle, colorref, hatchIndex});
        }
        return true;
    }
    if (word == "font") {
        long index = 0, fontHeight = 0, weight = 0, charset = 0;
        std::string face;
        if (!(in >> index >> fontHeight >> weight >> charset) || !Quoted(line, face) || index < 1 ||
            index > 255) {
            error = "font INDEX HEIGHT WEIGHT CHARSET \"FACE\"";
            return false;
        }
        NoteIndex(index);
        w_.Begin(host::EMR_EXTCREATEFONTINDIRECTW);
        w_.Put(static_cast<std::uint32_t>(index));
        // Height, width, escapement, orientation and weight of the LOGFONTW; the zeros leave the
        // width to the font and the text unrotated.
        for (std::int32_t v :
             {static_cast<std::int32_t>(fontHeight), 0, 0, 0, static_cast<std::int32_t>(weight)})
            w_.Put(v);
        // The eight single-byte fields that follow the weight; the charset is the fourth, after
        // italic, underline and strikeout.
        const std::uint8_t bytes[8] = {0, 0, 0, static_cast<std::uint8_t>(charset), 0, 0, 0, 0};
        w_.PutBytes(bytes, sizeof bytes);
        std::u16string wide = Utf16(face);
        // The face name is a field of exactly 32 UTF-16 units, or 64 bytes. Short names are filled
        // up with nulls and long ones cut to 31, so that the last unit can end the string.
        wide.resize(32, u'\0');
        wide[31] = u'\0';
        w_.PutBytes(wide.data(), 64);
        w_.End();
        return true;
    }
    if (word == "select") {
        std::string what;
        long index = 0;
        // Stock objects are marked by the top bit, so select stock 5 writes 0x80000005. If the
        // number is missing or out of range, the word "stock" fails the digit test below and the
        // usage is reported.
        if (in >> what && what == "stock" && in >> index && index >= 0 && index <= 19) {
            Simple(host::EMR_SELECTOBJECT, {host::ENHMETA_STOCK_OBJECT | static_cast<std::uint32_t>(index)});
            return true;
        }
        if (!what.empty() && what.find_first_not_of("0123456789") == std::string::npos) {
            Simple(host::EMR_SELECTOBJECT, {static_cast<std::uint32_t>(std::stoul(what))});
            return true;
        }
        error = "select INDEX | select stock NUMBER";
        return false;
    }
    if (word == "delete") {
        if (!Numbers(in, n, 1))
            return false;
        Simple(host::EMR_DELETEOBJECT, {static_cast<std::uint32_t>(n[0])});
        return true;
    }
    if (word == "textcolor") {
        std::string colour;
        std::uint32_t colorref = 0;
        if (!(in >> colour) || !Colour(colour, colorref)) {
            error = "textcolor RRGGBB";
            return false;
        }
        Simple(host::EMR_SETTEXTCOLOR, {colorref});
        return true;
    }
    if (word == "bkmode") {
        std::string mode;
        in >> mode;
        if (mode != "transparent" && mode != "opaque") {
            error = "bkmode transparent|opaque";
            return false;
        }
        // TRANSPARENT is 1 and OPAQUE is 2.
        Simple(host::EMR_SETBKMODE, {mode == "transparent" ? 1u : 2u});
        return true;
    }
    if (word == "align") {
        // If the second word is missing, the read leaves vertical untouched and "top" stays in
        // force.
        std::string horizontal, vertical = "top";
        in >> horizontal >> vertical;
        std::uint32_t mode = 0;
        // The values are those of SetTextAlign: TA_CENTER 6, TA_RIGHT 2, TA_BASELINE 24 and
        // TA_BOTTOM 8, with left and top as 0. "center baseline" gives 6 | 24 = 30. An unknown
        // horizontal word empties vertical, so both mistakes end in the one error below.
        if (horizontal == "center")
            mode |= 6;
        else if (horizontal == "right")
            mode |= 2;
        else if (horizontal != "left")
            vertical = "";
        if (vertical == "baseline")
            mode |= 24;
        else if (vertical == "bottom")
            mode |= 8;
        else if (vertical != "top") {
            error = "align left|center|right [top|baseline|bottom]";
            return false;
        }
        Simple(host::EMR_SETTEXTALIGN, {mode});
        return true;
    }
    if (word == "text") {
        long x = 0, y = 0;
        std::string text;
        if (!(in >> x >> y) || !Quoted(line, text)) {
            error = "text X Y \"TEXT\"";
            return false;
        }
        const std::u16string wide = Utf16(text);
        w_.Begin(host::EMR_EXTTEXTOUTW);
        for (std::int32_t v : {0, 0, -1, -1}) // bounds not computed
            w_.Put(v);
        w_.Put(std::uint32_t{1}); // GM_COMPATIBLE
        // The horizontal and vertical scale, which are floats in the record; an integer here would
        // give other bytes.
        w_.Put(1.0f);
        w_.Put(1.0f);
        w_.Put(static_cast<std::int32_t>(x));
        w_.Put(static_cast<std::int32_t>(y));
        // Counts UTF-16 units, not bytes and not the characters of the input; the size in bytes
        // below is twice this.
        w_.Put(static_cast<std::uint32_t>(wide.size()));
        // The sum of the fields before the string: 8 for type and size, 16 bounds, 4 mode, 8
        // scales, 8 position, 4 count, 4 this offset, 4 options, 16 rectangle and 4 spacing
        // offset. A field added or removed here changes it.
        w_.Put(std::uint32_t{76}); // the string follows the record's fixed part
        w_.Put(std::uint32_t{0});  // options
        for (std::int32_t v : {0, 0, -1, -1})
            w_.Put(v);
        w_.Put(std::uint32_t{0}); // no spacing array
        w_.PutBytes(wide.data(), wide.size() * 2);
        w_.End();
        return true;
    }
    if (word == "rect" || word == "ellipse" || word == "line") {
        if (!Numbers(in, n, 4))
            return false;
        if (word == "line") {
            // A line takes two records, since LINETO starts from the current position that
            // MOVETOEX sets.
            Simple(host::EMR_MOVETOEX, {static_cast<std::uint32_t>(n[0]), static_cast<std::uint32_t>(n[1])});
            Simple(host::EMR_LINETO, {static_cast<std::uint32_t>(n[2]), static_cast<std::uint32_t>(n[3])});
            return true;
        }
        Simple(word == "rect" ? host::EMR_RECTANGLE : host::EMR_ELLIPSE,
               {static_cast<std::uint32_t>(n[0]), static_cast<std::uint32_t>(n[1]),
                static_cast<std::uint32_t>(n[2]), static_cast<std::uint32_t>(n[3])});
        return true;
    }
    if (word == "polyline" || word == "polygon") {
        // Four numbers are two points, and an odd count would leave a point without its Y. The
        // usage replaces the message that Numbers may have set.
        if (!Numbers(in, n, 4) || n.size() % 2 != 0) {
            error = word + " X Y X Y ...";
            return false;
        }
        w_.Begin(word == "polyline" ? host::EMR_POLYLINE16 : host::EMR_POLYGON16);
        // An empty rectangle, with right and bottom below left and top: the bounds are not
        // computed.
        for (std::int32_t v : {0, 0, -1, -1})
            w_.Put(v);
        w_.Put(static_cast<std::uint32_t>(n.size() / 2));
        // The records ending in 16 hold their points as pairs of 16-bit numbers, so a point takes
        // four bytes.
        for (long v : n)
            w_.Put(static_cast<std::int16_t>(v));
        w_.End();
        return true;
    }
    if (word == "savedc") {
        Simple(host::EMR_SAVEDC, {});
        return true;
    }
    if (word == "restoredc") {
        // A negative number counts back from the present state: -1 restores the one saved last.
        Simple(host::EMR_RESTOREDC, {static_cast<std::uint32_t>(-1)});
        return true;
    }
    // An empty result means that the word is no statement there either; otherwise the value is the
    // statement's own success or failure.
    if (auto handled = DrawingKinds(word, in))
        return *handled;
    error = "unknown statement \"" + word + "\"";
    return false;
}

// Collects the remaining words first, so a statement can check their exact number and refuse extra
// ones. A failure returns false with the usage in error, which is different from nullopt.
std::optional<bool> Compiler::DrawingKinds(const std::string& word, std::istringstream& in) {
    const std::vector<std::string> words = RestOf(in);
    std::vector<long> n;
    std::uint32_t colorref = 0, rop = 0;
    if (word == "bkcolor") {
        if (words.size() != 1 || !Colour(words[0], colorref))
            return Fail("bkcolor RRGGBB");
        Simple(host::EMR_SETBKCOLOR, {colorref});
        return true;
    }
    if (word == "rop2") {
        const int mix = words.size() == 1 ? Index(kMixes, words[0]) : -1;
        if (mix < 0)
            return Fail(
                "rop2 black|notmergepen|masknotpen|notcopypen|maskpennot|not|xorpen|notmaskpen|maskpen|"
                "notxorpen|nop|mergenotpen|copypen|mergepennot|mergepen|white");
        Simple(host::EMR_SETROP2, {static_cast<std::uint32_t>(mix + 1)});
        return true;
    }
    if (word == "polyfill") {
        if (words.size() != 1 || (words[0] != "alternate" && words[0] != "winding"))
            return Fail("polyfill alternate|winding");
        Simple(host::EMR_SETPOLYFILLMODE, {words[0] == "alternate" ? 1u : 2u});
        return true;
    }
    if (word == "clip") {
        if (words.size() == 1 && words[0] == "reset") {
            // A region of zero bytes with RGN_COPY takes the clipping away; there is no region
            // data to follow.
            Simple(host::EMR_EXTSELECTCLIPRGN, {0u, host::RGN_COPY});
            return true;
        }
        if (words.size() != 4 || !Integers(words, 0, 4, n))
            return Fail("clip L T R B | clip reset");
        w_.Begin(host::EMR_INTERSECTCLIPRECT);
        PutInts(n);
        w_.End();
        return true;
    }
    if (word == "setpixel") {
        if (words.size() != 3 || !Integers(words, 0, 2, n) || !Colour(words[2], colorref))
            return Fail("setpixel X Y RRGGBB");
        w_.Begin(host::EMR_SETPIXELV);
        PutInts(n);
        w_.Put(colorref);
        w_.End();
        return true;
    }
    if (word == "extpen") {
        long index = 0, width = 0;
        const int style = words.size() == 5 ? Index(kPenStyles, words[2]) : -1;
        // style is -1 unless there are exactly five words, and it is tested first, so the words
        // read after it exist.
        if (style < 0 || !Integer(words[0], index) || index < 1 || index > 255 ||
            (words[1] != "cosmetic" && words[1] != "geometric") || !Integer(words[3], width) || width < 0 ||
            !Colour(words[4], colorref))
            return Fail(
                "extpen INDEX cosmetic|geometric solid|dash|dot|dashdot|dashdotdot|null|insideframe WIDTH "
                "RRGGBB");
        NoteIndex(index);
        const std::uint32_t kind = words[1] == "geometric" ? host::PS_GEOMETRIC : 0u;
        // ihPen, no bitmap, then LOGPENEX: style, width, BS_SOLID, colour, no hatch, no style entries.
        Simple(host::EMR_EXTCREATEPEN,
               {static_cast<std::uint32_t>(index), 0u, 0u, 0u, 0u, kind | static_cast<std::uint32_t>(style),
                static_cast<std::uint32_t>(width), 0u, colorref, 0u, 0u});
        return true;
    }
    if (word == "monobrush" || word == "patternbrush") {
        const bool mono = word == "monobrush";
        long index = 0;
        // Builds the list that ReadInlineBitmap reads: the index is dropped and the keyword, which
        // these statements leave out, is put in front. The begin of an empty list must not be
        // moved, hence the case for no words; the check below then refuses the statement.
        std::vector<std::string> bitmap(words.begin() + (words.empty() ? 0 : 1), words.end());
        bitmap.insert(bitmap.begin(), mono ? "mask" : "bitmap");
        std::size_t at = 0;
        auto dib = ReadInlineBitmap(bitmap, at);
        // at has been moved past the bitmap by now, so anything but the end of the list means that
        // words are left over.
        if (words.empty() || !Integer(words[0], index) || index < 1 || index > 255 || !dib ||
            at != bitmap.size())
            return Fail(mono ? "monobrush INDEX W H ROW... (rows of 0 and 1)"
                             : "patternbrush INDEX W H RRGGBB...");
        NoteIndex(index);
        // Type and size 8, index 4, usage 4 and the four fields of PutDibPlace 16: the bitmap
        // starts right after them.
        constexpr std::size_t kFixed = 32;
        w_.Begin(mono ? host::EMR_CREATEMONOBRUSH : host::EMR_CREATEDIBPATTERNBRUSHPT);
        w_.Put(static_cast<std::uint32_t>(index));
        w_.Put(std::uint32_t{0}); // DIB_RGB_COLORS
        PutDibPlace(dib, kFixed);
        PutDib(*dib);
        w_.End();
        return true;
    }
    if (word == "patblt") {
        if (words.size() != 5 || !Integers(words, 0, 4, n) || !RasterOperation(words[4], rop))
            return Fail("patblt X Y W H ROP");
        // A pattern needs no source, so this is a BITBLT record with no bitmap and zeros for its
        // place.
        BlitRecord(host::EMR_BITBLT, n, rop, {0, 0}, std::nullopt, {});
        return true;
    }
    if (word == "bitblt" || word == "stretchblt" || word == "stretchdibits") {
        const bool stretch = word != "bitblt";
        // The words before "bitmap" are these numbers and the ROP, so "bitmap" stands at numbers +
        // 1: word 7 for bitblt, word 9 for the two stretching ones. The source numbers start at
        // word 5, two or four of them.
        const std::size_t numbers = stretch ? 8 : 6; // X Y W H, ROP, SX SY [SW SH]
        std::vector<long> source;
        std::size_t at = numbers + 1;
        auto dib = words.size() > at ? ReadInlineBitmap(words, at) : std::nullopt;
        // The order matters: the tests for length come before the words they protect, and
        // words[numbers + 1] is reached only if a bitmap was read, which requires that many words.
        if (!Integers(words, 0, 4, n) || words.size() <= 4 || !RasterOperation(words[4], rop) ||
            !Integers(words, 5, numbers - 4, source) || !SourcePositions(source) || !dib ||
            at != words.size() || words[numbers + 1] != "bitmap")
            return Fail(stretch ? word + " X Y W H ROP SX SY SW SH bitmap W H RRGGBB..."
                                : "bitblt X Y W H ROP SX SY bitmap W H RRGGBB...");
        if (word == "stretchdibits")
            StretchDibRecord(n, rop, source, *dib);
        else
            BlitRecord(stretch ? host::EMR_STRETCHBLT : host::EMR_BITBLT, n, rop, source, dib, {});
        return true;
    }
    if (word == "maskblt") {
        // X Y W H FORE BACK SX SY MX MY [bitmap ...] mask ...
        std::uint32_t back = 0;
        std::vector<long> source, mask;
        // The first word after the ten fixed ones. Reading the optional bitmap moves it on to the
        // word "mask".
        std::size_t at = 10;
        std::optional<InlineDib> dib;
        if (words.size() > at && words[at] == "bitmap")
            dib = ReadInlineBitmap(words, at);
        auto maskDib = words.size() > at && words[at] == "mask" ? ReadInlineBitmap(words, at) : std::nullopt;
        if (!Integers(words, 0, 4, n) || words.size() <= 10 || !RasterOperation(words[4], rop) ||
            !RasterOperation(words[5], back) || !Integers(words, 6, 2, source) || !SourcePositions(source) ||
            !Integers(words, 8, 2, mask) || !SourcePositions(mask) || (words[10] == "bitmap" && !dib) ||
            !maskDib || at != words.size())
            return Fail("maskblt X Y W H FOREROP BACKROP SX SY MX MY [bitmap W H RRGGBB...] mask W H ROW...");
        // The background operation's code goes into the top byte and the foreground's stays below
        // it. With srccopy 0x00CC0020 in front and dstcopy 0x00AA0029 behind, the result is
        // 0xAACC0020.
        const std::uint32_t rop4 = ((back << 8) & 0xFF000000u) | rop;
        BlitRecord(host::EMR_MASKBLT, n, rop4, source, dib, MaskPart{mask, *maskDib});
        return true;
    }
    return std::nullopt;
}

// Writes the three records that share their first 100 bytes: BITBLT, STRETCHBLT, which adds the
// source's size, and MASKBLT, which adds the mask's fields. dest has four numbers; source has two,
// or four for a stretch.
void Compiler::BlitRecord(std::uint32_t type, const std::vector<long>& dest, std::uint32_t rop,
                          const std::vector<long>& source, const std::optional<InlineDib>& dib,
                          const std::optional<MaskPart>& mask) {
    const bool stretch = type == host::EMR_STRETCHBLT;
    // The bitmap data starts after the fixed part: 100 bytes, plus 8 for the source's size makes
    // 108, or plus 28 for the mask's position, usage and place makes 128. A wrong number here
    // would make all the offsets wrong.
    const std::size_t fixed = type == host::EMR_MASKBLT ? 128 : stretch ? 108 : 100;
    w_.Begin(type);
    for (std::int32_t v : {0, 0, -1, -1}) // bounds not computed
        w_.Put(v);
    PutInts(dest);
    w_.Put(rop);
    // The source transform: one bitmap pixel a millimetre of the page (a stretch gives its own size), so
    // that the source's position, given in pixels, is written in the page's units.
    const bool perMillimetre = !stretch && dib;
    const float scale = perMillimetre ? 0.01f : 1.0f;
    // The counterpart of the scale: source pixel 3 is written as 300, and 300 times 0.01 is 3
    // again. The two must change together.
    const long unit = perMillimetre ? 100 : 1;
    PutInts({source[0] * unit, source[1] * unit});
    for (float v : {scale, 0.0f, 0.0f, scale, 0.0f, 0.0f})
        w_.Put(v);
    w_.Put(std::uint32_t{0xFFFFFF}); // the source's background colour
    w_.Put(std::uint32_t{0});        // DIB_RGB_COLORS
    PutDibPlace(dib, fixed);
    if (stretch)
        PutInts({source[2], source[3]});
    // The mask's bitmap lies behind the source's, so its offset includes the source's size, which
    // is 0 if there is none.
    const std::size_t sourceBytes = dib ? dib->info.size() + dib->bits.size() : 0;
    if (mask) {
        PutInts(mask->at);
        w_.Put(std::uint32_t{0});
        PutDibPlace(mask->dib, fixed + sourceBytes);
    }
    // The same order as the offsets written above: source first, then mask.
    if (dib)
        PutDib(*dib);
    if (mask)
        PutDib(mask->dib);
    w_.End();
}

void Compiler::StretchDibRecord(const std::vector<long>& dest, std::uint32_t rop,
                                const std::vector<long>& source, const InlineDib& dib) {
    // The size of the fields before the bitmap: 8 for type and size, 16 bounds, 8 position, 16
    // source, 16 place, 4 usage, 4 operation and 8 destination size.
    constexpr std::size_t kFixed = 80;
    w_.Begin(host::EMR_STRETCHDIBITS);
    for (std::int32_t v : {0, 0, -1, -1})
        w_.Put(v);
    // This record splits the destination: the position comes here, and the width and height only
    // after the raster operation.
    PutInts({dest[0], dest[1]});
    PutInts(source); // xSrc, ySrc, cxSrc, cySrc: pixels, ySrc from the bottom row
    PutDibPlace(dib, kFixed);
    w_.Put(std::uint32_t{0}); // DIB_RGB_COLORS
    w_.Put(rop);
    PutInts({dest[2], dest[3]});
    PutDib(dib);
    w_.End();
}

// Call it once, after the last line, and only if a frame was given: it writes into the header at
// the start of the buffer.
Bytes Compiler::Finish() {
    // No palette entries, the offset where they would be, and the record's own size again: 8 bytes
    // of type and size and three fields make 20. It has to be added before the totals are taken,
    // since they include it.
    Simple(host::EMR_EOF, {0u, 16u, 20u});
    Bytes& b = w_.bytes();
    const auto total = static_cast<std::uint32_t>(b.size());
    const std::uint32_t records = w_.records();
    // The header is the first record, so a field's offset in ENHMETAHEADER is also its offset in
    // the buffer.
    std::memcpy(b.data() + offsetof(host::ENHMETAHEADER, nBytes), &total, 4);
    std::memcpy(b.data() + offsetof(host::ENHMETAHEADER, nRecords), &records, 4);
    // Two bytes, because the reserved field shares the same 32 bits and stays 0.
    std::memcpy(b.data() + offsetof(host::ENHMETAHEADER, nHandles), &handles_, 2);
    return b;
}

} // namespace

CompileResult CompileDescription(const std::string& text) {
    Compiler compiler;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counts blank lines and comments too, so the number in a message is the one an editor
        // shows.
        ++number;
        if (!compiler.Line(line))
            return {{}, "line " + std::to_string(number) + ": " + compiler.error};
    }
    // Reached with an empty description or one of nothing but comments; any other statement before
    // a frame has already failed in Line.
    if (!compiler.framed())
        return {{}, "the description has no frame"};
    return {compiler.Finish(), {}};
}

} // namespace emfgen
