// sheetprt over CUPS: the status sheet goes through a private cupsd's IPP Everywhere queue to a real IPP
// printer (ippeveprinter), which keeps what it received: one A4 page with the sheet's texts.
#include "sheet/tests/SheetSettingsBytes.h"
#include "testing/CupsServer.h"
#include "testing/IppEvePrinter.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Prints a small sheet through real printing services and checks the PDF that arrives at the far
// end. The printer is started first, then the scheduler, then a queue that joins them, and only
// then is the program run on a settings file. Where either service cannot run, the test is skipped
// and does not fail. The kept document is examined with pdfinfo for page count and paper size, and
// with pdftotext for its words.
TEST(SheetPrtCups, TheSheetReachesARealIppPrinterAsOneA4Page) {
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    orbtest::IppEvePrinter printer({"-f", "application/pdf"});
    if (!printer.running())
        GTEST_SKIP() << "no ippeveprinter (with dbus-daemon and avahi-daemon) on this machine";
    orbtest::CupsServer cups;
    if (!cups.running())
        GTEST_SKIP() << "no cupsd on this machine";
    // The "everywhere" model asks the printer itself for its abilities, so the printer has to be
    // answering already when the queue is made.
    ASSERT_EQ(cups.Run("/usr/sbin/lpadmin", {"-p", "Sheets", "-E", "-v", printer.uri(), "-m", "everywhere"}), 0)
        << cups.Log();
    environment.Set("ORB_SPOOLER", "cups");
    environment.Set("ORB_CODEPAGE", "932");
    environment.Set("ORB_DISPLAY", "none");

    SettingsBytes settings(DRIVER_CONFIG, "Sheets", 3, 108);
    // Three items, as the count above says. Level 80 is above 75 and so selects the fullest gauge;
    // the text has 15 characters and needs 16 bytes with its terminator.
    settings.Item(1536, 12345).Item(1024, 80).Text(-1, "NV-5000 on CUPS", 16);
    const std::string path = root.path() + "/sheet.dat";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(settings.bytes().data()),
               static_cast<std::streamsize>(settings.bytes().size()));
    const orbtest::ProgramRun run = orbtest::RunProgram(SHEETPRT_PROGRAM, {path});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto kept = printer.KeptDocuments(1, 60);
    ASSERT_EQ(kept.size(), 1u) << cups.Log() << printer.Log();
    const auto info = orbtest::RunProgram("/usr/bin/pdfinfo", {kept[0]});
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
    const auto text = orbtest::RunProgram("/usr/bin/pdftotext", {kept[0], "-"});
    // The first two texts belong to no item set above; the other three are the values of the
    // items.
    for (const char* expected : {"ステータスシート", "延べ印刷枚数", "12345枚", "E■■■■F", "NV-5000 on CUPS"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
}

} // namespace
