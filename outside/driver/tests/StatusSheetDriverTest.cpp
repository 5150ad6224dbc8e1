// sheetprt printing through the driver path: its printer DC records the status sheet as a display list
// (ORB_PRINT_DISPLAY_LIST), which the 32-bit driver of the i386 tree renders into a page.
#include "host/spooler/Spooler.h"
#include "outside/driver/PageImage.h"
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

TEST(StatusSheetThroughTheDriver, TheSheetsValuesReachThePage) {
    const std::string dsplhost = std::string(ORB_I386_TREE) + "/outside/driver/dsplhost";
    if (!std::filesystem::exists(dsplhost))
        GTEST_SKIP() << "no i386 tree at " << ORB_I386_TREE;
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_CODEPAGE", "932");
    environment.Set("ORB_DISPLAY", "none");
    environment.Set("ORB_PRINT_DISPLAY_LIST", root.path().c_str());
    host::PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<host::LPSTR>(kPrinter);
    info.pPortName = const_cast<host::LPSTR>("SIM1:");
    info.pDriverName = const_cast<host::LPSTR>("ORB Driver");
    ASSERT_TRUE(host::ClosePrinter(host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info))));
    SettingsBytes settings(DRIVER_CONFIG, kPrinter, 3, 108);
    settings.Item(1536, 12345).Item(1792, 64).Item(8192, 77);
    const std::string settingsPath = root.path() + "/sheet.dat";
    std::ofstream(settingsPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(settings.bytes().data()),
               static_cast<std::streamsize>(settings.bytes().size()));
    const auto printed = orbtest::RunProgram(SHEETPRT_PROGRAM, {settingsPath});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const std::string list = root.path() + "/STATUS_SHEET.dspl";
    ASSERT_TRUE(std::filesystem::exists(list)) << "the sheet's display list";

    // The page size the list was recorded at, from its first line ("# W x H pixels at D dpi").
    std::ifstream in(list);
    std::string hash, x, pixels, at;
    int width = 0, height = 0, dpi = 0;
    in >> hash >> width >> x >> height >> pixels >> at >> dpi;
    ASSERT_GT(width, 0);
    std::ofstream(root.path() + "/job.txt")
        << "config = " << ORB_I386_TREE << "/driver/ORBDRV.INI\npage-width = " << width
        << "\npage-height = " << height << "\nx-resolution = " << dpi << "\ny-resolution = " << dpi
        << "\npage-options = 1\noutput-format = pbm\n";
    std::filesystem::create_directory(root.path() + "/pages");
    const auto rendered =
        orbtest::RunProgram(dsplhost, {"--render", root.path() + "/pages", root.path() + "/job.txt", list});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    driver::PageImage page;
    ASSERT_TRUE(driver::ReadPnm(root.path() + "/pages/page-001.pbm", page));
    ASSERT_EQ(page.width, width);
    // The title (top middle) and, in the value column of the settings table (right of x 116 mm, 52 to
    // 116 mm down), the printed values that the template does not have.
    const auto mm = [&](int hundredths) { return hundredths * dpi / 2540; };
    EXPECT_GT(Ink(page, mm(5000), mm(1200), mm(15000), mm(2400)), 1000) << "the title";
    EXPECT_GT(Ink(page, mm(11800), mm(5300), mm(18300), mm(11500)), 500) << "the values";
}

} // namespace
