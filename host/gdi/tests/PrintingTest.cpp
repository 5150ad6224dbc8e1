// Tests of printer DCs: page size from the device mode, the spooled PDF job, page counts, document order.
#include "host/gdi/Printing.h"

#include "host/base/Files.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/spooler/JobStore.h"
#include "host/spooler/PrinterHandle.h"
#include "host/spooler/Spooler.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host {
namespace {

constexpr char kPrinter[] = "Sheet Printer";

// Installs one printer for each test. The tests open it by name through CreateDCA, draw, and then
// look at what was spooled: the job's record, its data file, or that file as read by the poppler
// tools. The root is a member, so it exists before SetUp adds the printer and outlives the test
// body.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        PRINTER_INFO_2A info = {};
        info.pPrinterName = const_cast<LPSTR>(kPrinter);
        info.pPortName = const_cast<LPSTR>("SIM1:");
        info.pDriverName = const_cast<LPSTR>("Demo Driver");
        // The 2 names the structure passed, PRINTER_INFO_2A. The handle returned is not needed:
        // the printer stays installed after it is closed, and the tests find it by name.
        ASSERT_TRUE(ClosePrinter(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info))));
    }

    // Reads in binary so that the bytes of a PDF arrive unchanged. A file that cannot be opened
    // gives an empty string, which then fails the caller's comparison.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    orbtest::TempRoot root;
};

TEST_F(PrintingTest, PageSizeAndResolutionComeFromTheDeviceMode) {
    // Sizes are paper size times resolution, rounded. A4 is 210 x 297 mm: 210 / 25.4 * 600 =
    // 4960.6 gives 4961, and 297 / 25.4 * 600 = 7015.7 gives 7016. Letter on its side is 11 x 300
    // = 3300 by 8.5 x 300 = 2550. With 300 x 600 dpi each axis uses its own resolution, so the
    // width is 2480 and the height still 7016.
    struct Case {
        const char* name;
        DWORD fields;
        SHORT paper, orientation, quality, yResolution;
        int width, height, dpiX, dpiY;
    } cases[] = {
        {"printer's own (A4, 600 dpi)", 0, 0, 0, 0, 0, 4961, 7016, 600, 600},
        {"Letter landscape at 300 dpi", DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY, DMPAPER_LETTER,
         DMORIENT_LANDSCAPE, 300, 0, 3300, 2550, 300, 300},
        {"unknown paper is A4; 300 x 600 dpi", DM_PAPERSIZE | DM_PRINTQUALITY | DM_YRESOLUTION, 999, 0, 300,
         600, 2480, 7016, 300, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVMODEA dm{};
        dm.dmSize = sizeof dm;
        // Only members whose bit is set here count. The zeros in the others mean "not given", not
        // a paper or resolution of zero.
        dm.dmFields = c.fields;
        dm.dmPaperSize = c.paper;
        dm.dmOrientation = c.orientation;
        dm.dmPrintQuality = c.quality;
        dm.dmYResolution = c.yResolution;
        // The case without fields passes no device mode at all, so the printer's own settings
        // apply.
        HDC dc = CreateDCA("Demo Driver", kPrinter, "SIM1:", c.fields != 0 ? &dm : nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpiX);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpiY);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        // A zero offset means that the drawing area starts at the edge of the paper, with no
        // unprintable margin.
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
        // A memory DC made for the printer's pages has the printer's resolution.
        HDC memory = CreateCompatibleDC(dc);
        EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), c.dpiX);
        EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), c.dpiY);
        EXPECT_TRUE(DeleteDC(memory));
        EXPECT_TRUE(DeleteDC(dc));
    }
    // A known driver and port do not make up for an unknown printer name.
    EXPECT_EQ(CreateDCA("Demo Driver", "No Such Printer", "SIM1:", nullptr), nullptr);
}

