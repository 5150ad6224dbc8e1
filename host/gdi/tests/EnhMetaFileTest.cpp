// Metafiles from their bytes: the header, playback into a rectangle, and data that does not fit.
#include "host/gdi/EnhMetaFile.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "tools/emfgen/EmfCompiler.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <vector>

namespace host {
namespace {

// Writes records by hand: each one its type, size and 32-bit fields.
class MetaBytes {
public:
    // A header for a frame of w x h hundredths of a millimetre on a reference device of one pixel
    // per hundredth of a millimetre.
    MetaBytes(LONG w, LONG h, WORD handles = 4) {
        ENHMETAHEADER header{};
        header.iType = EMR_HEADER;
        header.nSize = sizeof header;
        header.rclFrame = RECTL{0, 0, w, h};
        header.dSignature = ENHMETA_SIGNATURE;
        header.nHandles = handles;
        // w pixels over w / 100 millimetres make 100 pixels a millimetre, so a record's
        // coordinates and the frame use the same unit. A frame of 2000 is 2000 pixels and 20 mm.
        header.szlDevice = SIZEL{w, h};
        header.szlMillimeters = SIZEL{w / 100, h / 100};
        Append(&header, sizeof header);
    }
    // Returns the object itself, so records can be chained even on a temporary.
    MetaBytes& Record(DWORD type, std::vector<DWORD> fields) {
        // The size counts the type and size fields too: four fields make 8 + 16 = 24 bytes, and no
        // fields make 8. Being built of DWORDs, it is a multiple of four.
        const DWORD size = static_cast<DWORD>(8 + 4 * fields.size());
        Append(&type, 4);
        Append(&size, 4);
        Append(fields.data(), 4 * fields.size());
        return *this;
    }
    std::vector<BYTE> Finish() {
        // The end record is 8 + 3 x 4 = 20 bytes long, and its last field repeats that size.
        Record(EMR_EOF, {0, 16, 20});
        // The total is known only now, after the end record, so it is written back into the
        // header's nBytes. Finish therefore comes last and once; a second call would append
        // another end record.
        const DWORD total = static_cast<DWORD>(bytes_.size());
        std::memcpy(bytes_.data() + offsetof(ENHMETAHEADER, nBytes), &total, 4);
        return bytes_;
    }
    void Append(const void* data, std::size_t size) {
        const auto* p = static_cast<const BYTE*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }

private:
    std::vector<BYTE> bytes_;
};

// A white 40 x 40 colour page in a memory DC.
class MetaFilePage : public ::testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(40, 40, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        // The bitmap was made without bits, so its contents are undefined until this fills it.
        PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    }
    void TearDown() override {
        // The bitmap has to leave the DC before it is deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Takes the bytes through the whole life of a metafile: made from memory, played into the
    // target and deleted. Only the playback's result is returned; a refused buffer or a failed
    // delete is reported as a test failure here.
    BOOL Play(const std::vector<BYTE>& bytes, RECT target) {
        HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
        EXPECT_NE(emf, nullptr);
        BOOL played = PlayEnhMetaFile(dc, emf, &target);
        EXPECT_TRUE(DeleteEnhMetaFile(emf));
        return played;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(EnhMetaFile, HeaderIsReadBackAndBadBytesAreRefused) {
    std::vector<BYTE> bytes = MetaBytes(19900, 28600).Finish();
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(emf, nullptr);
    // Without a buffer the call answers only the size of the header.
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), sizeof(ENHMETAHEADER));
    ENHMETAHEADER header{};
    EXPECT_EQ(GetEnhMetaFileHeader(emf, sizeof header, &header), sizeof header);
    EXPECT_EQ(header.rclFrame.right, 19900);
    EXPECT_EQ(header.rclFrame.bottom, 28600);
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    // The handle is dead after the first delete: a second one fails, and asking for its header
    // answers 0.
    EXPECT_FALSE(DeleteEnhMetaFile(emf));
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), 0u);

