// Recording printer DCs: a document printed through CreateDCA/StartDocA with ORB_PRINT_DISPLAY_LIST set
// becomes a display-list file, page by page and band by band, and no spooler job.
#include "host/gdi/DisplayListDC.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Printing.h"
#include "host/gdi/Text.h"
#include "host/spooler/Spooler.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace host {
namespace {

// Tests the printer DC that records drawing calls as a text list instead of printing them. The
// first test goes the whole way, from a registered printer to the written file, and checks that
// the spooler got no job. The others open a page directly on a recording DC through the
// RecordedPage fixture, draw on it and compare the text DisplayListText gives, often one band at a
// time through BandLines. A band is 64 rows of the page, and a shape that spans several bands is
// written into each of them.
constexpr char kPrinter[] = "Recording Printer";

TEST(RecordingPrinterDC, WritesTheDocumentAsADisplayListFileInsteadOfAJob) {
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    // The variable holds the directory the list is written to, here the test's temporary root.
    environment.Set("ORB_PRINT_DISPLAY_LIST", root.path().c_str());
    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<LPSTR>(kPrinter);
    info.pPortName = const_cast<LPSTR>("SIM1:");
    info.pDriverName = const_cast<LPSTR>("Demo Driver");
    ASSERT_TRUE(ClosePrinter(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info))));

    HDC dc = CreateDCA(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int height = GetDeviceCaps(dc, VERTRES);
    DOCINFOA doc{sizeof(DOCINFOA), "Status sheet/1", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR) << "one document at a time";
    ASSERT_EQ(StartPage(dc), 1);
    Rectangle(dc, 10, 10, 100, 50);
    TextOutA(dc, 20, height - 100, "Toner", 5);
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(StartPage(dc), 1);
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);

    // The space and the slash of the title "Status sheet/1" have become underscores in the file
    // name.
    std::ifstream in(root.path() + "/Status_sheet_1.dspl");
    ASSERT_TRUE(in) << "the list is named after the document";
    std::stringstream text;
    text << in.rdbuf();
    const std::string list = text.str();
    // The rectangle in band 0, the text near the page's bottom in a band of its own; two pages.
    const std::size_t band0 = list.find("band 0\n");
    ASSERT_NE(band0, std::string::npos);
    // The pen draws the outline, so the fill of Rectangle(10, 10, 100, 50) is a pixel smaller on
    // each side: 11 11 99 49.
    EXPECT_NE(list.find("record 6 0x88 2 11 11 99 49", band0), std::string::npos) << list.substr(0, 400);
    // On a page of 3300 rows, for example, the text would start at row 3200 and so in band 3200 /
    // 64 = 50.
    const std::string lastBand = "band " + std::to_string((height - 100) / 64) + "\n";
    const std::size_t textBand = list.find(lastBand);
    ASSERT_NE(textBand, std::string::npos);
    EXPECT_NE(list.find("glyph ", textBand), std::string::npos);
    // Both searches find the same place only if no glyph comes before this band.
    EXPECT_EQ(list.find("glyph "), list.find("glyph ", textBand)) << "the text is in its band only";
    std::size_t pages = 0;
    // The line break in front of "page" keeps the "endpage" lines from being counted.
    for (std::size_t at = list.find("\npage\n"); at != std::string::npos; at = list.find("\npage\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u);
    // The two closing lines are 8 and 7 characters long with their line breaks, 15 together.
    EXPECT_EQ(list.substr(list.size() - 15), "endpage\nenddoc\n");

    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>(kPrinter), &printer, nullptr));
    DWORD needed = 0, jobs = 0;
    EnumJobsA(printer, 0, 10, 1, nullptr, 0, &needed, &jobs);
    EXPECT_EQ(jobs, 0u) << "a recorded document is no spooler job";
    ClosePrinter(printer);
}

// The lines of band N of a page's list, up to the next band line or the page's end.
std::vector<std::string> BandLines(const std::string& list, int band) {
    std::vector<std::string> lines;
    std::istringstream in(list);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // Any band line or page end closes the band being read. Comparing the whole line keeps
        // band 1 from matching "band 10".
        if (line.rfind("band ", 0) == 0 || line == "endpage") {
            inside = line == "band " + std::to_string(band);
            continue;
        }
        // Lines are cut to 60 characters, so expected text for long records such as brushes and
        // bitmaps can cover only their start.
        if (inside)
            lines.push_back(line.substr(0, 60));
    }
    return lines;
}

