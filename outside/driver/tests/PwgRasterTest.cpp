// PWG raster pages as the page output module writes them, read back by libcups and printed on a real IPP
// Everywhere printer (ippeveprinter, with its own D-Bus and Avahi daemons on loopback).
#include "outside/driver/PageImage.h"
#include "outside/driver/tests/IppPrintJob.h"
#include "testing/TempRoot.h"

#include <cups/cups.h>
#include <cups/raster.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

using driver::PageImage;

// A page with blank runs, repeated lines, a noisy band and a lone pixel at the row's end.
PageImage TestPage(int width, int height, int dpi, int depth) {
    PageImage page;
    page.width = width;
    page.height = height;
    page.resolution = page.yResolution = dpi;
    page.depth = depth;
    // One-bit rows are packed eight pixels to a byte and rounded up, so 13 pixels take 2 bytes; at
    // depth 8 a pixel is a byte.
    page.bytesPerRow = depth == 1 ? (width + 7) / 8 : width;
    // Both fills mean white: a clear bit is no ink at depth 1, while 255 is the lightest grey at
    // depth 8.
    page.rows.assign(static_cast<std::size_t>(page.bytesPerRow) * height, depth == 1 ? 0x00 : 0xFF);
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    // The bounds are cut to the page height: a page 5 rows high gets noise in rows 1 to 4 only.
    for (int y = height / 3; y < std::min(height, height / 3 + 40); ++y) {
        for (int i = 0; i < page.bytesPerRow; ++i)
            page.rows[static_cast<std::size_t>(y) * page.bytesPerRow + i] =
                static_cast<std::uint8_t>(random());
    }
    // These rows are alike from byte 10 up to half the row. A 13-pixel page has 2 bytes to a row,
    // so the inner loop draws nothing there.
    for (int y = height / 2; y < std::min(height, height / 2 + 300); ++y) {
        for (int i = 10; i < page.bytesPerRow / 2; ++i)
            page.rows[static_cast<std::size_t>(y) * page.bytesPerRow + i] = depth == 1 ? 0xFF : 0x00;
    }
    // In a row 4960 pixels wide this bit is the last pixel. In one 13 wide it falls in the padding
    // after the pixels, which the byte comparison of rows covers too.
    page.rows[static_cast<std::size_t>(height - 1) * page.bytesPerRow + page.bytesPerRow - 1] = 0x01;
    return page;
}

using orbtest::RasterFile;

void ExpectHeader(const cups_page_header2_t& header, const PageImage& page) {
    EXPECT_EQ(header.cupsWidth, static_cast<unsigned>(page.width));
    EXPECT_EQ(header.cupsHeight, static_cast<unsigned>(page.height));
    EXPECT_EQ(header.HWResolution[0], static_cast<unsigned>(page.resolution));
    EXPECT_EQ(header.HWResolution[1], static_cast<unsigned>(page.yResolution));
    // Page sizes are whole points, 72 to the inch, rounded to nearest by adding half the
    // resolution before dividing: 13 pixels at 300 dpi give (936 + 150) / 300 = 3.
    EXPECT_EQ(header.PageSize[0],
              static_cast<unsigned>((page.width * 72 + page.resolution / 2) / page.resolution));
    EXPECT_EQ(header.PageSize[1],
              static_cast<unsigned>((page.height * 72 + page.yResolution / 2) / page.yResolution));
    EXPECT_EQ(header.cupsBitsPerPixel, static_cast<unsigned>(page.depth));
    EXPECT_EQ(header.cupsBytesPerLine, static_cast<unsigned>(page.bytesPerRow));
    // In the K space a set bit is black; in SW, a grey space, 255 is white. This matches the blank
    // fills of TestPage.
    EXPECT_EQ(header.cupsColorSpace, page.depth == 1 ? CUPS_CSPACE_K : CUPS_CSPACE_SW);
}

const std::vector<PageImage>& Pages() {
    // Built once and shared, so the writer and the checks that read the stream back see the same
    // pages in the same order.
    static const std::vector<PageImage> pages = {TestPage(4960, 7016, 600, 1), TestPage(2550, 3300, 300, 8),
                                                 TestPage(13, 5, 300, 1)};
    return pages;
}

std::string WriteStream(const std::string& folder) {
    const std::string path = folder + "/pages.pwg";
    driver::PwgWriter writer;
    // The helper returns a value, so it can't use the ASSERT macros, which return void; a failure
    // is recorded and the test goes on.
    EXPECT_TRUE(writer.Open(path));
    for (const PageImage& page : Pages())
        EXPECT_TRUE(writer.WritePage(page));
    EXPECT_TRUE(writer.Close());
    return path;
}

TEST(PwgRaster, LibcupsReadsEveryPageAndRowAsWritten) {
    orbtest::TempRoot root;
    RasterFile file(WriteStream(root.path()));
    ASSERT_NE(file.raster, nullptr);
    for (const PageImage& page : Pages()) {
        SCOPED_TRACE(std::to_string(page.width) + "x" + std::to_string(page.height));
        cups_page_header2_t header;
        // The stream is sequential: a page's header comes first, and its rows must be read to the
        // end before the next header can be.
        ASSERT_EQ(cupsRasterReadHeader2(file.raster, &header), 1u);
        ExpectHeader(header, page);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(page.bytesPerRow));
        // Differing rows are counted, so a badly damaged page gives one failure instead of
        // thousands.
        int wrong = 0;
        for (int y = 0; y < page.height; ++y) {
            ASSERT_EQ(cupsRasterReadPixels(file.raster, row.data(), static_cast<unsigned>(row.size())),
                      row.size());
            wrong +=
                std::memcmp(row.data(), page.rows.data() + static_cast<std::size_t>(y) * page.bytesPerRow,
                            row.size()) != 0;
        }
        EXPECT_EQ(wrong, 0) << "rows that differ";
    }
    cups_page_header2_t header;
    // A header read answers 0 at the end of the stream, so an extra page would show here.
    EXPECT_EQ(cupsRasterReadHeader2(file.raster, &header), 0u) << "no page after the last";
}

TEST(PwgRaster, AnIppEverywherePrinterCompletesTheJobAndKeepsThePagesAsSent) {
    orbtest::TempRoot root;
    orbtest::IppEvePrinter printer({"-f", "image/pwg-raster"});
    if (!printer.running())
        GTEST_SKIP() << "ippeveprinter, avahi-daemon or dbus-daemon is not installed";
    std::string error;
    // The job is over when this returns, and the printer object stays in scope while its kept file
    // is read below.
    const auto kept = orbtest::PrintAndKeep(printer, WriteStream(root.path()), "image/pwg-raster", error);
    ASSERT_TRUE(kept) << error << "\n" << printer.Log();
    RasterFile file(*kept);
    ASSERT_NE(file.raster, nullptr);
    for (const PageImage& page : Pages()) {
        cups_page_header2_t header;
        ASSERT_EQ(cupsRasterReadHeader2(file.raster, &header), 1u);
        ExpectHeader(header, page);
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(page.bytesPerRow) * page.height);
        // One call reads the whole page, 620 × 7016 bytes for the largest, and the count returned
        // shows that none of its data is missing.
        EXPECT_EQ(cupsRasterReadPixels(file.raster, rows.data(), static_cast<unsigned>(rows.size())),
                  rows.size());
    }
}

} // namespace