    struct Case {
        const char* what;
        std::size_t offset; // where a DWORD is changed, or the size the bytes are cut to
        DWORD value;
        bool cut;
    } cases[] = {
        {"no EMR_HEADER first", 0, EMR_EOF, false},
        {"no signature", offsetof(ENHMETAHEADER, dSignature), 0x12345678, false},
        {"nBytes past the data", offsetof(ENHMETAHEADER, nBytes), 1u << 30, false},
        {"header larger than nBytes", 4, 4000, false},
        {"shorter than a header", 60, 0, true},
    };
    // Each case spoils one thing in a fresh copy of accepted bytes, so the refusal can be put down
    // to that change. Offset 0 is the first record's type and offset 4 its size; 4000 is more than
    // the header and the end record hold together.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bad = bytes;
        if (c.cut)
            bad.resize(c.offset);
        else
            std::memcpy(bad.data() + c.offset, &c.value, 4);
        EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(bad.size()), bad.data()), nullptr);
    }
}

TEST_F(MetaFilePage, TheFrameIsMappedOntoTheRectangle) {
    // A 20 x 20 mm frame with a black square over its lower right quarter, played at twice its pixels
    // into (0, 0)-(40, 40): one frame unit is 1/50 of a target pixel.
    std::vector<BYTE> bytes = MetaBytes(2000, 2000)
                                  .Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | BLACK_BRUSH})
                                  .Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN})
                                  .Record(EMR_RECTANGLE, {1000, 1000, 2050, 2050})
                                  .Finish();
    // Frame unit 1000 lands on pixel 1000 / 50 = 20, so (19, 19) stays white. The far edge is
    // 2050, or pixel 41, because with a null pen the fill ends a pixel short; an edge of 2000
    // would leave pixel 39 white.
    ASSERT_TRUE(Play(bytes, RECT{0, 0, 40, 40}));
    EXPECT_EQ(GetPixel(dc, 19, 19), kWhite);
    EXPECT_EQ(GetPixel(dc, 20, 20), kBlack);
    EXPECT_EQ(GetPixel(dc, 39, 39), kBlack);
    // The DC's own objects are back.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

TEST_F(MetaFilePage, MappingModesAndSavedStatesApply) {
    // MM_ANISOTROPIC: window 0..100 onto viewport 0..2000 (frame units); then restored to MM_TEXT.
    std::vector<BYTE> bytes = MetaBytes(2000, 2000)
                                  .Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(255, 0, 0), 0})
                                  .Record(EMR_SELECTOBJECT, {1})
                                  .Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN})
                                  .Record(EMR_SAVEDC, {})
                                  .Record(EMR_SETMAPMODE, {MM_ANISOTROPIC})
                                  .Record(EMR_SETWINDOWEXTEX, {100, 100})
                                  .Record(EMR_SETVIEWPORTEXTEX, {2000, 2000})
                                  .Record(EMR_RECTANGLE, {0, 0, 26, 26}) // 10 x 10 target pixels
                                  .Record(EMR_RESTOREDC, {static_cast<DWORD>(-1)})
                                  .Record(EMR_RESTOREDC, {static_cast<DWORD>(-5)}) // more than saved: ignored
                                  .Record(EMR_RECTANGLE, {1500, 1500, 2050, 2050})
                                  .Record(EMR_DELETEOBJECT, {1})
                                  .Finish();
    // While the mapping holds, a logical unit is 2000 / 100 = 20 frame units, so the edge of 26
    // lies at 520, and 520 / 50 gives pixel 10.
    ASSERT_TRUE(Play(bytes, RECT{0, 0, 40, 40}));
    // Null pen: the fill ends a pixel short of the right and bottom edges, as on Windows.
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);
    // Only the restored MM_TEXT puts 1500 at pixel 30. Under the earlier mapping it would land at
    // 1500 x 20 / 50 = 600, far off the page. The red also shows that the brush selected before
    // the save is still in use.
    EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 29, 29), kWhite);
}