// A recording DC of 600 × 400 pixels at 300 dpi with its page open.
class RecordedPage : public ::testing::Test {
protected:
    void SetUp() override {
        dc_ = CreateDisplayListDC(600, 400, 300);
        ASSERT_NE(dc_, nullptr);
        ASSERT_TRUE(StartDisplayListPage(dc_));
    }
    void TearDown() override { DeleteDC(dc_); }
    // Opens the state behind the handle, so that a test can set the ROP2 or reach the recorder
    // directly.
    DeviceContext& State() { return *DCOf(dc_); }
    HDC dc_ = nullptr;
};

TEST_F(RecordedPage, EachBandGetsTheClipItsRecordsNeedAndThePageAgainAfterARestore) {
    // With no pen a Rectangle gives one fill record and no outline. The fill ends a pixel short at
    // the right and bottom: (0, 0, 400, 141) becomes 0 0 399 140.
    SelectObject(dc_, GetStockObject(NULL_PEN));
    const int saved = SaveDC(dc_);
    IntersectClipRect(dc_, 10, 20, 300, 150);
    Rectangle(dc_, 0, 0, 400, 141); // bands 0 to 2, clipped
    RestoreDC(dc_, saved);
    Rectangle(dc_, 0, 100, 51, 121); // band 1, the whole page
    const std::string list = DisplayListText(dc_);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(BandLines(list, 0), (Lines{"brush 0 0 0xFFFFFF 0xFFFFFF", "clip 0x81 10 20 300 150",
                                         "record 6 0x88 2 0 0 399 140"}));
    // Band 1 covers rows 64 to 127 and holds both shapes. The second was drawn after the restore,
    // so a clip line for the full 600 x 400 page has to stand between them; bands 0 and 2 hold
    // only the clipped shape and get no such line.
    EXPECT_EQ(BandLines(list, 1),
              (Lines{"brush 0 0 0xFFFFFF 0xFFFFFF", "clip 0x81 10 20 300 150", "record 6 0x88 2 0 0 399 140",
                     "clip 0x81 0 0 600 400", "record 6 0x88 2 0 100 50 120"}));
    EXPECT_EQ(BandLines(list, 2), (Lines{"brush 0 0 0xFFFFFF 0xFFFFFF", "clip 0x81 10 20 300 150",
                                         "record 6 0x88 2 0 0 399 140"}));
}

TEST_F(RecordedPage, TheMixFollowsTheRop2AndTheBackgroundModeAndFillsIgnoreIt) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    State().rop2 = R2_XORPEN;
    Rectangle(dc_, 0, 0, 11, 11);
    const RECT r{20, 0, 30, 10};
    FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); // FillRect copies
    State().rop2 = R2_COPYPEN;
    Rectangle(dc_, 0, 20, 11, 31);
    SetBkMode(dc_, TRANSPARENT);
    Rectangle(dc_, 0, 40, 11, 51);
    using Lines = std::vector<std::string>;
    // A mix is the background's ROP2 times 256 plus the foreground's. R2_XORPEN is 7, so 7 x 256 +
    // 7 = 1799; R2_COPYPEN is 13 and gives 3341. In transparent mode the background takes R2_NOP,
    // 11, and 11 x 256 + 13 = 2829.
    EXPECT_EQ(BandLines(DisplayListText(dc_), 0),
              (Lines{"brush 0 0 0xFFFFFF 0xFFFFFF", "mix 1799", "record 6 0x88 2 0 0 10 10",
                     "fillrect 20 0 30 10 0x000000", "mix 3341", "record 6 0x88 2 0 20 10 30", "mix 2829",
                     "record 6 0x88 2 0 40 10 50"}));
}

