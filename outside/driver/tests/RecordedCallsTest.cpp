// Drawing calls made on a printer DC, two ways: host's straight drawing on a memory DC, and the display
// list the recording DC writes, drawn by the 32-bit driver (dsplhost --render: the rendering module and
// the raster drawing module). Both one-bit pages agree but for 8-connected groups of stray pixels no
// wider or taller than max(pen width, 2), in both orientations and at 300 and 600 dpi.
#include "host/gdi/Bitmaps.h"
#include "host/gdi/BrushCells.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Text.h"
#include "outside/driver/MetafilePage.h"
#include "outside/driver/PageImage.h"
#include "outside/driver/tests/DrivenPage.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <vector>

namespace host {
namespace {

using driver::PageImage;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Two raster operations for MaskBlt: the foreground one where the mask is set, the background one where not.
constexpr DWORD Rop4(DWORD foreground, DWORD background) {
    return ((background << 8) & 0xFF000000) | foreground;
}

// Selects an object into a DC for a scope and deletes it afterwards.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_, old_;
};

// A memory DC holding a bitmap of width × height (bits 1 or 32) drawn by `draw`, white at first.
class SourceBitmap {
public:
    SourceBitmap(int width, int height, UINT bits, const std::function<void(HDC)>& draw)
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateBitmap(width, height, 1, bits, nullptr)),
          old_(SelectObject(dc_, bitmap_)) {
        PatBlt(dc_, 0, 0, width, height, WHITENESS);
        draw(dc_);
    }
    ~SourceBitmap() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    SourceBitmap(const SourceBitmap&) = delete;
    SourceBitmap& operator=(const SourceBitmap&) = delete;
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A source picture with no symmetry, so that a mirrored or shifted copy shows: blocks, a frame and a
// diagonal.
void DrawPicture(HDC dc, int width, int height) {
    Fill(dc, 0, 0, width / 2, height / 3, kBlack);
    Fill(dc, width / 2, height / 3, width, height / 2, kBlack);
    Fill(dc, width / 4, height * 2 / 3, width / 3, height, kBlack);
    for (int i = 0; i < std::min(width, height); ++i)
        SetPixel(dc, i, height - 1 - i, kBlack);
}

// What the destination holds before a raster operation: black on the left half of the area, so that
// each operation shows on both kinds of page pixel.
void DrawBackground(HDC dc, int x, int y, int width, int height) {
    Fill(dc, x, y, x + width / 2, y + height, kBlack);
}

// A bitmap transfer with `rop` of a 60 × 40 picture at 1:1 over the background.
void Transfer(HDC dc, int s, DWORD rop) {
    SourceBitmap source(60 * s, 40 * s, 32, [&](HDC b) { DrawPicture(b, 60 * s, 40 * s); });
    DrawBackground(dc, 40 * s, 50 * s, 200 * s, 60 * s);
    BitBlt(dc, 60 * s, 60 * s, 60 * s, 40 * s, source.dc(), 0, 0, rop);
    // A part of the source, from inside it.
    BitBlt(dc, 160 * s, 60 * s, 30 * s, 25 * s, source.dc(), 20 * s, 10 * s, rop);
}

// A DIB of 40 × 24: one bit per pixel (bottom-up) or 24 bits (top-down), with the picture's blocks.
struct Dib {
    BITMAPINFO info{};
    RGBQUAD second{}; // the colour table's second entry follows the first
    std::vector<BYTE> bits;
};

Dib MakeDib(int bitCount) {
    constexpr int width = 40, height = 24;
    Dib dib;
    dib.info.bmiHeader.biSize = sizeof dib.info.bmiHeader;
    dib.info.bmiHeader.biWidth = width;
    dib.info.bmiHeader.biHeight = bitCount == 1 ? height : -height;
    dib.info.bmiHeader.biPlanes = 1;
    dib.info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    dib.info.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    dib.second = RGBQUAD{255, 255, 255, 0};
    const int stride = ((width * bitCount + 31) / 32) * 4;
    dib.bits.assign(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Top rows of the picture: a block at the left; lower rows: one at the right; a diagonal.
        const int row = bitCount == 1 ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const bool black = (y < 8 && x < 16) || (y >= 12 && x >= 28) || x == y;
            BYTE* p = dib.bits.data() + static_cast<std::size_t>(row) * stride;
            if (bitCount == 1) {
                if (!black)
                    p[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else {
                const BYTE v = black ? 0 : 255;
                p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = v;
            }
        }
    }
    return dib;
}

struct CallCase {
    const char* name;
    std::function<void(HDC, int)> draw; // on a page at 300 × s dpi, in units of a 300-dpi pixel × s
    int penWidth = 1;                   // widest pen, in the case's units
};

std::vector<CallCase> Cases() {
    std::vector<CallCase> cases = {
        {"SrcCopy", [](HDC dc, int s) { Transfer(dc, s, SRCCOPY); }},
        {"SrcPaint", [](HDC dc, int s) { Transfer(dc, s, SRCPAINT); }},
        {"SrcAnd", [](HDC dc, int s) { Transfer(dc, s, SRCAND); }},
        {"SrcInvert", [](HDC dc, int s) { Transfer(dc, s, SRCINVERT); }},
        {"NotSrcCopy", [](HDC dc, int s) { Transfer(dc, s, NOTSRCCOPY); }},
        {"MergeCopy",
         [](HDC dc, int s) {
             // The pattern black over the left part, white over the right.
             Selected brush(dc, CreateSolidBrush(kBlack));
             Transfer(dc, s, MERGECOPY);
             Selected white(dc, CreateSolidBrush(kWhite));
             SourceBitmap source(60 * s, 40 * s, 32, [&](HDC b) { DrawPicture(b, 60 * s, 40 * s); });
             BitBlt(dc, 60 * s, 150 * s, 60 * s, 40 * s, source.dc(), 0, 0, MERGECOPY);
         }},
        {"MergePaint", [](HDC dc, int s) { Transfer(dc, s, MERGEPAINT); }},
        {"PatInvert",
         [](HDC dc, int s) {
             Selected brush(dc, CreateSolidBrush(kBlack));
             DrawBackground(dc, 40 * s, 50 * s, 200 * s, 60 * s);
             PatBlt(dc, 60 * s, 60 * s, 150 * s, 40 * s, PATINVERT);
             // A source transfer that reads the pattern too: P xor S xor D.
             SourceBitmap source(60 * s, 40 * s, 32, [&](HDC b) { DrawPicture(b, 60 * s, 40 * s); });
             BitBlt(dc, 60 * s, 120 * s, 60 * s, 40 * s, source.dc(), 0, 0, 0x00990066 ^ 0x00FF0000);
         }},
        {"DstInvertAndInvertRect",
         [](HDC dc, int s) {
             DrawBackground(dc, 40 * s, 50 * s, 200 * s, 60 * s);
             Selected brush(dc, GetStockObject(NULL_BRUSH));
             PatBlt(dc, 60 * s, 60 * s, 150 * s, 40 * s, DSTINVERT);
             const RECT r{20 * s, 30 * s, 120 * s, 150 * s};
             InvertRect(dc, &r);
         }},
        {"PatBltFills",
         [](HDC dc, int s) {
             Selected brush(dc, CreateSolidBrush(kBlack));
             PatBlt(dc, 20 * s, 20 * s, 100 * s, 40 * s, PATCOPY);
             PatBlt(dc, 30 * s, 30 * s, 30 * s, 20 * s, WHITENESS);
             PatBlt(dc, 150 * s, 20 * s, -60 * s, 80 * s, BLACKNESS); // negative width: to the left
         }},
        {"StretchedAndMirrored",
         [](HDC dc, int s) {
             SourceBitmap source(30 * s, 20 * s, 32, [&](HDC b) { DrawPicture(b, 30 * s, 20 * s); });
             StretchBlt(dc, 20 * s, 20 * s, 90 * s, 70 * s, source.dc(), 0, 0, 30 * s, 20 * s, SRCCOPY);
             StretchBlt(dc, 130 * s, 20 * s, 17 * s, 11 * s, source.dc(), 0, 0, 30 * s, 20 * s, SRCCOPY);
             StretchBlt(dc, 250 * s, 100 * s, -90 * s, 60 * s, source.dc(), 0, 0, 30 * s, 20 * s, SRCCOPY);
             StretchBlt(dc, 20 * s, 250 * s, 60 * s, -80 * s, source.dc(), 0, 0, 30 * s, 20 * s, SRCCOPY);
             StretchBlt(dc, 100 * s, 180 * s, 70 * s, 70 * s, source.dc(), 30 * s, 0, -30 * s, 20 * s,
                        SRCINVERT);
         }},
        {"HalftoneStretch",
         [](HDC dc, int s) {
             // Filtered ten times larger: the blend moves the edges of the blocks by half a source pixel.
             SourceBitmap source(24, 16, 32, [&](HDC b) { DrawPicture(b, 24, 16); });
             SetStretchBltMode(dc, HALFTONE);
             StretchBlt(dc, 20 * s, 20 * s, 240 * s, 160 * s, source.dc(), 0, 0, 24, 16, SRCCOPY);
             StretchBlt(dc, 20 * s, 200 * s, 13 * s, 9 * s, source.dc(), 0, 0, 24, 16, SRCCOPY);
         }},
        {"MonochromeSource",
         [](HDC dc, int s) {
             // 0 bits in the text colour, 1 bits in the background colour.
             SourceBitmap source(40 * s, 30 * s, 1, [&](HDC b) { DrawPicture(b, 40 * s, 30 * s); });
             BitBlt(dc, 20 * s, 20 * s, 40 * s, 30 * s, source.dc(), 0, 0, SRCCOPY);
             SetTextColor(dc, kWhite);
             SetBkColor(dc, kBlack);
             BitBlt(dc, 80 * s, 20 * s, 40 * s, 30 * s, source.dc(), 0, 0, SRCCOPY);
         }},
        {"DibSources",
         [](HDC dc, int s) {
             Dib mono = MakeDib(1), colour = MakeDib(24);
             StretchDIBits(dc, 20 * s, 20 * s, 80 * s, 48 * s, 0, 0, 40, 24, mono.bits.data(), &mono.info,
                           DIB_RGB_COLORS, SRCCOPY);
             StretchDIBits(dc, 120 * s, 20 * s, 40 * s, 24 * s, 0, 0, 40, 24, colour.bits.data(),
                           &colour.info, DIB_RGB_COLORS, SRCCOPY);
             // Part of a bottom-up DIB: rows counted from its bottom.
             StretchDIBits(dc, 20 * s, 100 * s, 60 * s, 40 * s, 10, 4, 20, 12, mono.bits.data(), &mono.info,
                           DIB_RGB_COLORS, NOTSRCCOPY);
             SetDIBitsToDevice(dc, 120 * s, 100 * s, 40, 24, 0, 0, 0, 24, colour.bits.data(), &colour.info,
                               DIB_RGB_COLORS);
         }},
        {"TallTransferAcrossBands",
         [](HDC dc, int s) {
             SourceBitmap source(20 * s, 300 * s, 32, [&](HDC b) { DrawPicture(b, 20 * s, 300 * s); });
             BitBlt(dc, 30 * s, 10 * s, 20 * s, 300 * s, source.dc(), 0, 0, SRCCOPY);
             StretchBlt(dc, 80 * s, 10 * s, 60 * s, 450 * s, source.dc(), 0, 0, 20 * s, 300 * s, SRCCOPY);
         }},
        {"FramesEdgesAndFocus",
         [](HDC dc, int s) {
             HBRUSH black = CreateSolidBrush(kBlack);
             const RECT frame{20 * s, 20 * s, 140 * s, 90 * s};
             FrameRect(dc, &frame, black);
             DeleteObject(black);
             RECT edge{160 * s, 20 * s, 280 * s, 90 * s};
             DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_ADJUST);
             RECT sunken{20 * s, 110 * s, 140 * s, 180 * s};
             DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_MONO);
             DrawBackground(dc, 160 * s, 110 * s, 120 * s, 70 * s);
             const RECT focus{161 * s, 111 * s, 270 * s, 171 * s + 1};
             DrawFocusRect(dc, &focus);
         }},
        {"TextBackgroundsAndDrawText",
         [](HDC dc, int s) {
             DrawBackground(dc, 10 * s, 10 * s, 280 * s, 200 * s);
             // The default opaque background: a white box behind black text, over black too.
             TextOutA(dc, 20 * s, 20 * s, "Opaque over the page", 20);
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, kWhite);
             TextOutA(dc, 20 * s, 60 * s, "White, transparent", 18);
             SetTextColor(dc, kBlack);
             const RECT box{15 * s, 100 * s, 200 * s, 130 * s};
             ExtTextOutA(dc, 20 * s, 105 * s, ETO_OPAQUE, &box, "In its box", 10, nullptr);
             RECT words{20 * s, 150 * s, 140 * s, 260 * s};
             SetBkMode(dc, OPAQUE);
             EXPECT_GT(
                 DrawTextA(dc, "Toner low: replace the cartridge soon", -1, &words, DT_CENTER | DT_WORDBREAK),
                 0);
         }},
        {"Icons",
         [](HDC dc, int s) {
             // A 16 × 16 icon: black where the mask is clear, and where it is set the page kept, but
             // inverted in a white band across.
             SourceBitmap mask(16, 16, 1, [](HDC b) { Fill(b, 4, 4, 12, 12, kBlack); });
             SourceBitmap colours(16, 16, 32, [](HDC b) {
                 PatBlt(b, 0, 0, 16, 16, BLACKNESS);
                 Fill(b, 0, 6, 16, 10, kWhite);
             });
             ICONINFO info{TRUE, 0, 0, mask.bitmap(), colours.bitmap()};
             HICON icon = CreateIconIndirect(&info);
             Fill(dc, 10 * s, 10 * s, 290 * s, 50 * s, kBlack); // the icons' upper halves on black
             EXPECT_TRUE(DrawIconEx(dc, 20 * s, 20 * s, icon, 64 * s, 64 * s, 0, nullptr, DI_NORMAL));
             EXPECT_TRUE(DrawIconEx(dc, 120 * s, 20 * s, icon, 48 * s, 80 * s, 0, nullptr, DI_MASK));
             EXPECT_TRUE(DrawIconEx(dc, 200 * s, 20 * s, icon, 64 * s, 64 * s, 0, nullptr, DI_IMAGE));
             DestroyIcon(icon);
         }},
        {"Clips",
         [](HDC dc, int s) {
             const int outer = SaveDC(dc);
             IntersectClipRect(dc, 30 * s, 40 * s, 260 * s, 230 * s);
             Selected brush(dc, CreateSolidBrush(kBlack));
             Rectangle(dc, 10 * s, 10 * s, 120 * s, 120 * s); // cut at the top and left
             const int saved = SaveDC(dc);
             IntersectClipRect(dc, 150 * s, 60 * s, 220 * s, 300 * s);
             Ellipse(dc, 130 * s, 30 * s, 280 * s, 200 * s); // narrowed
             SourceBitmap source(60 * s, 40 * s, 32, [&](HDC b) { DrawPicture(b, 60 * s, 40 * s); });
             StretchBlt(dc, 140 * s, 150 * s, 120 * s, 120 * s, source.dc(), 0, 0, 60 * s, 40 * s, SRCCOPY);
             TextOutA(dc, 140 * s, 210 * s, "Clipped text", 12);
             RestoreDC(dc, saved);
             // The first clip again, then the whole page.
             PatBlt(dc, 0, 200 * s, 300 * s, 60 * s, BLACKNESS);
             const RECT all{0, 250 * s, 300 * s, 300 * s};
             RestoreDC(dc, outer);
             FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
        {"PolygonFillModes",
         [](HDC dc, int s) {
             // A star whose middle the alternate mode leaves empty and the winding mode fills.
             const auto star = [&](int cx, int cy) {
                 std::vector<POINT> points;
                 for (int i = 0; i < 5; ++i) {
                     const double a = -M_PI / 2 + i * 4 * M_PI / 5;
                     points.push_back(POINT{cx + static_cast<int>(std::lround(80 * s * std::cos(a))),
                                            cy + static_cast<int>(std::lround(80 * s * std::sin(a)))});
                 }
                 return points;
             };
             Selected brush(dc, CreateSolidBrush(kBlack));
             const auto a = star(90 * s, 100 * s), w = star(200 * s, 250 * s);
             SetPolyFillMode(dc, ALTERNATE);
             Polygon(dc, a.data(), 5);
             SetPolyFillMode(dc, WINDING);
             Polygon(dc, w.data(), 5);
             // Degenerate figures: two points, and a polyline folding back on itself.
             const POINT two[2] = {{20 * s, 300 * s}, {200 * s, 320 * s}};
             Polygon(dc, two, 2);
             const POINT fold[4] = {
                 {20 * s, 340 * s}, {250 * s, 340 * s}, {30 * s, 360 * s}, {30 * s, 340 * s}};
             Polyline(dc, fold, 4);
         }},
    };
    // Cases of drawing host does not do yet.
    cases.push_back({"HatchedBrushes", [](HDC dc, int s) {
                         Selected brush(dc, CreateHatchBrush(HS_DIAGCROSS, kBlack));
                         Rectangle(dc, 20 * s, 20 * s, 150 * s, 120 * s);
                         SetBkMode(dc, TRANSPARENT);
                         DrawBackground(dc, 160 * s, 20 * s, 120 * s, 100 * s);
                         Selected cross(dc, CreateHatchBrush(HS_CROSS, kWhite));
                         Ellipse(dc, 160 * s, 20 * s, 280 * s, 120 * s);
                         Selected lines(dc, CreateHatchBrush(HS_FDIAGONAL, kBlack));
                         PatBlt(dc, 20 * s, 150 * s, 100 * s, 80 * s, PATCOPY);
                         const RECT r{140 * s, 150 * s, 280 * s, 230 * s};
                         HBRUSH vertical = CreateHatchBrush(HS_VERTICAL, kBlack);
                         FillRect(dc, &r, vertical);
                         DeleteObject(vertical);
                     }});
    cases.push_back({"PatternBrushes", [](HDC dc, int s) {
                         // A one-bit cell in the text and background colours, and a colour one.
                         const WORD rows[8] = {0xF000, 0x9000, 0x9000, 0xF000,
                                               0x0F00, 0x0100, 0x0100, 0x0F00};
                         HBITMAP cell = CreateBitmap(8, 8, 1, 1, rows);
                         Selected brush(dc, CreatePatternBrush(cell));
                         Rectangle(dc, 20 * s, 20 * s, 150 * s, 120 * s);
                         SetTextColor(dc, kWhite);
                         SetBkColor(dc, kBlack);
                         PatBlt(dc, 160 * s, 20 * s, 120 * s, 100 * s, PATCOPY);
                         DeleteObject(cell);
                         SourceBitmap colour(6, 5, 32, [](HDC b) { Fill(b, 0, 0, 3, 5, kBlack); });
                         Selected coloured(dc, CreatePatternBrush(colour.bitmap()));
                         Ellipse(dc, 20 * s, 150 * s, 200 * s, 260 * s);
                     }});
    cases.push_back({"DashedPens", [](HDC dc, int s) {
                         Selected brush(dc, GetStockObject(NULL_BRUSH));
                         DrawBackground(dc, 20 * s, 20 * s, 260 * s, 200 * s);
                         for (int style = PS_DASH; style <= PS_DASHDOTDOT; ++style) {
                             Selected pen(dc, CreatePen(style, 1, style % 2 ? kBlack : kWhite));
                             SetBkMode(dc, style <= PS_DOT ? OPAQUE : TRANSPARENT);
                             SetBkColor(dc, style % 2 ? kWhite : kBlack);
                             const int y = 40 * s * style;
                             MoveToEx(dc, 30 * s, y, nullptr);
                             LineTo(dc, 270 * s, y + 10 * s);
                             Rectangle(dc, 40 * s, y + 15 * s, 260 * s, y + 30 * s);
                         }
                     }});
    cases.push_back({"Rop2Mixes",
                     [](HDC dc, int s) {
                         Selected brush(dc, CreateSolidBrush(kBlack));
                         Selected pen(dc, CreatePen(PS_SOLID, 3, kBlack));
                         const int mixes[] = {R2_XORPEN,  R2_NOT,        R2_MERGEPEN,
                                              R2_MASKPEN, R2_NOTCOPYPEN, R2_NOP};
                         int y = 20 * s;
                         for (const int mix : mixes) {
                             DrawBackground(dc, 20 * s, y, 260 * s, 40 * s);
                             SetROP2(dc, mix);
                             Rectangle(dc, 30 * s, y + 5 * s, 140 * s, y + 35 * s);
                             Ellipse(dc, 150 * s, y, 270 * s, y + 40 * s);
                             MoveToEx(dc, 20 * s, y + 20 * s, nullptr);
                             LineTo(dc, 280 * s, y + 25 * s);
                             y += 50 * s;
                         }
                         SetROP2(dc, R2_COPYPEN);
                         SelectClipRgn(dc, nullptr);
                     },
                     3});
    cases.push_back({"MaskBlt", [](HDC dc, int s) {
                         SourceBitmap source(60 * s, 40 * s, 32,
                                             [&](HDC b) { DrawPicture(b, 60 * s, 40 * s); });
                         SourceBitmap mask(80 * s, 60 * s, 1, [&](HDC b) {
                             Fill(b, 10 * s, 0, 40 * s, 60 * s, kBlack);
                             Fill(b, 0, 30 * s, 80 * s, 40 * s, kBlack);
                         });
                         Selected brush(dc, CreateSolidBrush(kBlack));
                         DrawBackground(dc, 20 * s, 20 * s, 260 * s, 200 * s);
                         // Copy where the mask is set, leave the page where it is not; then invert
                         // where it is not set, and the pattern where it is.
                         MaskBlt(dc, 30 * s, 30 * s, 60 * s, 40 * s, source.dc(), 0, 0, mask.bitmap(), 5 * s,
                                 5 * s, Rop4(SRCCOPY, 0x00AA0029));
                         MaskBlt(dc, 120 * s, 30 * s, 60 * s, 40 * s, nullptr, 0, 0, mask.bitmap(), 0, 0,
                                 Rop4(PATCOPY, DSTINVERT));
                         MaskBlt(dc, 30 * s, 120 * s, 60 * s, 40 * s, source.dc(), 0, 0, nullptr, 0, 0,
                                 Rop4(SRCINVERT, SRCCOPY));
                     }});
    return cases;
}

struct Setting {
    bool landscape;
    int dpi;
};

void PrintTo(const Setting& s, std::ostream* os) {
    *os << (s.landscape ? "landscape " : "portrait ") << s.dpi << " dpi";
}

using Param = std::tuple<CallCase, Setting>;

// The case and setting as test names show them.
void PrintTo(const Param& p, std::ostream* os) {
    *os << std::get<0>(p).name << (std::get<1>(p).landscape ? ", landscape " : ", portrait ")
        << std::get<1>(p).dpi << " dpi";
}

class RecordedCalls : public ::testing::TestWithParam<Param> {};

const char* SkipWithoutDriver() {
    return drivertest::DriverProgram().empty() ? "no i386 tree beside this one" : nullptr;
}

// A page of 1.25 by 1.5 inches at the setting; landscape has the long side across.
std::pair<int, int> PageSize(const Setting& setting) {
    const int s = setting.dpi / 300;
    return setting.landscape ? std::pair{450 * s, 375 * s} : std::pair{375 * s, 450 * s};
}

TEST_P(RecordedCalls, AgreeStraightAndThroughTheDriver) {
    const auto& [c, setting] = GetParam();
    if (const char* why = SkipWithoutDriver())
        GTEST_SKIP() << why;
    orbtest::TempRoot root;
    const int s = setting.dpi / 300;
    const auto [width, height] = PageSize(setting);
    const auto draw = [&](HDC dc) { c.draw(dc, s); };
    const PageImage straight = driver::DrawStraight(draw, width, height, setting.dpi);
    ASSERT_EQ(straight.width, width);
    const std::string list = driver::RecordPage(draw, width, height, setting.dpi);
    ASSERT_NE(list.find("endpage"), std::string::npos);
    std::string error;
    const auto driven = drivertest::DrivenPage::Render(list, width, height, setting.dpi, root.path(), error);
    ASSERT_TRUE(driven) << error;
    // Something was drawn at all, and the same.
    int black = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            black += driven->StraightBlack(straight, x, y) ? 1 : 0;
    EXPECT_GT(black, 0);
    EXPECT_EQ(driven->DifferenceFrom(straight, std::max(c.penWidth * s, 2)), "") << "display list:\n"
                                                                                 << list.substr(0, 3000);
}

// The DC state set on the recording DC's objects directly reaches the page as computed pixel by pixel
// (a reference independent of host's drawing): hatches and patterns tiled from the page's (0, 0) in every
// band and orientation, a transparent hatch over the page, a mix, styled pens and masked transfers.
class RecordedState : public ::testing::TestWithParam<Setting> {};

HBRUSH AddBrush(const BrushObject& brush) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BRUSH;
    object->data = brush;
    return static_cast<HBRUSH>(ObjectTable::Instance().Add(std::move(object)));
}