TEST_F(MetaFilePage, ExtremeLevelsSizesAndMappingsPlaySafely) {
    // The bit patterns of INT_MIN and INT_MAX, since record fields are written as DWORDs.
    constexpr DWORD kMin = 0x80000000, kMax = 0x7FFFFFFF;
    // A face record: ihFont, height, width, escapement, orientation, weight, eight bytes, a face.
    const auto font = [](DWORD height) {
        std::vector<DWORD> fields = {1, height, 0, 0, 0, FW_NORMAL, 0, 0};
        // The face name takes 16 DWORDs, that is 32 characters of two bytes, and stays all zero.
        fields.resize(fields.size() + 16, 0);
        return fields;
    };
    // "A" at (5, 5): the text record's bounds, mode, scales, then reference, one character, its offset.
    const std::vector<DWORD> text = {0, 0, 0, 0, 1, 0, 0, 5, 5, 1, 76, 0, 0, 0, 0, 0, 0, 'A'};
    // Sets a mapping that scales by viewport over window. With 1 and kMax a logical unit becomes
    // 2^31 - 1 units, so even the text's coordinate of 5 leaves the range of a LONG.
    const auto anisotropic = [](MetaBytes& m, DWORD window, DWORD viewport) -> MetaBytes& {
        return m.Record(EMR_SETMAPMODE, {MM_ANISOTROPIC})
            .Record(EMR_SETWINDOWEXTEX, {window, window})
            .Record(EMR_SETVIEWPORTEXTEX, {viewport, viewport});
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    MetaBytes restores(2000, 2000);
    // A negative level counts back from the current one. INT_MIN has no positive counterpart in an
    // int, so negating it there would overflow.
    restores.Record(EMR_SAVEDC, {}).Record(EMR_RESTOREDC, {kMin}).Record(EMR_RESTOREDC, {kMax});
    MetaBytes hugeFont(2000, 2000);
    anisotropic(hugeFont, 1, kMax).Record(EMR_EXTCREATEFONTINDIRECTW, font(kMax));
    hugeFont.Record(EMR_SELECTOBJECT, {1}).Record(EMR_EXTTEXTOUTW, text);
    MetaBytes hugeNegativeFont(2000, 2000);
    // A negative height asks for a character height by its absolute value, which for INT_MIN does
    // not fit a LONG either.
    anisotropic(hugeNegativeFont, 1, kMax).Record(EMR_EXTCREATEFONTINDIRECTW, font(kMin));
    hugeNegativeFont.Record(EMR_SELECTOBJECT, {1}).Record(EMR_EXTTEXTOUTW, text);
    MetaBytes farPoints(2000, 2000);
    // From an origin of INT_MIN the distance to kMax is 2^32 - 1, more than 32 bits can hold as a
    // signed number even before it is scaled. The polyline packs two 16-bit coordinates into a
    // DWORD and runs from (32767, 32767) to (-32768, -32768).
    anisotropic(farPoints, 1, kMax)
        .Record(EMR_SETWINDOWORGEX, {kMin, kMin})
        .Record(EMR_RECTANGLE, {kMax, kMax, kMin, kMin})
        .Record(EMR_RECTANGLE, {kMax - 1, kMax - 1, kMax, kMax}) // both corners at the end of a LONG
        .Record(EMR_CREATEPEN, {1, PS_SOLID, kMax, 0, 0})
        .Record(EMR_SELECTOBJECT, {1})
        .Record(EMR_POLYLINE16, {0, 0, 0, 0, 2, 0x7FFF7FFF, 0x80008000});
    std::vector<DWORD> noText = text;
    // Field 9 is the character count. The string offset behind it stays at 76, which is 8 + 17 x
    // 4, the place of the 'A'.
    noText[9] = 0;
    MetaBytes emptyText(2000, 2000);
    emptyText.Record(EMR_EXTTEXTOUTW, noText);
    const Case cases[] = {
        {"restoring level INT_MIN and INT_MAX", restores.Finish()},
        {"a text of no characters", emptyText.Finish()},
        {"a font of height INT_MAX under a mapping of 2^31 - 1", hugeFont.Finish()},
        {"a font of height INT_MIN under the same mapping", hugeNegativeFont.Finish()},
        {"shapes at the ends of a LONG, from a window origin of INT_MIN", farPoints.Finish()},
    };
    // Only the success of the playback is asked for; the pixels are not compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Play(c.bytes, RECT{0, 0, 40, 40}));
    }
}