TEST_F(RecordedPage, HatchesGoAsHostsCellsAndStyledPensAsHostsLengthsWithTheGapsFirst) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BRUSH;
    object->data = BrushObject{BS_HATCHED, RGB(0, 0, 0), HS_HORIZONTAL, nullptr};
    const auto hatch = static_cast<HBRUSH>(ObjectTable::Instance().Add(object));
    const RECT r{0, 0, 10, 10};
    FillRect(dc_, &r, hatch);
    // The brush is gone before the list is read, so the recorder must have taken its pattern
    // during FillRect.
    DeleteObject(hatch);
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    SelectObject(dc_, dashed);
    SetBkColor(dc_, RGB(255, 255, 255));
    MoveToEx(dc_, 0, 30, nullptr);
    LineTo(dc_, 100, 30);
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(dashed);
    const std::vector<std::string> lines = BandLines(DisplayListText(dc_), 0);
    // The fill gives a brush line and a bitblt line. The dashed line gives two pairs of a pen and
    // a stroke, one pair for the gaps and one for the dashes.
    ASSERT_EQ(lines.size(), 6u);
    // A one-bit 8 × 8 pattern, palette white (the background) then black (the line), rows of host's cell.
    const std::string header = "brush 3 0 0x000000 0xFFFFFF 0 0 0 0 8 0 0 0 8 0 0 0 1 0 0 0 8 0 0 0 0 0 0 0";
    // BandLines has cut the line, so the header is cut alike; the rest of the brush is checked
    // below on the full list.
    EXPECT_EQ(lines[0], header.substr(0, 60));
    // 240 is 0xF0, the raster operation byte of PATCOPY, since this fill takes its colours from
    // the brush alone.
    EXPECT_EQ(lines[1].rfind("bitblt 240 240 0 0 10 10", 0), 0u) << lines[1];
    // The gaps: a solid line in the background colour; then the dashes, 18 and 6 screen pixels at 300 dpi.
    EXPECT_EQ(lines[2], "pen 8704 10 1 0xFFFFFF 0xFFFFFF");
    // Both lengths are three times the screen's: 18 x 3 = 54 for the dash and 6 x 3 = 18 for the
    // gap.
    EXPECT_EQ(lines[4], "pen 8727 10 1 0x000000 0xFFFFFF 54 18");
    // The same stroke is drawn twice, each time with another pen.
    EXPECT_EQ(lines[3], lines[5]);
    const std::string list = DisplayListText(dc_);
    const std::size_t at = list.find("brush 3");
    const std::string brush = list.substr(at, list.find('\n', at) - at);
    // White then black in the palette, and host's cell: one line at the top.
    EXPECT_NE(brush.find(" 255 255 255 0 0 0 0 0 255 0 0 0 0 0 0 0"), std::string::npos) << brush;
    const std::string rows = " 255 0 0 0 0 0 0 0";
    // Eight rows of one byte each make eight numbers, and comparing the end of the line shows that
    // nothing follows them.
    EXPECT_EQ(brush.substr(brush.size() - rows.size()), rows) << brush;
}

TEST_F(RecordedPage, ATransferSendsEachBandOnlyItsRowsOfTheSource) {
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(16, 100, 1, 32, nullptr); // black
    HGDIOBJ old = SelectObject(source, bitmap);
    // Rows 30 to 129 of the page are covered. Band 0 gets 64 - 30 = 34 of them, band 1 gets 64 and
    // band 2 gets 130 - 128 = 2, which adds up to the bitmap's 100.
    EXPECT_TRUE(BitBlt(dc_, 8, 30, 16, 100, source, 0, 0, SRCCOPY));
    const std::string list = DisplayListText(dc_);
    SelectObject(source, old);
    DeleteObject(bitmap);
    DeleteDC(source);
    // Destination rows, source rectangle and the bitmap's header: one bit per pixel, 16 wide, the rows.
    EXPECT_EQ(
        BandLines(list, 0).back().rfind("bitblt 204 204 8 30 24 64 0 0 16 34 0 0 source 0 0 0 0 16 ", 0), 0u);
    EXPECT_EQ(
        BandLines(list, 1).back().rfind("bitblt 204 204 8 64 24 128 0 0 16 64 0 0 source 0 0 0 0 16 ", 0),
        0u);
    EXPECT_EQ(
        BandLines(list, 2).back().rfind("bitblt 204 204 8 128 24 130 0 0 16 2 0 0 source 0 0 0 0 16", 0), 0u);
    // Sizes are written as four bytes, lowest first: 16 0 0 0 is the width of 16 and the 2 0 0 0
    // after it the two rows of band 2.
    EXPECT_NE(list.find("source 0 0 0 0 16 0 0 0 2 0 0 0 2 0 0 0 8 0 0 0 0 0 0 0"), std::string::npos);
}

