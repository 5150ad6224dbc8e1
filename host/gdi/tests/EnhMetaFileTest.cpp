// Metafiles from their bytes: the header, playback into a rectangle, and data that does not fit.
#include "host/gdi/EnhMetaFile.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"

#include <gtest/gtest.h>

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
        header.szlDevice = SIZEL{w, h};
        header.szlMillimeters = SIZEL{w / 100, h / 100};
        Append(&header, sizeof header);
    }
    MetaBytes& Record(DWORD type, std::vector<DWORD> fields) {
        const DWORD size = static_cast<DWORD>(8 + 4 * fields.size());
        Append(&type, 4);
        Append(&size, 4);
        Append(fields.data(), 4 * fields.size());
        return *this;
    }
    std::vector<BYTE> Finish() {
        Record(EMR_EOF, {0, 16, 20});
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
        PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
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
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), sizeof(ENHMETAHEADER));
    ENHMETAHEADER header{};
    EXPECT_EQ(GetEnhMetaFileHeader(emf, sizeof header, &header), sizeof header);
    EXPECT_EQ(header.rclFrame.right, 19900);
    EXPECT_EQ(header.rclFrame.bottom, 28600);
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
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
    ASSERT_TRUE(Play(bytes, RECT{0, 0, 40, 40}));
    // Null pen: the fill ends a pixel short of the right and bottom edges, as on Windows.
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);
    EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 29, 29), kWhite);
}

TEST_F(MetaFilePage, ExtremeLevelsSizesAndMappingsPlaySafely) {
    constexpr DWORD kMin = 0x80000000, kMax = 0x7FFFFFFF;
    // A face record: ihFont, height, width, escapement, orientation, weight, eight bytes, a face.
    const auto font = [](DWORD height) {
        std::vector<DWORD> fields = {1, height, 0, 0, 0, FW_NORMAL, 0, 0};
        fields.resize(fields.size() + 16, 0);
        return fields;
    };
    // "A" at (5, 5): the text record's bounds, mode, scales, then reference, one character, its offset.
    const std::vector<DWORD> text = {0, 0, 0, 0, 1, 0, 0, 5, 5, 1, 76, 0, 0, 0, 0, 0, 0, 'A'};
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
    restores.Record(EMR_SAVEDC, {}).Record(EMR_RESTOREDC, {kMin}).Record(EMR_RESTOREDC, {kMax});
    MetaBytes hugeFont(2000, 2000);
    anisotropic(hugeFont, 1, kMax).Record(EMR_EXTCREATEFONTINDIRECTW, font(kMax));
    hugeFont.Record(EMR_SELECTOBJECT, {1}).Record(EMR_EXTTEXTOUTW, text);
    MetaBytes hugeNegativeFont(2000, 2000);
    anisotropic(hugeNegativeFont, 1, kMax).Record(EMR_EXTCREATEFONTINDIRECTW, font(kMin));
    hugeNegativeFont.Record(EMR_SELECTOBJECT, {1}).Record(EMR_EXTTEXTOUTW, text);
    MetaBytes farPoints(2000, 2000);
    anisotropic(farPoints, 1, kMax)
        .Record(EMR_SETWINDOWORGEX, {kMin, kMin})
        .Record(EMR_RECTANGLE, {kMax, kMax, kMin, kMin})
        .Record(EMR_RECTANGLE, {kMax - 1, kMax - 1, kMax, kMax}) // both corners at the end of a LONG
        .Record(EMR_CREATEPEN, {1, PS_SOLID, kMax, 0, 0})
        .Record(EMR_SELECTOBJECT, {1})
        .Record(EMR_POLYLINE16, {0, 0, 0, 0, 2, 0x7FFF7FFF, 0x80008000});
    std::vector<DWORD> noText = text;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Play(c.bytes, RECT{0, 0, 40, 40}));
    }
}

TEST_F(MetaFilePage, RecordsThatDoNotFitAreNeverReadPastTheirEnd) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<DWORD> fields;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = MetaBytes(2000, 2000).Record(c.type, c.fields).Finish();
        EXPECT_EQ(Play(bytes, RECT{0, 0, 40, 40}), c.played ? TRUE : FALSE);
    }
    // A record whose size runs past the data ends the playback as a failure.
    std::vector<BYTE> bytes = MetaBytes(2000, 2000).Record(EMR_SETBKMODE, {TRANSPARENT}).Finish();
    const DWORD huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + sizeof(ENHMETAHEADER) + 4, &huge, 4);
    EXPECT_FALSE(Play(bytes, RECT{0, 0, 40, 40}));
    // So does one that is not a multiple of four bytes.
    const DWORD odd = 13;
    std::memcpy(bytes.data() + sizeof(ENHMETAHEADER) + 4, &odd, 4);
    EXPECT_FALSE(Play(bytes, RECT{0, 0, 40, 40}));
    EXPECT_FALSE(PlayEnhMetaFile(dc, nullptr, nullptr));
}

} // namespace
} // namespace host
