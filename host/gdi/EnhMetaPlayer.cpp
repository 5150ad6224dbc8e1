// PlayEnhMetaFile: the records of a metafile replayed through the drawing calls of the target DC.
#include "host/gdi/EnhMetaFile.h"

#include "host/base/CodePage.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaStore.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace host {
namespace {

// A coordinate or length as a LONG: rounded, and held to what a LONG takes (symmetrically, so that it
// can be negated), whatever the metafile's mapping made of it.
LONG ToLong(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double kLimit = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(std::round(std::clamp(value, -kLimit, kLimit)));
}

// One record, read only within its own bytes.
class Record {
public:
    Record(const BYTE* data, DWORD size) : data_(data), size_(size) {}
    DWORD type() const { return Get<DWORD>(0); }
    DWORD size() const { return size_; }
    bool Has(std::size_t offset, std::size_t bytes) const {
        return offset <= size_ && bytes <= size_ - offset;
    }
    template <class T>
    T Get(std::size_t offset) const {
        T value{};
        if (Has(offset, sizeof value))
            std::memcpy(&value, data_ + offset, sizeof value);
        return value;
    }
    const BYTE* At(std::size_t offset) const { return data_ + offset; }

private:
    const BYTE* data_;
    DWORD size_;
};

struct Mapping {
    int mode = MM_TEXT;
    POINT windowOrg{};
    SIZE windowExt{1, 1};
    POINT viewportOrg{};
    SIZE viewportExt{1, 1};
};

class Player {
public:
    Player(HDC hdc, const ENHMETAHEADER& header, const RECT& rect) : hdc_(hdc) {
        // The reference device's pixels per hundredth of a millimetre, and the frame in those pixels.
        refPerHmmX_ = PerHmm(header.szlDevice.cx, header.szlMillimeters.cx);
        refPerHmmY_ = PerHmm(header.szlDevice.cy, header.szlMillimeters.cy);
        const double frameLeft = header.rclFrame.left * refPerHmmX_;
        const double frameTop = header.rclFrame.top * refPerHmmY_;
        double frameWidth = (static_cast<double>(header.rclFrame.right) - header.rclFrame.left) * refPerHmmX_;
        double frameHeight =
            (static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top) * refPerHmmY_;
        if (frameWidth == 0)
            frameWidth = 1;
        if (frameHeight == 0)
            frameHeight = 1;
        scaleX_ = (static_cast<double>(rect.right) - rect.left) / frameWidth;
        scaleY_ = (static_cast<double>(rect.bottom) - rect.top) / frameHeight;
        offsetX_ = rect.left - frameLeft * scaleX_;
        offsetY_ = rect.top - frameTop * scaleY_;
        objects_.resize(std::max<WORD>(header.nHandles, 1));
    }
    ~Player() {
        for (HGDIOBJ object : objects_)
            if (object != nullptr)
                DeleteObject(object);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Play(const Record& r);

private:
    static double PerHmm(LONG pixels, LONG millimetres) {
        return pixels > 0 && millimetres > 0 ? static_cast<double>(pixels) / (millimetres * 100.0) : 1.0;
    }

    // Logical units of the metafile per reference pixel, by the mapping mode (y grows downwards in
    // MM_TEXT and the ratio modes, upwards in the metric and English ones).
    void Scale(double& sx, double& sy) const {
        const auto fixed = [&](double unitsPerHmm) {
            sx = refPerHmmX_ / unitsPerHmm;
            sy = -refPerHmmY_ / unitsPerHmm;
        };
        switch (mapping_.mode) {
        case MM_LOMETRIC:
            return fixed(0.1);
        case MM_HIMETRIC:
            return fixed(1.0);
        case MM_LOENGLISH:
            return fixed(100.0 / 254.0);
        case MM_HIENGLISH:
            return fixed(1000.0 / 254.0);
        case MM_TWIPS:
            return fixed(1440.0 / 2540.0);
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC: {
            const Mapping& m = mapping_;
            sx = m.windowExt.cx != 0 ? static_cast<double>(m.viewportExt.cx) / m.windowExt.cx : 1.0;
            sy = m.windowExt.cy != 0 ? static_cast<double>(m.viewportExt.cy) / m.windowExt.cy : 1.0;
            if (m.mode == MM_ISOTROPIC) {
                const double both = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(both, sx);
                sy = std::copysign(both, sy);
            }
            return;
        }
        default:
            sx = sy = 1.0;
        }
    }

    POINT Map(LONG x, LONG y) const {
        double sx = 1, sy = 1;
        Scale(sx, sy);
        const double refX = (static_cast<double>(x) - mapping_.windowOrg.x) * sx + mapping_.viewportOrg.x;
        const double refY = (static_cast<double>(y) - mapping_.windowOrg.y) * sy + mapping_.viewportOrg.y;
        return POINT{ToLong(offsetX_ + refX * scaleX_), ToLong(offsetY_ + refY * scaleY_)};
    }
    // A length along y (font heights), in target units.
    LONG MapHeight(LONG height) const {
        double sx = 1, sy = 1;
        Scale(sx, sy);
        return ToLong(height * std::fabs(sy * scaleY_));
    }
    LONG MapWidth(LONG width) const {
        double sx = 1, sy = 1;
        Scale(sx, sy);
        return ToLong(width * std::fabs(sx * scaleX_));
    }

    HGDIOBJ* Slot(DWORD index) {
        // Index 0 stands for the metafile itself.
        return index > 0 && index < objects_.size() ? &objects_[index] : nullptr;
    }
    void Keep(DWORD index, HGDIOBJ object) {
        HGDIOBJ* slot = Slot(index);
        if (slot == nullptr) {
            DeleteObject(object);
            return;
        }
        if (*slot != nullptr)
            DeleteObject(*slot);
        *slot = object;
    }

    void Points(const Record& r, bool shortPoints, bool closed);
    void Font(const Record& r);
    void Text(const Record& r);

    HDC hdc_;
    double refPerHmmX_ = 1, refPerHmmY_ = 1;
    double scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0;
    Mapping mapping_;
    std::vector<Mapping> saved_;
    std::vector<HGDIOBJ> objects_;
};

void Player::Points(const Record& r, bool shortPoints, bool closed) {
    // rclBounds, cpts, then the points.
    const DWORD count = r.Get<DWORD>(24);
    const std::size_t pointSize = shortPoints ? 4 : 8;
    if (count < 2 || !r.Has(28, std::size_t{count} * pointSize))
        return;
    std::vector<POINT> points(count);
    for (DWORD i = 0; i < count; ++i) {
        const std::size_t at = 28 + i * pointSize;
        points[i] = shortPoints ? Map(r.Get<SHORT>(at), r.Get<SHORT>(at + 2))
                                : Map(r.Get<LONG>(at), r.Get<LONG>(at + 4));
    }
    if (closed)
        Polygon(hdc_, points.data(), static_cast<int>(count));
    else
        Polyline(hdc_, points.data(), static_cast<int>(count));
}

void Player::Font(const Record& r) {
    // ihFont, then LOGFONTW: five LONGs, eight BYTEs and a 32-character face.
    constexpr std::size_t kLogFont = 12;
    if (!r.Has(kLogFont, 20 + 8 + 64))
        return;
    LOGFONTA font{};
    font.lfHeight = MapHeight(r.Get<LONG>(kLogFont));
    if (r.Get<LONG>(kLogFont) < 0)
        font.lfHeight = -std::abs(font.lfHeight);
    font.lfWidth = MapWidth(r.Get<LONG>(kLogFont + 4));
    font.lfEscapement = r.Get<LONG>(kLogFont + 8);
    font.lfOrientation = r.Get<LONG>(kLogFont + 12);
    font.lfWeight = r.Get<LONG>(kLogFont + 16);
    std::memcpy(&font.lfItalic, r.At(kLogFont + 20), 8);
    WCHAR face[LF_FACESIZE] = {};
    std::memcpy(face, r.At(kLogFont + 28), sizeof face);
    face[LF_FACESIZE - 1] = 0;
    WideCharToMultiByte(CP_ACP, 0, face, -1, font.lfFaceName, LF_FACESIZE, nullptr, nullptr);
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    Keep(r.Get<DWORD>(8), CreateFontIndirectA(&font));
}

void Player::Text(const Record& r) {
    // rclBounds, iGraphicsMode, exScale, eyScale, then EMRTEXT: ptlReference, nChars, offString,
    // fOptions, rcl, offDx.
    constexpr std::size_t kText = 36;
    if (!r.Has(kText, 40))
        return;
    const POINT at = Map(r.Get<LONG>(kText), r.Get<LONG>(kText + 4));
    const DWORD count = r.Get<DWORD>(kText + 8);
    const DWORD offset = r.Get<DWORD>(kText + 12);
    if (!r.Has(offset, std::size_t{count} * sizeof(WCHAR)))
        return;
    std::vector<WCHAR> text(count);
    if (count > 0) // a text of no characters still draws its opaque box
        std::memcpy(text.data(), r.At(offset), text.size() * sizeof(WCHAR));
    const UINT options = r.Get<DWORD>(kText + 16) & (ETO_OPAQUE | ETO_CLIPPED);
    const POINT topLeft = Map(r.Get<LONG>(kText + 20), r.Get<LONG>(kText + 24));
    const POINT bottomRight = Map(r.Get<LONG>(kText + 28), r.Get<LONG>(kText + 32));
    const RECT box{std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                   std::max(topLeft.x, bottomRight.x), std::max(topLeft.y, bottomRight.y)};
    ExtTextOutW(hdc_, at.x, at.y, options, options != 0 ? &box : nullptr, text.data(), count, nullptr);
}

void Player::Play(const Record& r) {
    const auto point = [&](std::size_t at) { return POINT{r.Get<LONG>(at), r.Get<LONG>(at + 4)}; };
    const auto size = [&](std::size_t at) { return SIZE{r.Get<LONG>(at), r.Get<LONG>(at + 4)}; };
    switch (r.type()) {
    case EMR_SETMAPMODE:
        mapping_.mode = static_cast<int>(r.Get<DWORD>(8));
        break;
    case EMR_SETWINDOWEXTEX:
        mapping_.windowExt = size(8);
        break;
    case EMR_SETWINDOWORGEX:
        mapping_.windowOrg = point(8);
        break;
    case EMR_SETVIEWPORTEXTEX:
        mapping_.viewportExt = size(8);
        break;
    case EMR_SETVIEWPORTORGEX:
        mapping_.viewportOrg = point(8);
        break;
    case EMR_SAVEDC:
        saved_.push_back(mapping_);
        SaveDC(hdc_);
        break;
    case EMR_RESTOREDC: {
        // Relative to the metafile's own saves only, so that the caller's states stay.
        const std::int64_t back = -std::int64_t{r.Get<LONG>(8)}; // the level may be INT_MIN
        if (back <= 0 || static_cast<std::uint64_t>(back) > saved_.size())
            break;
        for (std::int64_t i = 0; i < back; ++i) {
            mapping_ = saved_.back();
            saved_.pop_back();
            RestoreDC(hdc_, -1);
        }
        break;
    }
    case EMR_CREATEPEN: {
        // ihPen, LOGPEN (style, width as a POINTL, colour).
        LONG width = MapWidth(r.Get<LONG>(16));
        Keep(r.Get<DWORD>(8),
             CreatePen(static_cast<int>(r.Get<DWORD>(12)), std::max<LONG>(width, 1), r.Get<COLORREF>(24)));
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        LOGBRUSH brush{r.Get<DWORD>(12), r.Get<COLORREF>(16), r.Get<DWORD>(20)};
        Keep(r.Get<DWORD>(8), CreateBrushIndirect(&brush));
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW:
        Font(r);
        break;
    case EMR_SELECTOBJECT: {
        const DWORD index = r.Get<DWORD>(8);
        if (index & ENHMETA_STOCK_OBJECT) {
            if (HGDIOBJ stock = GetStockObject(static_cast<int>(index & ~ENHMETA_STOCK_OBJECT)))
                SelectObject(hdc_, stock);
        } else if (HGDIOBJ* slot = Slot(index); slot != nullptr && *slot != nullptr) {
            SelectObject(hdc_, *slot);
        }
        break;
    }
    case EMR_DELETEOBJECT:
        if (HGDIOBJ* slot = Slot(r.Get<DWORD>(8)); slot != nullptr && *slot != nullptr) {
            DeleteObject(*slot);
            *slot = nullptr;
        }
        break;
    case EMR_SETTEXTCOLOR:
        SetTextColor(hdc_, r.Get<COLORREF>(8));
        break;
    case EMR_SETBKCOLOR:
        SetBkColor(hdc_, r.Get<COLORREF>(8));
        break;
    case EMR_SETBKMODE:
        SetBkMode(hdc_, static_cast<int>(r.Get<DWORD>(8)));
        break;
    case EMR_SETTEXTALIGN:
        SetTextAlign(hdc_, r.Get<DWORD>(8));
        break;
    case EMR_EXTTEXTOUTW:
        Text(r);
        break;
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
        const POINT a = Map(r.Get<LONG>(8), r.Get<LONG>(12));
        const POINT b = Map(r.Get<LONG>(16), r.Get<LONG>(20));
        auto draw = r.type() == EMR_RECTANGLE ? Rectangle : Ellipse;
        draw(hdc_, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        break;
    }
    case EMR_MOVETOEX: {
        const POINT p = Map(r.Get<LONG>(8), r.Get<LONG>(12));
        MoveToEx(hdc_, p.x, p.y, nullptr);
        break;
    }
    case EMR_LINETO: {
        const POINT p = Map(r.Get<LONG>(8), r.Get<LONG>(12));
        LineTo(hdc_, p.x, p.y);
        break;
    }
    case EMR_POLYLINE16:
    case EMR_POLYGON16:
        Points(r, true, r.type() == EMR_POLYGON16);
        break;
    case EMR_POLYLINE:
    case EMR_POLYGON:
        Points(r, false, r.type() == EMR_POLYGON);
        break;
    default:
        break; // not drawn here
    }
}

} // namespace

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect) {
    auto bytes = EnhMetaBytes(metafile);
    if (!bytes || rect == nullptr)
        return FALSE;
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof header, &header);
    const int saved = SaveDC(hdc);
    if (saved == 0)
        return FALSE;
    BOOL fitted = FALSE;
    {
        Player player(hdc, header, *rect);
        const BYTE* data = bytes->data();
        const std::size_t total = bytes->size();
        std::size_t offset = 0;
        while (offset + 8 <= total) {
            DWORD type = 0, size = 0;
            std::memcpy(&type, data + offset, 4);
            std::memcpy(&size, data + offset + 4, 4);
            if (size < 8 || size % 4 != 0 || size > total - offset)
                break;
            if (type == EMR_EOF) {
                fitted = TRUE;
                break;
            }
            if (offset != 0) // the header was read already
                player.Play(Record(data + offset, size));
            offset += size;
        }
        RestoreDC(hdc, saved);
    }
    return fitted;
}

} // namespace host