TEST_F(RecordedPage, CallsAnswerAsOnAnyDC) {
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(SetPixel(dc_, 5, 5, RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(SetPixel(dc_, 600, 5, RGB(0, 0, 0)), CLR_INVALID) << "off the page";
    EXPECT_EQ(GetPixel(dc_, 5, 5), CLR_INVALID) << "a printer's page is not read back";
    EXPECT_FALSE(StretchBlt(dc_, 0, 0, 10, 10, nullptr, 0, 0, 10, 10, SRCCOPY)) << "no source";
    // PATCOPY uses only the brush, so a null source is accepted here, while SRCCOPY above fails
    // without one.
    EXPECT_TRUE(StretchBlt(dc_, 0, 0, 10, 10, nullptr, 0, 0, 10, 10, PATCOPY)) << "none needed";
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Four rows of four 3-byte pixels: 12 bytes a row, already a multiple of four, and 48 in all.
    const std::vector<BYTE> bits(48, 0);
    // The answer counts source rows, 3 here, and not the 8 rows they are stretched over.
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 8, 8, 0, 0, 4, 3, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 3);
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), &info, DIB_RGB_COLORS), 4);
    info.bmiHeader.biBitCount = 3;
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 8, 8, 0, 0, 4, 4, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
    RECT edge{10, 10, 50, 50};
    // A raised edge is two lines thick, so BF_ADJUST moves each side in by 2: 10 becomes 12 and 50
    // becomes 48.
    EXPECT_TRUE(DrawEdge(dc_, &edge, EDGE_RAISED, BF_RECT | BF_ADJUST));
    EXPECT_EQ(edge.left, 12);
    EXPECT_EQ(edge.bottom, 48);
    // Nothing left to draw on: nothing recorded, and the calls still succeed.
    IntersectClipRect(dc_, 0, 0, 0, 0);
    // The list is read once the empty clip is set and again after the calls, so equal texts show
    // that not even a clip line was added.
    const std::string before = DisplayListText(dc_);
    EXPECT_TRUE(Rectangle(dc_, 0, 0, 100, 100));
    EXPECT_TRUE(PatBlt(dc_, 0, 0, 100, 100, BLACKNESS));
    EXPECT_EQ(DisplayListText(dc_), before);
}

TEST_F(RecordedPage, AMaskedTransferCarriesBothOperationsAndTheMaskOfItsRows) {
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(source, bitmap);
    const BYTE rows[8] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0}; // left half set, rows padded to 16 bits
    HBITMAP mask = CreateBitmap(8, 4, 1, 1, rows);
    // Copy where the mask is set, leave the page where not.
    EXPECT_TRUE(State().recorder->MaskBlt(State(), 0, 0, 8, 4, source, 0, 0, mask, 0, 0, 0xAACC0020));
    const std::string list = DisplayListText(dc_);
    SelectObject(source, old);
    DeleteObject(bitmap);
    DeleteObject(mask);
    DeleteDC(source);
    // 204 is 0xCC, the byte of SRCCOPY, used where the mask is set. 170 is 0xAA, the top byte of
    // 0xAACC0020, which leaves the page as it is where the mask is clear.
    const std::size_t at = list.find("bitblt 204 170 0 0 8 4 0 0 8 4 0 0 source ");
    ASSERT_NE(at, std::string::npos) << list;
    // The padding byte of each mask row is not recorded: four rows of 0xF0 give 240 four times and
    // nothing between.
    const std::string line = list.substr(at, list.find('\n', at) - at);
    // The mask: one bit per pixel, 8 × 4, its palette, the rows.
    EXPECT_NE(
        line.find(
            " mask 0 0 0 0 8 0 0 0 4 0 0 0 1 0 0 0 8 0 0 0 0 0 0 0 0 0 0 0 255 255 255 0 240 240 240 240"),
        std::string::npos)
        << line;
}

} // namespace
} // namespace host