TEST_F(PrintingTest, TheFinishedDocumentIsAPdfJobOfThePrinter) {
    HDC dc = CreateDCA("Demo Driver", kPrinter, "SIM1:", nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "STATUS SHEET", "SIM1:", nullptr, 0};
    // A positive result is the job's number, which the test uses further down to find the record
    // and the data file.
    const int job = StartDocA(dc, &doc);
    ASSERT_GT(job, 0);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR) << "one document at a time";
    ASSERT_GT(StartPage(dc), 0);
    // A positive height is that of the character cell, in device units: 76 at 600 dpi is about 9
    // points.
    HFONT font = CreateFontA(76, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_TRUE(TextOutA(dc, 600, 600, "Printed page 42", 15));
    // The brush paints over the text at (600, 600). The text is still found below, because
    // pdftotext reads the text in the PDF's content and not its pixels.
    EXPECT_TRUE(Rectangle(dc, 500, 500, 2000, 800));
    // A bitmap onto the page, through the raster path of a page that cannot be read back.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    EXPECT_TRUE(PatBlt(memory, 0, 0, 8, 8, BLACKNESS));
    EXPECT_TRUE(StretchBlt(dc, 600, 1000, 64, 64, memory, 0, 0, 8, 8, SRCCOPY));
    // A printer page has no pixels to ask for, so GetPixel gives CLR_INVALID. What was drawn can
    // be checked only in the finished PDF.
    EXPECT_EQ(GetPixel(dc, 600, 1000), CLR_INVALID);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    // The font has to leave the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    // The first EndDoc closed the document, so there is none left to end.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_TRUE(DeleteDC(dc));

    JobRecord record;
    // The record is read after the DC is gone: a finished job no longer depends on the DC that
    // made it.
    ASSERT_TRUE(ReadJob(kPrinter, static_cast<DWORD>(job), record));
    EXPECT_EQ(record.document, "STATUS SHEET");
    // The spooling flag is set while a document is still being written, so EndDoc must have
    // cleared it.
    EXPECT_EQ(record.status & JOB_STATUS_SPOOLING, 0u);
    const std::string path = JobDataPath(kPrinter, static_cast<DWORD>(job));
    EXPECT_EQ(ReadFile(path).substr(0, 5), "%PDF-");
    // The "-" sends the extracted text to standard output, where the test reads it.
    orbtest::ProgramRun text = orbtest::RunProgram("/usr/bin/pdftotext", {path, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Printed page 42"), std::string::npos) << text.out;
}

// Whether two colours are alike within what a rasteriser's edge smoothing changes.
bool Near(std::uint32_t argb, COLORREF expected) {
    // The pixel has red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has red
    // lowest. The two are therefore compared channel by channel. The top byte of the pixel is
    // ignored.
    const int channels[3][2] = {{static_cast<int>((argb >> 16) & 0xFF), GetRValue(expected)},
                                {static_cast<int>((argb >> 8) & 0xFF), GetGValue(expected)},
                                {static_cast<int>(argb & 0xFF), GetBValue(expected)}};
    // A difference of up to 40 out of 255 passes. The colours compared in this test have channels
    // of 0 or 255, so they cannot be mistaken for each other.
    for (const auto& c : channels)
        if (std::abs(c[0] - c[1]) > 40)
            return false;
    return true;
}

TEST_F(PrintingTest, HatchesPatternsDashesAndMixesAreDrawnOnThePage) {
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PRINTQUALITY;
    // The page is rendered at 300 dpi as well, so one device unit here is one pixel of the picture
    // and the drawing coordinates can be used directly to look pixels up.
    dm.dmPrintQuality = 300;
    HDC dc = CreateDCA(nullptr, kPrinter, nullptr, &dm);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "KINDS", nullptr, nullptr, 0};
    const int job = StartDocA(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    // A cross hatch in red on blue over (0, 0)-(64, 64).
    SetBkColor(dc, RGB(0, 0, 255));
    // The hatch repeats every 8 pixels, with red lines on rows and columns 0, 8, 16 and so on. So
    // (12, 8) and (8, 12) are on lines, while (4, 4) and (13, 13) lie between them and show the
    // background colour.
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    RECT square{0, 0, 64, 64};
    FillRect(dc, &square, hatch);
    // A 2 x 2 pattern (black, white / white, black) through PatBlt over (100, 0)-(164, 64).
    const BYTE bits[] = {0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0};
    HBITMAP cell = CreateBitmap(2, 2, 1, 32, bits);
    // Pixels whose coordinates are both even or both odd are black, the others white: (110, 10)
    // and (111, 11) are black, (111, 10) is white.
    HBRUSH pattern = CreatePatternBrush(cell);
    HGDIOBJ oldBrush = SelectObject(dc, pattern);
    PatBlt(dc, 100, 0, 64, 64, PATCOPY);
    SelectObject(dc, oldBrush);
    // A dashed line along y = 100 (at 300 dpi the dashes are 3 x 18 = 54 on, 18 off), gaps transparent.
    SetBkMode(dc, TRANSPARENT);
    // One dash and its gap take 54 + 18 = 72 units. x = 20 is in the first dash, 60 in the gap
    // from 54 to 71, and 80 in the second dash, which starts at 72.
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, dash);
    MoveToEx(dc, 0, 100, nullptr);
    LineTo(dc, 200, 100);
    // A green XOR line on white paper: magenta.
    HPEN green = CreatePen(PS_SOLID, 9, RGB(0, 255, 0));
    SelectObject(dc, green);
    // XOR of green with white paper gives (0 ^ 255, 255 ^ 255, 0 ^ 255) = (255, 0, 255). The pen
    // is 9 wide, so the sample at y = 150 is well inside the line.
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 0, 150, nullptr);
    LineTo(dc, 200, 150);
    // Takes the green pen out of the DC. The dashed one left when the green one was selected.
    SelectObject(dc, oldPen);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(hatch);
    DeleteObject(pattern);
    DeleteObject(cell);
    DeleteObject(dash);
    DeleteObject(green);

    // Rendered by poppler's cairo backend, which draws images and patterns pixel for pixel.
    const std::string path = JobDataPath(kPrinter, static_cast<DWORD>(job));
    const std::string png = root.path() + "/page";
    // Cuts out the 200 x 200 pixels at the top left, where everything was drawn. Without
    // antialiasing, thin lines and the 2 x 2 pattern keep their full colours. With -singlefile the
    // output name gets ".png" but no page number, which is why the suffix is added when the
    // picture is loaded.
    orbtest::ProgramRun raster = orbtest::RunProgram(
        "/usr/bin/pdftocairo", {"-png", "-r", "300", "-x", "0", "-y", "0", "-W", "200", "-H", "200",
                                "-antialias", "none", "-singlefile", path, png});
    ASSERT_EQ(raster.exitCode, 0) << raster.err;
    cairo_surface_t* page = cairo_image_surface_create_from_png((png + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(page);
    // Rows are found by the stride, a count of bytes that may be more than four times the width.
    // The pointer becomes one to 32-bit pixels only once the row is found.
    const auto at = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(page) +
                                   static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(page);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    };
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), black = RGB(0, 0, 0),
                   white = RGB(255, 255, 255);
    struct Expected {
        int x, y;
        COLORREF color;
    } expected[] = {
        {4, 0, red},
        {0, 4, red},
        {4, 4, blue},
        {12, 8, red},
        {8, 12, red},
        {13, 13, blue},
        {110, 10, black},
        {111, 10, white},
        {111, 11, black},
        {20, 100, black},
        {60, 100, white},
        {80, 100, black},
        {100, 150, RGB(255, 0, 255)},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(Near(at(e.x, e.y), e.color)) << e.x << "," << e.y << ": " << std::hex << at(e.x, e.y);
    cairo_surface_destroy(page);
}

TEST_F(PrintingTest, TheJobCountsThePagesOfItsDocument) {
    HDC dc = CreateDCA(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "THREE PAGES", nullptr, nullptr, 0};
    const int job = StartDocA(dc, &doc);
    ASSERT_GT(job, 0);
    for (int page = 1; page <= 3; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        const std::string text = "Page " + std::to_string(page);
        EXPECT_TRUE(TextOutA(dc, 600, 600, text.c_str(), static_cast<int>(text.size())));
        // The third page is left open on purpose, so that EndDoc has to finish it and count it.
        if (page < 3) {
            ASSERT_GT(EndPage(dc), 0);
        }
    }
    ASSERT_GT(EndDoc(dc), 0) << "ends the last page too";
    EXPECT_TRUE(DeleteDC(dc));

    PrinterHandle printer(kPrinter);
    DWORD needed = 0, returned = 0;
    // Called with no buffer just to learn the size. The call cannot deliver the job, so its result
    // is not checked, only the size it leaves in needed.
    EnumJobsA(printer.get(), 0, 10, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumJobsA(printer.get(), 0, 10, 1, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    EXPECT_EQ(reinterpret_cast<const JOB_INFO_1A*>(buffer.data())->TotalPages, 3u);
    // Counts the pages in the PDF itself, independently of the number kept with the job.
    const orbtest::ProgramRun info =
        orbtest::RunProgram("/usr/bin/pdfinfo", {JobDataPath(kPrinter, static_cast<DWORD>(job))});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // The line breaks on both sides make this match the whole line, so 30 pages would not pass for
    // 3.
    EXPECT_NE(info.out.find("\nPages:           3\n"), std::string::npos) << info.out;
}

TEST_F(PrintingTest, DocumentsFailOutsideTheirOrderAndAbortedOnesLeaveNoJob) {
    DOCINFOA doc{sizeof(DOCINFOA), "STATUS SHEET", nullptr, nullptr, 0};
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(StartDocA(memory, &doc), SP_ERROR) << "no printer DC";
    DeleteDC(memory);

    HDC dc = CreateDCA(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Pages exist only within a document. Failure may be zero or negative, hence the comparison
    // with "at most 0".
    EXPECT_LE(StartPage(dc), 0);
    EXPECT_LE(EndPage(dc), 0);
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Aborts with a page still open. The job must disappear from the list, not stay there
    // unfinished.
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_TRUE(ListJobs(kPrinter).empty());
    // Deleting the DC with a document open drops it too.
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // The job is listed as soon as the document starts, so the empty list after DeleteDC shows
    // that it was removed, not that it was never there.
    EXPECT_EQ(ListJobs(kPrinter).size(), 1u);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(ListJobs(kPrinter).empty());

    // A spooler that cannot keep the job refuses the document.
    std::filesystem::remove_all(root.path() + "/spool");
    // A plain file with the folder's name keeps anything from being created beneath it. Unlike
    // removed permissions, this also works when the tests run as root.
    std::ofstream(root.path() + "/spool") << "not a folder";
    dc = CreateDCA(nullptr, kPrinter, nullptr, nullptr);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    DeleteDC(dc);
}

} // namespace
} // namespace host
