// Recording printer DCs: a document printed through CreateDCA/StartDocA with ORB_PRINT_DISPLAY_LIST set
// becomes a display-list file, page by page and band by band, and no spooler job.
#include "host/gdi/DisplayListDC.h"

#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Printing.h"
#include "host/gdi/Text.h"
#include "host/spooler/Spooler.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {
namespace {

constexpr char kPrinter[] = "Recording Printer";

TEST(RecordingPrinterDC, WritesTheDocumentAsADisplayListFileInsteadOfAJob) {
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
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

    std::ifstream in(root.path() + "/Status_sheet_1.dspl");
    ASSERT_TRUE(in) << "the list is named after the document";
    std::stringstream text;
    text << in.rdbuf();
    const std::string list = text.str();
    // The rectangle in band 0, the text near the page's bottom in a band of its own; two pages.
    const std::size_t band0 = list.find("band 0\n");
    ASSERT_NE(band0, std::string::npos);
    EXPECT_NE(list.find("record 6 0x88 2 10 10 100 50", band0), std::string::npos) << list.substr(0, 400);
    const std::string lastBand = "band " + std::to_string((height - 100) / 64) + "\n";
    const std::size_t textBand = list.find(lastBand);
    ASSERT_NE(textBand, std::string::npos);
    EXPECT_NE(list.find("glyph ", textBand), std::string::npos);
    EXPECT_EQ(list.find("glyph "), list.find("glyph ", textBand)) << "the text is in its band only";
    std::size_t pages = 0;
    for (std::size_t at = list.find("\npage\n"); at != std::string::npos; at = list.find("\npage\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u);
    EXPECT_EQ(list.substr(list.size() - 15), "endpage\nenddoc\n");

    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>(kPrinter), &printer, nullptr));
    DWORD needed = 0, jobs = 0;
    EnumJobsA(printer, 0, 10, 1, nullptr, 0, &needed, &jobs);
    EXPECT_EQ(jobs, 0u) << "a recorded document is no spooler job";
    ClosePrinter(printer);
}

} // namespace
} // namespace host
