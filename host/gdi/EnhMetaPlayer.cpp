// PlayEnhMetaFile: the records of a metafile replayed through the drawing calls of the target DC.
#include "host/gdi/EnhMetaFile.h"

#include "host/base/CodePage.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/BrushPaint.h"
#include "host/gdi/Dib.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaStore.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Raster.h"
#include "host/gdi/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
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
    // The bytes are borrowed, not copied: PlayEnhMetaFile has already checked that size bytes
    // follow data, and keeps the metafile's buffer alive while the record is in use.
    Record(const BYTE* data, DWORD size) : data_(data), size_(size) {}
    DWORD type() const { return Get<DWORD>(0); }
    DWORD size() const { return size_; }
    // Written as a subtraction after the first test so that a huge offset or length from the file
    // cannot wrap. In a 40-byte record, Has(28, 12) holds and Has(28, 13) does not.
    bool Has(std::size_t offset, std::size_t bytes) const {
        return offset <= size_ && bytes <= size_ - offset;
    }
    // A field that would reach past the record's end reads as zero, so short records need no test
    // in Play. The memcpy also makes unaligned offsets valid.
    template <class T>
    T Get(std::size_t offset) const {
        T value{};
        if (Has(offset, sizeof value))
            std::memcpy(&value, data_ + offset, sizeof value);
        return value;
    }
    // Unlike Get this checks nothing; call Has for the whole range first.
    const BYTE* At(std::size_t offset) const { return data_ + offset; }

private:
    const BYTE* data_;
    DWORD size_;
};

// A transfer's destination mapped into the target: its corner and signed size (a negative size mirrors).
struct Target {
    int x = 0, y = 0, width = 0, height = 0;
};

// Source coordinates and sizes of a transfer are used as they are; held well within an int.
bool Moderate(std::int64_t value) {
    return value >= -(std::int64_t{1} << 30) && value <= (std::int64_t{1} << 30);
}

// The source transform of a BITBLT, STRETCHBLT or MASKBLT record (at offset 52): the source's
// coordinates into its bitmap's pixels by scale and offset (a rotation or shear is not drawn; a zero or
// broken scale counts as 1).
class SourceTransform {
public:
    explicit SourceTransform(const Record& r)
        : scaleX_(Scale(r.Get<float>(52))), scaleY_(Scale(r.Get<float>(64))), dx_(Offset(r.Get<float>(68))),
          dy_(Offset(r.Get<float>(72))) {}
    std::int64_t X(LONG x) const { return Round(x * scaleX_ + dx_); }
    std::int64_t Y(LONG y) const { return Round(y * scaleY_ + dy_); }
    std::int64_t Width(LONG width) const { return Round(width * scaleX_); }
    std::int64_t Height(LONG height) const { return Round(height * scaleY_); }

private:
    static double Scale(float value) { return std::isfinite(value) && value != 0 ? value : 1.0; }
    static double Offset(float value) { return std::isfinite(value) ? value : 0.0; }
    // Far values stay far (Moderate refuses them) without overflowing.
    static std::int64_t Round(double value) {
        return static_cast<std::int64_t>(std::round(std::clamp(value, -4e18, 4e18)));
    }
    double scaleX_, scaleY_, dx_, dy_;
};

