// sheetprt printing through the driver path: its printer DC records the status sheet as a display list
// (ORB_PRINT_DISPLAY_LIST), which the 32-bit driver of the i386 tree renders into a page, on to a real
// IPP Everywhere printer.
#include "host/spooler/Spooler.h"
#include "outside/driver/PageImage.h"
#include "outside/driver/tests/IppPrintJob.h"
#include "sheet/tests/SheetSettingsBytes.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr char kPrinter[] = "Sheet Printer";

// Black pixels of a page inside a rectangle.
int Ink(const driver::PageImage& page, int x0, int y0, int x1, int y1) {
    int black = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            black += page.Black(x, y);
    }
    return black;
}

// The status sheet as sheetprt prints it, recorded into a display list and rendered by the 32-bit driver
// (dsplhost --render) into `pages` in `format`; the list's page size and resolution in `recorded`.
struct RecordedSize {
    int width = 0, height = 0, dpi = 0;
};

void PrintSheetThroughTheDriver(const std::string& folder, const std::string& format,
                                RecordedSize& recorded) {
    const std::string dsplhost = std::string(ORB_I386_TREE) + "/outside/driver/dsplhost";
    ASSERT_TRUE(std::filesystem::exists(dsplhost)) << "no i386 tree at " << ORB_I386_TREE;
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_CODEPAGE", "932");
    environment.Set("ORB_DISPLAY", "none");
    environment.Set("ORB_PRINT_DISPLAY_LIST", folder.c_str());
    host::PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<host::LPSTR>(kPrinter);
    info.pPortName = const_cast<host::LPSTR>("SIM1:");
    info.pDriverName = const_cast<host::LPSTR>("ORB Driver");
    ASSERT_TRUE(host::ClosePrinter(host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info))));
    SettingsBytes settings(DRIVER_CONFIG, kPrinter, 3, 108);
    settings.Item(1536, 12345).Item(1792, 64).Item(8192, 77);
    const std::string settingsPath = folder + "/sheet.dat";
    std::ofstream(settingsPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(settings.bytes().data()),
               static_cast<std::streamsize>(settings.bytes().size()));
    const auto printed = orbtest::RunProgram(SHEETPRT_PROGRAM, {settingsPath});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const std::string list = folder + "/STATUS_SHEET.dspl";
    ASSERT_TRUE(std::filesystem::exists(list)) << "the sheet's display list";

    // The page size the list was recorded at, from its first line ("# W x H pixels at D dpi").
    std::ifstream in(list);
    std::string hash, x, pixels, at;
    in >> hash >> recorded.width >> x >> recorded.height >> pixels >> at >> recorded.dpi;
    ASSERT_GT(recorded.width, 0);
    std::ofstream(folder + "/job.txt")
        << "config = " << ORB_I386_TREE << "/driver/ORBDRV.INI\npage-width = " << recorded.width
        << "\npage-height = " << recorded.height << "\nx-resolution = " << recorded.dpi
        << "\ny-resolution = " << recorded.dpi << "\npage-options = 1\noutput-format = " << format << "\n";
    std::filesystem::create_directory(folder + "/pages");
    const auto rendered =
        orbtest::RunProgram(dsplhost, {"--render", folder + "/pages", folder + "/job.txt", list});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
}

TEST(StatusSheetThroughTheDriver, TheSheetsValuesReachThePage) {
    if (!std::filesystem::exists(std::string(ORB_I386_TREE) + "/outside/driver/dsplhost"))
        GTEST_SKIP() << "no i386 tree at " << ORB_I386_TREE;
    orbtest::TempRoot root;
    RecordedSize recorded;
    ASSERT_NO_FATAL_FAILURE(PrintSheetThroughTheDriver(root.path(), "pbm", recorded));
    const int width = recorded.width, dpi = recorded.dpi;
    driver::PageImage page;
    ASSERT_TRUE(driver::ReadPnm(root.path() + "/pages/page-001.pbm", page));
    ASSERT_EQ(page.width, width);
    // The title (top middle) and, in the value column of the settings table (right of x 116 mm, 52 to
    // 116 mm down), the printed values that the template does not have.
    const auto mm = [&](int hundredths) { return hundredths * dpi / 2540; };
    EXPECT_GT(Ink(page, mm(5000), mm(1200), mm(15000), mm(2400)), 1000) << "the title";
    EXPECT_GT(Ink(page, mm(11800), mm(5300), mm(18300), mm(11500)), 500) << "the values";
}

// The whole path to paper: the driver's PWG raster stream of the sheet, printed on a real IPP Everywhere
// printer, which completes the job and keeps the page at the size and resolution the driver rendered.
TEST(StatusSheetThroughTheDriver, AnIppEverywherePrinterPrintsTheDriversPwgPage) {
    if (!std::filesystem::exists(std::string(ORB_I386_TREE) + "/outside/driver/dsplhost"))
        GTEST_SKIP() << "no i386 tree at " << ORB_I386_TREE;
    orbtest::IppEvePrinter printer({"-f", "image/pwg-raster"});
    if (!printer.running())
        GTEST_SKIP() << "ippeveprinter, avahi-daemon or dbus-daemon is not installed";
    orbtest::TempRoot root;
    RecordedSize recorded;
    ASSERT_NO_FATAL_FAILURE(PrintSheetThroughTheDriver(root.path(), "pwg", recorded));
    std::string error;
    const auto kept =
        orbtest::PrintAndKeep(printer, root.path() + "/pages/pages.pwg", "image/pwg-raster", error);
    ASSERT_TRUE(kept) << error << "\n" << printer.Log();

    orbtest::RasterFile file(*kept);
    ASSERT_NE(file.raster, nullptr);
    cups_raster_t* raster = file.raster;
    cups_page_header2_t header;
    EXPECT_EQ(cupsRasterReadHeader2(raster, &header), 1u);
    EXPECT_EQ(header.cupsWidth, static_cast<unsigned>(recorded.width));
    EXPECT_EQ(header.cupsHeight, static_cast<unsigned>(recorded.height));
    EXPECT_EQ(header.HWResolution[0], static_cast<unsigned>(recorded.dpi));
    EXPECT_EQ(header.HWResolution[1], static_cast<unsigned>(recorded.dpi));
    EXPECT_EQ(header.PageSize[0],
              static_cast<unsigned>((recorded.width * 72 + recorded.dpi / 2) / recorded.dpi));
    // The page's ink arrives: the kept rows are the driver's, not blank paper.
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    long ink = 0;
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
        ASSERT_EQ(cupsRasterReadPixels(raster, row.data(), header.cupsBytesPerLine), header.cupsBytesPerLine);
        for (unsigned char byte : row)
            ink += header.cupsColorSpace == CUPS_CSPACE_K ? __builtin_popcount(byte) : byte < 128;
    }
    EXPECT_GT(ink, 10000);
    EXPECT_EQ(cupsRasterReadHeader2(raster, &header), 0u) << "one page";
}

} // namespace
