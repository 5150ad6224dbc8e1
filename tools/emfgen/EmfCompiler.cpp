// The page-description compiler: statements read line by line into the records of an enhanced metafile.
#include "tools/emfgen/EmfCompiler.h"

#include "host/base/CodePage.h"
#include "host/gdi/EnhMetaFile.h"

#include <cstring>
#include <sstream>

namespace emfgen {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Writer {
public:
    // Starts a record; Put appends its fields; End writes its size (padded to four bytes).
    void Begin(std::uint32_t type) {
        start_ = bytes_.size();
        Put(type);
        Put(std::uint32_t{0});
        ++records_;
    }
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
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        const auto size = static_cast<std::uint32_t>(bytes_.size() - start_);
        std::memcpy(bytes_.data() + start_ + 4, &size, 4);
    }
    std::size_t RecordOffset() const { return bytes_.size() - start_; }
    Bytes& bytes() { return bytes_; }
    std::uint32_t records() const { return records_; }

private:
    Bytes bytes_;
    std::size_t start_ = 0;
    std::uint32_t records_ = 0;
};

std::u16string Utf16(const std::string& utf8) {
    const int length =
        host::MultiByteToWideChar(host::CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(length > 0 ? length : 0), u'\0');
    if (length > 0)
        host::MultiByteToWideChar(host::CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                  length);
    return wide;
}

class Compiler {
public:
    bool Line(const std::string& line);
    bool framed() const { return framed_; }
    std::string error;
    Bytes Finish();

private:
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
    static bool Colour(const std::string& word, std::uint32_t& colorref) {
        if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        const unsigned long rgb = std::stoul(word, nullptr, 16);
        colorref = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        return true;
    }
    static bool Quoted(const std::string& line, std::string& text) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (open == std::string::npos || close == open)
            return false;
        text = line.substr(open + 1, close - open - 1);
        return true;
    }
    void Simple(std::uint32_t type, std::initializer_list<std::uint32_t> values) {
        w_.Begin(type);
        for (auto v : values)
            w_.Put(v);
        w_.End();
    }
    void NoteIndex(long index) {
        if (index + 1 > handles_)
            handles_ = static_cast<std::uint16_t>(index + 1);
    }

    Writer w_;
    bool framed_ = false;
    long width_ = 0, height_ = 0;
    std::uint16_t handles_ = 1;
};

bool Compiler::Line(const std::string& raw) {
    std::string line = raw;
    if (const auto hash = line.find('#'); hash != std::string::npos && line.find('"') > hash)
        line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word))
        return true;
    if (word == "frame") {
        std::vector<long> n;
        if (!Numbers(in, n, 2))
            return false;
        if (framed_ || n[0] <= 0 || n[1] <= 0 || n[0] % 100 != 0 || n[1] % 100 != 0) {
            error = "one frame, in whole millimetres";
            return false;
        }
        width_ = n[0];
        height_ = n[1];
        framed_ = true;
        // The reference device has one pixel per hundredth of a millimetre, so logical units are those.
        w_.Begin(host::EMR_HEADER);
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
        for (std::int32_t v :
             {static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_),
              static_cast<std::int32_t>(width_ / 100), static_cast<std::int32_t>(height_ / 100)})
            w_.Put(v);
        w_.End();
        return true;
    }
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
        if (!(in >> index >> style) || (pen && !(in >> width)) || !(in >> colour) || index < 1 ||
            index > 255 || (style != "solid" && style != "null") || !Colour(colour, colorref)) {
            error = pen ? "pen INDEX solid|null WIDTH RRGGBB" : "brush INDEX solid|null RRGGBB";
            return false;
        }
        NoteIndex(index);
        if (pen) {
            Simple(host::EMR_CREATEPEN, {static_cast<std::uint32_t>(index), style == "null" ? 5u : 0u,
                                         static_cast<std::uint32_t>(width), 0u, colorref});
        } else {
            Simple(host::EMR_CREATEBRUSHINDIRECT,
                   {static_cast<std::uint32_t>(index), style == "null" ? 1u : 0u, colorref, 0u});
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
        for (std::int32_t v :
             {static_cast<std::int32_t>(fontHeight), 0, 0, 0, static_cast<std::int32_t>(weight)})
            w_.Put(v);
        const std::uint8_t bytes[8] = {0, 0, 0, static_cast<std::uint8_t>(charset), 0, 0, 0, 0};
        w_.PutBytes(bytes, sizeof bytes);
        std::u16string wide = Utf16(face);
        wide.resize(32, u'\0');
        wide[31] = u'\0';
        w_.PutBytes(wide.data(), 64);
        w_.End();
        return true;
    }
    if (word == "select") {
        std::string what;
        long index = 0;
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
        Simple(host::EMR_SETBKMODE, {mode == "transparent" ? 1u : 2u});
        return true;
    }
    if (word == "align") {
        std::string horizontal, vertical = "top";
        in >> horizontal >> vertical;
        std::uint32_t mode = 0;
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
        w_.Put(1.0f);
        w_.Put(1.0f);
        w_.Put(static_cast<std::int32_t>(x));
        w_.Put(static_cast<std::int32_t>(y));
        w_.Put(static_cast<std::uint32_t>(wide.size()));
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
        if (!Numbers(in, n, 4) || n.size() % 2 != 0) {
            error = word + " X Y X Y ...";
            return false;
        }
        w_.Begin(word == "polyline" ? host::EMR_POLYLINE16 : host::EMR_POLYGON16);
        for (std::int32_t v : {0, 0, -1, -1})
            w_.Put(v);
        w_.Put(static_cast<std::uint32_t>(n.size() / 2));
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
        Simple(host::EMR_RESTOREDC, {static_cast<std::uint32_t>(-1)});
        return true;
    }
    error = "unknown statement \"" + word + "\"";
    return false;
}

Bytes Compiler::Finish() {
    Simple(host::EMR_EOF, {0u, 16u, 20u});
    Bytes& b = w_.bytes();
    const auto total = static_cast<std::uint32_t>(b.size());
    const std::uint32_t records = w_.records();
    std::memcpy(b.data() + offsetof(host::ENHMETAHEADER, nBytes), &total, 4);
    std::memcpy(b.data() + offsetof(host::ENHMETAHEADER, nRecords), &records, 4);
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
        ++number;
        if (!compiler.Line(line))
            return {{}, "line " + std::to_string(number) + ": " + compiler.error};
    }
    if (!compiler.framed())
        return {{}, "the description has no frame"};
    return {compiler.Finish(), {}};
}

} // namespace emfgen