// A copy of one bitmap of a record, its header and bits aligned.
struct RecordDib {
    std::vector<std::uint32_t> info; // BITMAPINFO: header and colour table
    std::vector<BYTE> bits;
    DibLayout layout;

    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// The bitmap whose offBmi, cbBmi, offBits and cbBits fields start at `at`: only when its header, colour
// table and every row lie within the record, and its colours are RGB values.
std::optional<RecordDib> DibOf(const Record& r, std::size_t at, DWORD usage) {
    const DWORD offBmi = r.Get<DWORD>(at), cbBmi = r.Get<DWORD>(at + 4);
    const DWORD offBits = r.Get<DWORD>(at + 8), cbBits = r.Get<DWORD>(at + 12);
    if (usage != DIB_RGB_COLORS || !r.Has(at, 16) || cbBmi == 0 || !r.Has(offBmi, cbBmi) ||
        !r.Has(offBits, cbBits))
        return std::nullopt;
    RecordDib dib;
    dib.info.resize((std::size_t{cbBmi} + 3) / 4);
    std::memcpy(dib.info.data(), r.At(offBmi), cbBmi);
    auto layout = ReadDibLayout(dib.info.data(), cbBmi, DIB_RGB_COLORS, nullptr);
    if (!layout || layout->imageSize() > cbBits)
        return std::nullopt;
    dib.layout = *layout;
    dib.bits.assign(r.At(offBits), r.At(offBits) + cbBits);
    return dib;
}

// A memory DC holding a record's bitmap, as the source of a transfer.
class SourceDC {
public:
    SourceDC(HDC target, const RecordDib& dib)
        : dc_(CreateCompatibleDC(target)),
          bitmap_(CreateDIBitmap(target, &dib.Info()->bmiHeader, CBM_INIT, dib.bits.data(), dib.Info(),
                                 DIB_RGB_COLORS)) {
        if (dc_ != nullptr && bitmap_ != nullptr)
            old_ = SelectObject(dc_, bitmap_);
    }
    ~SourceDC() {
        if (old_ != nullptr)
            SelectObject(dc_, old_);
        if (dc_ != nullptr)
            DeleteDC(dc_);
        if (bitmap_ != nullptr)
            DeleteObject(bitmap_);
    }
    SourceDC(const SourceDC&) = delete;
    SourceDC& operator=(const SourceDC&) = delete;
    HDC get() const { return old_ != nullptr ? dc_ : nullptr; }
    HBITMAP bitmap() const { return bitmap_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_ = nullptr;
};

// The metafile's own coordinate state. It is kept here and never set on the target DC, because
// coordinates are already in target units when they reach a drawing call.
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
        // The clip the records may narrow, and that a clip reset goes back to.
        GetClipBox(hdc, &clip_);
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
    // Falls back to 1.0 when the header gives no usable device size, which avoids a division by
    // zero.
    static double PerHmm(LONG pixels, LONG millimetres) {
        return pixels > 0 && millimetres > 0 ? static_cast<double>(pixels) / (millimetres * 100.0) : 1.0;
    }

    // Logical units of the metafile per reference pixel, by the mapping mode (y grows downwards in
    // MM_TEXT and the ratio modes, upwards in the metric and English ones).
    void Scale(double& sx, double& sy) const {
        // Yields the factor that turns a logical length into reference pixels. In MM_LOMETRIC a
        // unit is 0.1 mm, or 0.1 units per hundredth; at 0.04 pixels per hundredth that makes 0.4
        // pixels per unit. The minus turns the upward y axis over.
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
            // A zero window extent counts as factor 1 instead of dividing by zero. The extents
            // matter in these two modes only; the fixed modes ignore them.
            sx = m.windowExt.cx != 0 ? static_cast<double>(m.viewportExt.cx) / m.windowExt.cx : 1.0;
            sy = m.windowExt.cy != 0 ? static_cast<double>(m.viewportExt.cy) / m.windowExt.cy : 1.0;
            if (m.mode == MM_ISOTROPIC) {
                // Both axes take the smaller magnitude but keep their own direction: factors 2 and
                // -0.5 become 0.5 and -0.5.
                const double both = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(both, sx);
                sy = std::copysign(both, sy);
            }
            return;
        }
        // MM_TEXT, and also a mode number that is not known here, maps one unit to one reference
        // pixel.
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

    // Null for index 0 and for indexes beyond the table; the slot found may itself still be empty.
    HGDIOBJ* Slot(DWORD index) {
        // Index 0 stands for the metafile itself.
        return index > 0 && index < objects_.size() ? &objects_[index] : nullptr;
    }
    // Takes ownership of object in every case: without a slot for it the object is deleted at
    // once, and an earlier object under the same index is deleted before being replaced.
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

    // The destination of a transfer at (x, y) of size (cx, cy) in the metafile's units; nullopt when it
    // is too large to draw.
    std::optional<Target> Destination(LONG x, LONG y, LONG cx, LONG cy) const {
        const POINT a = Map(x, y);
        const POINT b = Map(ToLong(static_cast<double>(x) + cx), ToLong(static_cast<double>(y) + cy));
        const std::int64_t width = std::int64_t{b.x} - a.x, height = std::int64_t{b.y} - a.y;
        if (!Moderate(a.x) || !Moderate(a.y) || !Moderate(width) || !Moderate(height) ||
            std::abs(width) * std::abs(height) > kMaxBlitPixels)
            return std::nullopt;
        return Target{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(width),
                      static_cast<int>(height)};
    }