TEST_F(MetaFilePage, RecordsThatDoNotFitAreNeverReadPastTheirEnd) {
    // The numbers are chosen to strain size checks. The polyline's 0x40000000 points of four bytes
    // make 2^32, which is 0 in 32-bit arithmetic. The stretchdibits header describes 100 rows of
    // 300 bytes, 30000 in all, while its record holds 4 bytes of bits.
    struct Case {
        const char* what;
        DWORD type;
        std::vector<DWORD> fields;
        // TRUE in every case below: a record whose contents do not fit does not end the playback.
        bool played;
    } cases[] = {
        {"polyline counting more points than it holds",
         EMR_POLYLINE16,
         {0, 0, 0, 0, 0x40000000, 0x00050005},
         true},
        {"polygon of 32-bit points cut short", EMR_POLYGON, {0, 0, 0, 0, 3, 1, 1, 2}, true},
        {"text whose string lies outside the record",
         EMR_EXTTEXTOUTW,
         {0, 0, 0, 0, 1, 0, 0, 10, 10, 5, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0},
         true},
        {"font record cut short", EMR_EXTCREATEFONTINDIRECTW, {1, 20}, true},
        {"selecting a handle the table does not have", EMR_SELECTOBJECT, {70000}, true},
        {"deleting index 0 (the metafile itself)", EMR_DELETEOBJECT, {0}, true},
        {"unknown record", 0x7777, {1, 2, 3}, true},
        {"bitblt whose bitmap lies past the record",
         EMR_BITBLT,
         {0, 0, 0, 0, 0, 0, 10, 10, SRCCOPY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF00, 40, 0, 0},
         true},
        {"stretchdibits whose header counts more rows than its bits hold",
         EMR_STRETCHDIBITS,
         {0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 80, 40, 120, 4, 0, SRCCOPY, 10, 10,
          // BITMAPINFOHEADER: 100 x 100, 24 bits; then one DWORD of bits.
          40, 100, 100, 1 | (24u << 16), 0, 0, 0, 0, 0, 0, 0x00FF00FF},
         true},
        {"setdibitstodevice of the widest source",
         EMR_SETDIBITSTODEVICE,
         {0, 0, 0, 0, 0, 0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 76, 40, 116, 4, 0, 0, 1},
         true},
        {"patblt of the largest size",
         EMR_BITBLT,
         {0, 0, 0, 0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, PATCOPY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         true},
        {"maskblt cut short", EMR_MASKBLT, {0, 0, 0, 0, 0, 0, 10, 10, 0xAACC0020}, true},
        {"DIB pattern brush whose header lies past the record",
         EMR_CREATEDIBPATTERNBRUSHPT,
         {1, 0, 32, 0xFFFF, 72, 4},
         true},
        {"monochrome brush of a cut header", EMR_CREATEMONOBRUSH, {1, 0, 32, 8, 40, 0, 40, 8}, true},
        {"logical brush of a pattern, whose lbHatch would be a pointer",
         EMR_CREATEBRUSHINDIRECT,
         {1, BS_DIBPATTERNPT, 0, 0x1234},
         true},
        {"logical brush of a bitmap handle", EMR_CREATEBRUSHINDIRECT, {1, BS_PATTERN, 0, 0x1234}, true},
        {"extended pen cut short", EMR_EXTCREATEPEN, {1, 0}, true},
        {"clip region with region data (not drawn)", EMR_EXTSELECTCLIPRGN, {8, RGN_COPY, 1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Record writes a size that matches the fields given, so the step to the next record still
        // works and the playback reaches the end record.
        std::vector<BYTE> bytes = MetaBytes(2000, 2000).Record(c.type, c.fields).Finish();
        EXPECT_EQ(Play(bytes, RECT{0, 0, 40, 40}), c.played ? TRUE : FALSE);
    }
    // A record whose size runs past the data ends the playback as a failure.
    std::vector<BYTE> bytes = MetaBytes(2000, 2000).Record(EMR_SETBKMODE, {TRANSPARENT}).Finish();
    // The first record after the header starts with its type, so its size lies four bytes further
    // on.
    const DWORD huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + sizeof(ENHMETAHEADER) + 4, &huge, 4);
    EXPECT_FALSE(Play(bytes, RECT{0, 0, 40, 40}));
    // So does one that is not a multiple of four bytes.
    const DWORD odd = 13;
    // The record is 12 bytes long and the 20 of the end record follow, so 13 stays within the data
    // and fails only for not being a multiple of four.
    std::memcpy(bytes.data() + sizeof(ENHMETAHEADER) + 4, &odd, 4);
    EXPECT_FALSE(Play(bytes, RECT{0, 0, 40, 40}));
    EXPECT_FALSE(PlayEnhMetaFile(dc, nullptr, nullptr));
}

// A 64 x 64 colour page, its left half a colour of its own (so that mixes and raster operations show).
struct Page {
    // Holds a DC and bitmap of its own, apart from the fixture, because the comparison below needs
    // three pages at once.
    Page() {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(kSide, kSide, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
        RECT left{0, 0, kSide / 2, kSide};
        HBRUSH ground = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
        FillRect(dc, &left, ground);
        // FillRect was handed the brush without selecting it into the DC, so it can be deleted at
        // once.
        DeleteObject(ground);
    }
    ~Page() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would make two destructors delete the same handles.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    // Reads the page row by row, so pixel (x, y) is entry y x 64 + x of the 4096.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    }
    static constexpr int kSide = 64;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// A memory DC holding a 32-bit bitmap of the given pixels (top row first), as a transfer's source.
struct SourceBitmap {
    SourceBitmap(HDC like, int width, int height, std::vector<COLORREF> pixels) {
        std::vector<BYTE> bits;
        // A 32-bit pixel lies in memory as blue, green, red and an unused byte, while a COLORREF
        // has red in its lowest byte, so the order is turned round.
        for (COLORREF c : pixels)
            bits.insert(bits.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
        // CreateBitmap reads width x height x 4 bytes, so the caller must give that many colours:
        // six for a 3 x 2 bitmap.
        bitmap = CreateBitmap(width, height, 1, 32, bits.data());
        dc = CreateCompatibleDC(like);
        old = SelectObject(dc, bitmap);
    }
    ~SourceBitmap() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    SourceBitmap(const SourceBitmap&) = delete;
    SourceBitmap& operator=(const SourceBitmap&) = delete;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
const std::vector<COLORREF> kSixColours = {kRed, kGreen, kBlue, kBlack, kWhite, RGB(128, 128, 128)};
// The same six pixels as kSixColours, written for a description as red, green and blue in hex. The
// two must change together, or the bitmap cases stop matching.
constexpr const char* kSixColourBitmap = "bitmap 3 2 FF0000 00FF00 0000FF 000000 FFFFFF 808080";

// A description (after a frame of 64 x 64 mm played onto 64 x 64 pixels: a millimetre a pixel) and the
// same drawing made by calls on the page.
struct DrawingCase {
    const char* what;
    // Coordinates are in hundredths of a millimetre, 100 to a pixel: "rect 100 100 5000 3000"
    // matches Rectangle(dc, 1, 1, 50, 30) in the calls.
    std::string description;
    std::function<void(HDC)> direct;
};

// The two halves of a case must be kept in step. The calls put a stock object back before deleting
// their own brush or pen, as an object must not be deleted while a DC holds it. Modes may stay
// changed, because each case draws on new pages.
const DrawingCase kDrawingCases[] = {
    {"hatched brush, opaque",
     "bkcolor 0000FF\nbrush 1 hatch diagcross FF0000\nselect 1\nselect stock 8\n"
     "rect 100 100 5000 3000\n",
     [](HDC dc) {
         SetBkColor(dc, kBlue);
         HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, kRed);
         SelectObject(dc, brush);
         // Stock object 8 in the description is NULL_PEN, so neither side draws an outline.
         SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 1, 1, 50, 30);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         DeleteObject(brush);
     }},
    {"hatched brush, transparent",
     "bkmode transparent\nbrush 1 hatch bdiagonal 00FF00\nselect 1\nellipse 500 500 6000 4000\n",
     [](HDC dc) {
         // The gaps between the hatch lines now leave the page as it is, so both halves of its
         // ground show through.
         SetBkMode(dc, TRANSPARENT);
         HBRUSH brush = CreateHatchBrush(HS_BDIAGONAL, kGreen);
         SelectObject(dc, brush);
         Ellipse(dc, 5, 5, 60, 40);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         DeleteObject(brush);
     }},
    {"dashed pens, one LineTo after another",
     "bkcolor 00FF00\npen 1 dashdot 0 FF0000\nselect 1\nline 0 1000 6000 1000\n"
     "polyline 0 2000 3000 2000 3000 6000 6300 6300\n",
     [](HDC dc) {
         SetBkColor(dc, kGreen);
         // The description gives the pen width 0, which GDI draws one pixel wide, the same as the
         // 1 here.
         HPEN pen = CreatePen(PS_DASHDOT, 1, kRed);
         SelectObject(dc, pen);
         MoveToEx(dc, 0, 10, nullptr);
         LineTo(dc, 60, 10);
         const POINT points[] = {{0, 20}, {30, 20}, {30, 60}, {63, 63}};
         Polyline(dc, points, 4);
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(pen);
     }},
    {"extended cosmetic and geometric pens",
     "bkmode transparent\nextpen 1 cosmetic dot 0 0000FF\nselect 1\nrect 200 200 4000 4000\n"
     "extpen 2 geometric solid 300 FF0000\nselect 2\nline 0 5000 6000 5000\n",
     [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         HPEN dot = CreatePen(PS_DOT, 1, kBlue);
         SelectObject(dc, dot);
         Rectangle(dc, 2, 2, 40, 40);
         // A geometric width is scaled like a coordinate: 300 hundredths are 3 pixels.
         HPEN wide = CreatePen(PS_SOLID, 3, kRed);
         SelectObject(dc, wide);
         MoveToEx(dc, 0, 50, nullptr);
         LineTo(dc, 60, 50);
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(dot);
         DeleteObject(wide);
     }},
    {"ROP2 mixes of shapes and lines",
     "rop2 xorpen\nbrush 1 solid 00FF00\nselect 1\nrect 1000 1000 5000 3000\nrop2 not\n"
     "ellipse 2000 2000 6000 6000\nrop2 mergepen\nline 0 6200 6400 6200\n",
     [](HDC dc) {
         SetROP2(dc, R2_XORPEN);
         HBRUSH brush = CreateSolidBrush(kGreen);
         SelectObject(dc, brush);
         Rectangle(dc, 10, 10, 50, 30);
         // R2_NOT inverts what is on the page and ignores pen and brush colours. The ellipse
         // overlaps the rectangle, so its result also depends on the XOR before it.
         SetROP2(dc, R2_NOT);
         Ellipse(dc, 20, 20, 60, 60);
         SetROP2(dc, R2_MERGEPEN);
         MoveToEx(dc, 0, 62, nullptr);
         LineTo(dc, 64, 62);
         SetROP2(dc, R2_COPYPEN);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         DeleteObject(brush);
     }},
    {"winding fill of a star",
     "polyfill winding\nselect stock 4\npolygon 3200 0 5000 6000 0 2000 6400 2000 1400 6000\n",
     [](HDC dc) {
         // The star's lines cross, so its middle is enclosed twice in the same direction. Winding
         // fills it; the alternate mode would leave a hole there.
         SetPolyFillMode(dc, WINDING);
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         const POINT star[] = {{32, 0}, {50, 60}, {0, 20}, {64, 20}, {14, 60}};
         Polygon(dc, star, 5);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         SetPolyFillMode(dc, ALTERNATE);
     }},
    {"clip rectangle and its reset",
     "select stock 4\nclip 1000 1000 3000 3000\nrect 0 0 6400 6400\nclip reset\nselect stock 1\n"
     "rect 4000 4000 6000 6000\nsetpixel 100 6300 FF0000\n",
     [](HDC dc) {
         SaveDC(dc);
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         IntersectClipRect(dc, 10, 10, 30, 30);
         Rectangle(dc, 0, 0, 64, 64);
         // Without this reset the second rectangle, from 40 to 60, would lie outside the clip of
         // 10 to 30 and not appear.
         SelectClipRgn(dc, nullptr);
         SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
         Rectangle(dc, 40, 40, 60, 60);
         SetPixel(dc, 1, 63, kRed);
         RestoreDC(dc, -1);
     }},
    {"DIB pattern brush",
     "patternbrush 1 2 2 FF0000 00FF00 0000FF FFFF00\nselect 1\nselect stock 8\n"
     "rect 300 300 6000 5000\n",
     [](HDC dc) {
         SourceBitmap cell(dc, 2, 2, {kRed, kGreen, kBlue, RGB(255, 255, 0)});
         HBRUSH brush = CreatePatternBrush(cell.bitmap);
         SelectObject(dc, brush);
         SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 3, 3, 60, 50);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(brush);
     }},
    {"monochrome brush in the text and background colours",
     "textcolor FF0000\nbkcolor 0000FF\nmonobrush 1 3 2 100 011\nselect 1\npatblt 0 0 6400 3000 patcopy\n",
     [](HDC dc) {
         SetTextColor(dc, kRed);
         SetBkColor(dc, kBlue);
         // The rows 100 and 011 as bits from the left are 0x80 and 0x60, each padded to 16 bits.
         // In a monochrome pattern a 0 bit takes the text colour and a 1 bit the background
         // colour.
         const BYTE bits[] = {0x80, 0, 0x60, 0};
         HBITMAP cell = CreateBitmap(3, 2, 1, 1, bits);
         HBRUSH brush = CreatePatternBrush(cell);
         SelectObject(dc, brush);
         PatBlt(dc, 0, 0, 64, 30, PATCOPY);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         DeleteObject(brush);
         DeleteObject(cell);
     }},
    {"patblt with a hatch", "brush 1 hatch cross 000000\nselect 1\npatblt 500 500 5000 5000 patinvert\n",
     [](HDC dc) {
         HBRUSH brush = CreateHatchBrush(HS_CROSS, kBlack);
         SelectObject(dc, brush);
         // PATINVERT XORs the pattern into the page: the black hatch lines change nothing, and the
         // white background between them inverts what is there.
         PatBlt(dc, 5, 5, 50, 50, PATINVERT);
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         DeleteObject(brush);
     }},
    {"bitblt and stretchblt of an inline bitmap",
     std::string("bitblt 1000 1000 300 200 srccopy 0 0 ") + kSixColourBitmap +
         "\nbitblt 3000 1000 200 100 srcinvert 1 1 " + kSixColourBitmap +
         "\nstretchblt 1000 4000 900 -400 srcand 0 0 3 2 " + kSixColourBitmap + "\n",
     [](HDC dc) {
         SourceBitmap source(dc, 3, 2, kSixColours);
         BitBlt(dc, 10, 10, 3, 2, source.dc, 0, 0, SRCCOPY);
         // The source position 1 1 counts bitmap pixels and not hundredths, so this takes the
         // white and the grey of the lower row.
         BitBlt(dc, 30, 10, 2, 1, source.dc, 1, 1, SRCINVERT);
         // The negative height draws upwards from row 40 and turns the picture upside down. Each
         // source pixel becomes 3 wide and 2 high.
         StretchBlt(dc, 10, 40, 9, -4, source.dc, 0, 0, 3, 2, SRCAND);
     }},
    {"stretchdibits",
     std::string("stretchdibits 2000 2000 3000 1000 srcpaint 0 0 3 2 ") + kSixColourBitmap + "\n",
     [](HDC dc) {
         SourceBitmap source(dc, 3, 2, kSixColours);
         // The stretched DIB is matched by a StretchBlt from a DC with the same pixels, each
         // growing to 10 x 5 and ORed into the page.
         StretchBlt(dc, 20, 20, 30, 10, source.dc, 0, 0, 3, 2, SRCPAINT);
     }},
    {"maskblt with and without a source",
     std::string("brush 1 solid 00FF00\nselect 1\nmaskblt 1000 1000 300 200 srccopy dstinvert 0 0 0 0 ") +
         kSixColourBitmap +
         " mask 3 2 110 011\nmaskblt 4000 1000 300 200 dstcopy patcopy 0 0 0 0 mask 3 2 101 010\n",
     [](HDC dc) {
         SourceBitmap source(dc, 3, 2, kSixColours);
         // The mask rows as bits from the left, padded to 16 bits: 110 is 0xC0, 011 is 0x60, 101
         // is 0xA0 and 010 is 0x40.
         const BYTE first[] = {0xC0, 0, 0x60, 0}, second[] = {0xA0, 0, 0x40, 0};
         HBITMAP mask1 = CreateBitmap(3, 2, 1, 1, first), mask2 = CreateBitmap(3, 2, 1, 1, second);
         HBRUSH brush = CreateSolidBrush(kGreen);
         SelectObject(dc, brush);
         // The first operation applies where the mask is set and the second where it is clear. In
         // the top row, 110, red and green are copied and the third pixel of the page is inverted.
         MaskBlt(dc, 10, 10, 3, 2, source.dc, 0, 0, mask1, 0, 0, MAKEROP4(SRCCOPY, DSTINVERT));
         // 0x00AA0029 leaves the destination alone, the "dstcopy" of the description. Neither
         // operation reads a source, so the DC is null, and the clear mask bits take the green
         // brush.
         MaskBlt(dc, 40, 10, 3, 2, nullptr, 0, 0, mask2, 0, 0, MAKEROP4(0x00AA0029, PATCOPY));
         SelectObject(dc, GetStockObject(WHITE_BRUSH));
         DeleteObject(brush);
         DeleteObject(mask1);
         DeleteObject(mask2);
     }},
};

TEST(MetaFileDrawing, CompiledDescriptionsPlayToTheSamePixelsAsTheCalls) {
    for (const auto& c : kDrawingCases) {
        SCOPED_TRACE(c.what);
        const auto compiled = emfgen::CompileDescription("frame 6400 6400\n" + c.description);
        // An empty result means that the description did not compile. The ASSERT ends the whole
        // test, so later cases do not run.
        ASSERT_FALSE(compiled.bytes.empty()) << compiled.error;
        HENHMETAFILE emf =
            SetEnhMetaFileBits(static_cast<UINT>(compiled.bytes.size()), compiled.bytes.data());
        ASSERT_NE(emf, nullptr);
        // One page for the playback, one for the calls, and one left as it was to tell which
        // pixels the calls changed.
        Page played, direct, untouched;
        const RECT target{0, 0, Page::kSide, Page::kSide};
        EXPECT_TRUE(PlayEnhMetaFile(played.dc, emf, &target));
        DeleteEnhMetaFile(emf);
        c.direct(direct.dc);
        const auto expected = direct.Pixels(), actual = played.Pixels(), ground = untouched.Pixels();
        int wrong = 0, drawn = 0;
        // Counts the pixels that differ between the two drawings and those the calls changed.
        // Without the second count a case in which neither side draws would pass.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            wrong += actual[i] != expected[i];
            drawn += expected[i] != ground[i];
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(drawn, 0) << "the calls draw something";
    }
}

} // namespace
} // namespace host
