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

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host {
namespace {

constexpr char kPrinter[] = "Sheet Printer";

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        PRINTER_INFO_2A info = {};
        info.pPrinterName = const_cast<LPSTR>(kPrinter);
        info.pPortName = const_cast<LPSTR>("SIM1:");
        info.pDriverName = const_cast<LPSTR>("Demo Driver");
        ASSERT_TRUE(ClosePrinter(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info))));
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    orbtest::TempRoot root;
};

TEST_F(PrintingTest, PageSizeAndResolutionComeFromTheDeviceMode) {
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
        dm.dmFields = c.fields;
        dm.dmPaperSize = c.paper;
        dm.dmOrientation = c.orientation;
        dm.dmPrintQuality = c.quality;
        dm.dmYResolution = c.yResolution;
        HDC dc = CreateDCA("Demo Driver", kPrinter, "SIM1:", c.fields != 0 ? &dm : nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpiX);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpiY);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
        EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(CreateDCA("Demo Driver", "No Such Printer", "SIM1:", nullptr), nullptr);
}

TEST_F(PrintingTest, TheFinishedDocumentIsAPdfJobOfThePrinter) {
    HDC dc = CreateDCA("Demo Driver", kPrinter, "SIM1:", nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "STATUS SHEET", "SIM1:", nullptr, 0};
    const int job = StartDocA(dc, &doc);
    ASSERT_GT(job, 0);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR) << "one document at a time";
    ASSERT_GT(StartPage(dc), 0);
    HFONT font = CreateFontA(76, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_TRUE(TextOutA(dc, 600, 600, "Printed page 42", 15));
    EXPECT_TRUE(Rectangle(dc, 500, 500, 2000, 800));
    // A bitmap onto the page, through the raster path of a page that cannot be read back.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    EXPECT_TRUE(PatBlt(memory, 0, 0, 8, 8, BLACKNESS));
    EXPECT_TRUE(StretchBlt(dc, 600, 1000, 64, 64, memory, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 600, 1000), CLR_INVALID);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_TRUE(DeleteDC(dc));

    JobRecord record;
    ASSERT_TRUE(ReadJob(kPrinter, static_cast<DWORD>(job), record));
    EXPECT_EQ(record.document, "STATUS SHEET");
    EXPECT_EQ(record.status & JOB_STATUS_SPOOLING, 0u);
    const std::string path = JobDataPath(kPrinter, static_cast<DWORD>(job));
    EXPECT_EQ(ReadFile(path).substr(0, 5), "%PDF-");
    orbtest::ProgramRun text = orbtest::RunProgram("/usr/bin/pdftotext", {path, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Printed page 42"), std::string::npos) << text.out;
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
        if (page < 3) {
            ASSERT_GT(EndPage(dc), 0);
        }
    }
    ASSERT_GT(EndDoc(dc), 0) << "ends the last page too";
    EXPECT_TRUE(DeleteDC(dc));

    PrinterHandle printer(kPrinter);
    DWORD needed = 0, returned = 0;
    EnumJobsA(printer.get(), 0, 10, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumJobsA(printer.get(), 0, 10, 1, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    EXPECT_EQ(reinterpret_cast<const JOB_INFO_1A*>(buffer.data())->TotalPages, 3u);
    const orbtest::ProgramRun info =
        orbtest::RunProgram("/usr/bin/pdfinfo", {JobDataPath(kPrinter, static_cast<DWORD>(job))});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("\nPages:           3\n"), std::string::npos) << info.out;
}

TEST_F(PrintingTest, DocumentsFailOutsideTheirOrderAndAbortedOnesLeaveNoJob) {
    DOCINFOA doc{sizeof(DOCINFOA), "STATUS SHEET", nullptr, nullptr, 0};
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(StartDocA(memory, &doc), SP_ERROR) << "no printer DC";
    DeleteDC(memory);

    HDC dc = CreateDCA(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_LE(StartPage(dc), 0);
    EXPECT_LE(EndPage(dc), 0);
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_TRUE(ListJobs(kPrinter).empty());
    // Deleting the DC with a document open drops it too.
    ASSERT_GT(StartDocA(dc, &doc), 0);
    EXPECT_EQ(ListJobs(kPrinter).size(), 1u);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(ListJobs(kPrinter).empty());

    // A spooler that cannot keep the job refuses the document.
    std::filesystem::remove_all(root.path() + "/spool");
    std::ofstream(root.path() + "/spool") << "not a folder";
    dc = CreateDCA(nullptr, kPrinter, nullptr, nullptr);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    DeleteDC(dc);
}

} // namespace
} // namespace host