TEST_P(RecordedState, ReachesThePageAsHostMeansIt) {
    if (const char* why = SkipWithoutDriver())
        GTEST_SKIP() << why;
    const Setting setting = GetParam();
    const int s = setting.dpi / 300;
    const auto [width, height] = PageSize(setting);
    // A 5 × 3 monochrome cell: black on one diagonal.
    auto cell = std::make_shared<BrushPattern>();
    cell->width = 5, cell->height = 3, cell->monochrome = true;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            cell->pixels.push_back(x % 3 == y ? 0x000000 : 0xFFFFFF);
    const auto inBox = [&](int x, int y, int left, int top, int right, int bottom) {
        return x >= left * s && x < right * s && y >= top * s && y < bottom * s;
    };
    const std::vector<double> dashes = PenDashes(PenObject{PS_DASH, 1, 0}, setting.dpi);
    const std::vector<double> dots = PenDashes(PenObject{PS_DOT, 1, 0}, setting.dpi);
    const auto on = [](const std::vector<double>& lengths, int along) {
        const int period = static_cast<int>(lengths[0] + lengths[1]);
        return along % period < static_cast<int>(lengths[0]);
    };
    // What each part shows.
    const auto expected = [&](int x, int y) {
        if (inBox(x, y, 10, 10, 150, 140)) // opaque hatch
            return HatchCovers(HS_DIAGCROSS, x, y);
        if (inBox(x, y, 170, 20, 280, 130)) // transparent white hatch over black
            return !HatchCovers(HS_CROSS, x, y);
        if (inBox(x, y, 160, 10, 290, 140))
            return true;
        if (inBox(x, y, 10, 160, 150, 290)) // transparent black hatch on white
            return HatchCovers(HS_FDIAGONAL, x, y);
        if (inBox(x, y, 170, 170, 220, 280)) // white XORed over half black
            return x >= 200 * s;
        if (inBox(x, y, 160, 160, 200, 290))
            return true;
        if (inBox(x, y, 300, 160, 365, 290)) // colour pattern: its dark levels black
            return (x + 2 * y) % 7 < 3;
        if (inBox(x, y, 300, 10, 365, 140)) // pen and brush XORed over half black: each pixel once
            return x >= 330 * s;
        if (inBox(x, y, 230, 160, 290, 290)) // monochrome pattern
            return x % 5 % 3 == y % 3;
        if (inBox(x, y, 20, 310, 80, 350)) // masked copy of black, left half
            return x < 50 * s;
        if (inBox(x, y, 100, 310, 160, 350)) // masked the other way, mask moved by 10
            return x >= 120 * s;
        if (y == 320 * s && x >= 170 * s && x < 290 * s) // transparent dashes
            return on(dashes, x - 170 * s);
        if (y == 340 * s && x >= 170 * s && x < 290 * s) // white dots, opaque black gaps
            return !on(dots, x - 170 * s);
        return false;
    };
    const auto draw = [&](HDC dc) {
        auto state = DCOf(dc);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        HBRUSH hatch = AddBrush(BrushObject{BS_HATCHED, kBlack, HS_DIAGCROSS, nullptr});
        const RECT a{10 * s, 10 * s, 150 * s, 140 * s};
        FillRect(dc, &a, hatch);
        Fill(dc, 160 * s, 10 * s, 290 * s, 140 * s, kBlack);
        SetBkMode(dc, TRANSPARENT);
        HBRUSH cross = AddBrush(BrushObject{BS_HATCHED, kWhite, HS_CROSS, nullptr});
        const RECT b{170 * s, 20 * s, 280 * s, 130 * s};
        FillRect(dc, &b, cross);
        HBRUSH diagonal = AddBrush(BrushObject{BS_HATCHED, kBlack, HS_FDIAGONAL, nullptr});
        HGDIOBJ oldBrush = SelectObject(dc, diagonal);
        Rectangle(dc, 10 * s, 160 * s, 150 * s + 1, 290 * s + 1);
        SetBkMode(dc, OPAQUE);
        Fill(dc, 160 * s, 160 * s, 200 * s, 290 * s, kBlack);
        HBRUSH white = CreateSolidBrush(kWhite);
        SelectObject(dc, white);
        state->rop2 = R2_XORPEN;
        Rectangle(dc, 170 * s, 170 * s, 220 * s + 1, 280 * s + 1); // no pen: a pixel less
        Fill(dc, 300 * s, 10 * s, 330 * s, 140 * s, kBlack);
        HPEN thick = CreatePen(PS_SOLID, 3 * s, kWhite);
        HGDIOBJ thin = SelectObject(dc, thick);
        Rectangle(dc, 300 * s, 10 * s, 365 * s, 140 * s);
        SelectObject(dc, thin);
        DeleteObject(thick);
        state->rop2 = R2_COPYPEN;
        HBRUSH pattern = AddBrush(BrushObject{BS_PATTERN, 0, 0, cell});
        auto colourCell = std::make_shared<BrushPattern>();
        colourCell->width = 7, colourCell->height = 7;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const int k = (x + 2 * y) % 7;
                colourCell->pixels.push_back(k < 2   ? 0x000000
                                             : k < 3 ? 0x604020
                                             : k < 5 ? 0xA0A0A0
                                                     : 0xFFFFFF);
            }
        HBRUSH colourPattern = AddBrush(BrushObject{BS_DIBPATTERNPT, 0, 0, colourCell});
        const RECT h{300 * s, 160 * s, 365 * s, 290 * s};
        FillRect(dc, &h, colourPattern);
        DeleteObject(colourPattern);
        const RECT g{230 * s, 160 * s, 290 * s, 290 * s};
        FillRect(dc, &g, pattern);
        // Masked transfers.
        SourceBitmap source(60 * s, 40 * s, 32, [&](HDC b) { PatBlt(b, 0, 0, 60 * s, 40 * s, BLACKNESS); });
        SourceBitmap mask(60 * s, 40 * s, 1, [&](HDC b) { Fill(b, 30 * s, 0, 60 * s, 40 * s, kBlack); });
        MaskBlt(dc, 20 * s, 310 * s, 60 * s, 40 * s, source.dc(), 0, 0, mask.bitmap(), 0, 0,
                Rop4(SRCCOPY, 0x00AA0029));
        MaskBlt(dc, 100 * s, 310 * s, 60 * s, 40 * s, source.dc(), 0, 0, mask.bitmap(), 10 * s, 0,
                Rop4(0x00AA0029, SRCCOPY));
        SetBkMode(dc, TRANSPARENT);
        HPEN dashed = CreatePen(PS_DASH, 1, kBlack);
        SelectObject(dc, dashed);
        MoveToEx(dc, 170 * s, 320 * s, nullptr);
        LineTo(dc, 290 * s, 320 * s);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, kBlack);
        HPEN dotted = CreatePen(PS_DOT, 1, kWhite);
        SelectObject(dc, dotted);
        MoveToEx(dc, 170 * s, 340 * s, nullptr);
        LineTo(dc, 290 * s, 340 * s);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        for (HGDIOBJ object :
             {static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(cross), static_cast<HGDIOBJ>(diagonal),
              static_cast<HGDIOBJ>(white), static_cast<HGDIOBJ>(pattern), static_cast<HGDIOBJ>(dashed),
              static_cast<HGDIOBJ>(dotted)})
            DeleteObject(object);
    };
    const std::string list = driver::RecordPage(draw, width, height, setting.dpi);
    orbtest::TempRoot root;
    std::string error;
    const auto driven = drivertest::DrivenPage::Render(list, width, height, setting.dpi, root.path(), error);
    ASSERT_TRUE(driven) << error;
    EXPECT_EQ(driven->DifferenceFrom(expected, 2), "") << "display list:\n" << list.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(Settings, RecordedState,
                         ::testing::Values(Setting{false, 300}, Setting{true, 300}, Setting{false, 600},
                                           Setting{true, 600}),
                         [](const auto& info) {
                             return std::string(info.param.landscape ? "Landscape" : "Portrait") +
                                    std::to_string(info.param.dpi);
                         });

INSTANTIATE_TEST_SUITE_P(Calls, RecordedCalls,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(Setting{false, 300}, Setting{true, 300},
                                                              Setting{false, 600}, Setting{true, 600})),
                         [](const auto& info) {
                             const Setting setting = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (setting.landscape ? "Landscape" : "Portrait") +
                                    std::to_string(setting.dpi);
                         });

} // namespace
} // namespace host