    void Points(const Record& r, bool shortPoints, bool closed);
    void Font(const Record& r);
    void Text(const Record& r);
    void ExtPen(const Record& r);
    void PatternBrush(const Record& r, bool monochrome);
    void Blit(const Record& r, bool stretch);
    void Mask(const Record& r);
    void DibToDevice(const Record& r, bool stretch);

    HDC hdc_;
    double refPerHmmX_ = 1, refPerHmmY_ = 1;
    double scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0;
    Mapping mapping_;
    std::vector<Mapping> saved_;
    std::vector<HGDIOBJ> objects_;
    RECT clip_{};
};

void Player::ExtPen(const Record& r) {
    // ihPen, offBmi, cbBmi, offBits, cbBits, then LOGPENEX: style, width, brush style, colour, hatch.
    if (!r.Has(28, 20))
        return;
    const DWORD style = r.Get<DWORD>(28);
    int kind = static_cast<int>(style & PS_STYLE_MASK);
    if (kind > PS_INSIDEFRAME) // user styles and PS_ALTERNATE: drawn solid
        kind = PS_SOLID;
    if (r.Get<DWORD>(36) == BS_NULL)
        kind = PS_NULL;
    // A cosmetic pen is one pixel whatever the mapping; a geometric one is as wide as mapped.
    const LONG width = (style & PS_GEOMETRIC) ? std::max<LONG>(MapWidth(r.Get<LONG>(32)), 1) : 1;
    Keep(r.Get<DWORD>(8), CreatePen(kind, width, r.Get<COLORREF>(40)));
}

void Player::PatternBrush(const Record& r, bool monochrome) {
    // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits.
    auto dib = DibOf(r, 16, r.Get<DWORD>(12));
    if (!dib)
        return;
    auto image = DecodeDib(dib->layout, dib->bits.data(), dib->bits.size());
    if (!image)
        return;
    if (monochrome) {
        // The first colour of the table is painted in the text colour, the second in the background's.
        const std::uint32_t first = dib->layout.colors.empty() ? 0 : dib->layout.colors[0] & 0xFFFFFF;
        for (auto& p : image->pixels)
            p = (p & 0xFFFFFF) == first ? 0x000000 : 0xFFFFFF;
    }
    Keep(r.Get<DWORD>(8), AddPatternBrush(monochrome ? BS_PATTERN : BS_DIBPATTERNPT, *image, monochrome));
}

void Player::Blit(const Record& r, bool stretch) {
    // rclBounds, xDest, yDest, cxDest, cyDest, rop, xSrc, ySrc, xformSrc, crBkColorSrc, iUsageSrc,
    // offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc (and for STRETCHBLT cxSrc, cySrc).
    if (!r.Has(8, stretch ? 100 : 92))
        return;
    const auto target = Destination(r.Get<LONG>(24), r.Get<LONG>(28), r.Get<LONG>(32), r.Get<LONG>(36));
    if (!target)
        return;
    const DWORD rop = r.Get<DWORD>(40);
    if (r.Get<DWORD>(88) == 0 || !RopUsesSource(rop)) {
        PatBlt(hdc_, target->x, target->y, target->width, target->height, rop);
        return;
    }
    auto dib = DibOf(r, 84, r.Get<DWORD>(80));
    const SourceTransform xform(r);
    const std::int64_t srcX = xform.X(r.Get<LONG>(44)), srcY = xform.Y(r.Get<LONG>(48));
    const std::int64_t srcWidth = stretch ? xform.Width(r.Get<LONG>(100)) : xform.Width(r.Get<LONG>(32));
    const std::int64_t srcHeight = stretch ? xform.Height(r.Get<LONG>(104)) : xform.Height(r.Get<LONG>(36));
    if (!dib || !Moderate(srcX) || !Moderate(srcY) || !Moderate(srcWidth) || !Moderate(srcHeight))
        return;
    SourceDC source(hdc_, *dib);
    if (source.get() == nullptr)
        return;
    StretchBlt(hdc_, target->x, target->y, target->width, target->height, source.get(),
               static_cast<int>(srcX), static_cast<int>(srcY), static_cast<int>(srcWidth),
               static_cast<int>(srcHeight), rop);
}

void Player::Mask(const Record& r) {
    // BITBLT's fields up to cbBitsSrc (ROP4 in place of the rop), then xMask, yMask, iUsageMask,
    // offBmiMask, cbBmiMask, offBitsMask, cbBitsMask.
    if (!r.Has(8, 120))
        return;
    const auto target = Destination(r.Get<LONG>(24), r.Get<LONG>(28), r.Get<LONG>(32), r.Get<LONG>(36));
    const SourceTransform xform(r);
    const std::int64_t srcX = xform.X(r.Get<LONG>(44)), srcY = xform.Y(r.Get<LONG>(48));
    const LONG maskX = r.Get<LONG>(100), maskY = r.Get<LONG>(104);
    if (!target || !Moderate(srcX) || !Moderate(srcY) || !Moderate(maskX) || !Moderate(maskY))
        return;
    std::optional<SourceDC> source;
    if (r.Get<DWORD>(88) != 0) {
        auto dib = DibOf(r, 84, r.Get<DWORD>(80));
        if (!dib)
            return;
        source.emplace(hdc_, *dib);
    }
    std::optional<SourceDC> mask;
    if (r.Get<DWORD>(116) != 0) {
        auto dib = DibOf(r, 112, r.Get<DWORD>(108));
        if (!dib || dib->layout.bitCount != 1)
            return;
        mask.emplace(hdc_, *dib);
    }
    MaskBlt(hdc_, target->x, target->y, target->width, target->height, source ? source->get() : nullptr,
            static_cast<int>(srcX), static_cast<int>(srcY), mask ? mask->bitmap() : nullptr, maskX, maskY,
            r.Get<DWORD>(40));
}

void Player::DibToDevice(const Record& r, bool stretch) {
    // rclBounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc,
    // iUsageSrc, then for STRETCHDIBITS rop, cxDest, cyDest (SETDIBITSTODEVICE: iStartScan, cScans).
    if (!r.Has(8, stretch ? 72 : 68))
        return;
    const LONG srcX = r.Get<LONG>(32), srcY = r.Get<LONG>(36);
    const LONG srcWidth = r.Get<LONG>(40), srcHeight = r.Get<LONG>(44);
    const DWORD rop = stretch ? r.Get<DWORD>(68) : SRCCOPY;
    // SETDIBITSTODEVICE: one reference device pixel for each of the DIB's, whatever the mapping.
    std::optional<Target> target;
    if (stretch) {
        target = Destination(r.Get<LONG>(24), r.Get<LONG>(28), r.Get<LONG>(72), r.Get<LONG>(76));
    } else if (auto corner = Destination(r.Get<LONG>(24), r.Get<LONG>(28), 0, 0)) {
        const std::int64_t width = ToLong(srcWidth * std::fabs(scaleX_));
        const std::int64_t height = ToLong(srcHeight * std::fabs(scaleY_));
        if (Moderate(width) && Moderate(height) && std::abs(width) * std::abs(height) <= kMaxBlitPixels)
            target = Target{corner->x, corner->y, static_cast<int>(width), static_cast<int>(height)};
    }
    if (!target || !Moderate(srcX) || !Moderate(srcY) || !Moderate(srcWidth) || !Moderate(srcHeight))
        return;
    if (r.Get<DWORD>(52) == 0 || !RopUsesSource(rop)) {
        PatBlt(hdc_, target->x, target->y, target->width, target->height, rop);
        return;
    }
    auto dib = DibOf(r, 48, r.Get<DWORD>(64));
    if (!dib)
        return;
    StretchDIBits(hdc_, target->x, target->y, target->width, target->height, srcX, srcY, srcWidth, srcHeight,
                  dib->bits.data(), dib->Info(), DIB_RGB_COLORS, rop);
}

void Player::Points(const Record& r, bool shortPoints, bool closed) {
    // rclBounds, cpts, then the points.
    const DWORD count = r.Get<DWORD>(24);
    const std::size_t pointSize = shortPoints ? 4 : 8;
    // The points must fit in the record before the vector is sized from a count read from the
    // file. Three short points need 12 bytes from offset 28, so a record of at least 40 bytes.
    if (count < 2 || !r.Has(28, std::size_t{count} * pointSize))
        return;
    std::vector<POINT> points(count);
    for (DWORD i = 0; i < count; ++i) {
        const std::size_t at = 28 + i * pointSize;
        // SHORT is signed, so negative 16-bit coordinates keep their sign when widened for Map.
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
    // The sign selects character height (negative) or cell height (positive), so it has to survive
    // the scaling: -20 at a factor of 0.5 becomes -10.
    if (r.Get<LONG>(kLogFont) < 0)
        font.lfHeight = -std::abs(font.lfHeight);
    font.lfWidth = MapWidth(r.Get<LONG>(kLogFont + 4));
    font.lfEscapement = r.Get<LONG>(kLogFont + 8);
    font.lfOrientation = r.Get<LONG>(kLogFont + 12);
    font.lfWeight = r.Get<LONG>(kLogFont + 16);
    // The eight one-byte fields from lfItalic to lfPitchAndFamily are laid out alike in both
    // LOGFONT forms, so one copy covers them.
    std::memcpy(&font.lfItalic, r.At(kLogFont + 20), 8);
    WCHAR face[LF_FACESIZE] = {};
    std::memcpy(face, r.At(kLogFont + 28), sizeof face);
    // The record may fill all 32 characters, and the conversion below, called with length -1,
    // reads up to a terminator.
    face[LF_FACESIZE - 1] = 0;
    WideCharToMultiByte(CP_ACP, 0, face, -1, font.lfFaceName, LF_FACESIZE, nullptr, nullptr);
    // In a double-byte code page the name can need more bytes than it has characters, so the
    // buffer may be full without a terminator.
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
        // Solid, null and hatched only: a pattern's lbHatch would be a pointer, which a file cannot give
        // (pattern brushes have records of their own).
        LOGBRUSH brush{r.Get<DWORD>(12), r.Get<COLORREF>(16), r.Get<DWORD>(20)};
        if (brush.lbStyle == BS_SOLID || brush.lbStyle == BS_NULL || brush.lbStyle == BS_HATCHED)
            Keep(r.Get<DWORD>(8), CreateBrushIndirect(&brush));
        break;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
        PatternBrush(r, r.type() == EMR_CREATEMONOBRUSH);
        break;
    case EMR_EXTCREATEPEN:
        ExtPen(r);
        break;
    case EMR_SETPOLYFILLMODE:
        SetPolyFillMode(hdc_, static_cast<int>(r.Get<DWORD>(8)));
        break;
    case EMR_SETROP2:
        SetROP2(hdc_, static_cast<int>(r.Get<DWORD>(8)));
        break;
    case EMR_INTERSECTCLIPRECT: {
        const POINT a = Map(r.Get<LONG>(8), r.Get<LONG>(12));
        const POINT b = Map(r.Get<LONG>(16), r.Get<LONG>(20));
        // Held well within an int, so that the DC's origin can be added.
        const auto held = [](LONG v) { return std::clamp<LONG>(v, -(1 << 30), 1 << 30); };
        IntersectClipRect(hdc_, held(std::min(a.x, b.x)), held(std::min(a.y, b.y)), held(std::max(a.x, b.x)),
                          held(std::max(a.y, b.y)));
        break;
    }
    case EMR_EXTSELECTCLIPRGN:
        // cbRgnData, iMode: only the reset, back to the clip the playback began with.
        if (r.Get<DWORD>(8) == 0 && r.Get<DWORD>(12) == RGN_COPY) {
            SelectClipRgn(hdc_, nullptr);
            IntersectClipRect(hdc_, clip_.left, clip_.top, clip_.right, clip_.bottom);
        }
        break;
    case EMR_SETPIXELV: {
        const POINT p = Map(r.Get<LONG>(8), r.Get<LONG>(12));
        if (Moderate(p.x) && Moderate(p.y))
            SetPixel(hdc_, p.x, p.y, r.Get<COLORREF>(16));
        break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
        Blit(r, r.type() == EMR_STRETCHBLT);
        break;
    case EMR_MASKBLT:
        Mask(r);
        break;
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE:
        DibToDevice(r, r.type() == EMR_STRETCHDIBITS);
        break;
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

// Answers TRUE only when the walk reaches EMR_EOF. A broken record ends it with FALSE, but what
// was drawn before that stays drawn.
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
            // A size under 8 could stall the loop or misread the next header, and one beyond the
            // remaining bytes would let Record read outside the buffer.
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
        // Returning to the absolute level also undoes saves the metafile left open. It has to come
        // before the closing brace, so that the player's objects are deselected when its
        // destructor deletes them.
        RestoreDC(hdc, saved);
    }
    return fitted;
}

} // namespace host
