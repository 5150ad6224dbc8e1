// orbstat --device against net-snmp's snmpd serving a printer's MIB objects: the state, the toner, the
// trays and the printer's own text, and nothing left in the installation afterwards.
#include "outside/twapi/tests/SnmpdPeer.h"

#include "host/spooler/Spooler.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Changes two objects of a ready printer, the error state and the level of tray 2, then checks
// that one reading shows both while the toner and tray 1 keep their values.
TEST(OrbstatDevice, ShowsAnSnmpPrinterWithTonerTraysAndItsStateTextThenLeavesNoPrinter) {
    orbtest::TempRoot root;
    setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
    std::vector<std::string> fixture = twapitest::ReadyPrinterFixture();
    for (std::string& line : fixture) {
        // rfind from position 0 tests for a prefix. The blank at its end keeps a longer object
        // identifier from matching.
        if (line.rfind(".1.3.6.1.2.1.25.3.5.1.2.1 ", 0) == 0)
            line = ".1.3.6.1.2.1.25.3.5.1.2.1 octet 40 00"; // noPaper
        if (line.rfind(".1.3.6.1.2.1.43.8.2.1.10.1.2 ", 0) == 0)
            line = ".1.3.6.1.2.1.43.8.2.1.10.1.2 integer 0"; // tray 2 empty
    }
    twapitest::SnmpdPeer agent(root.path(), fixture);
    ASSERT_TRUE(agent.running());
    const orbtest::ProgramRun run =
        orbtest::RunProgram(ORBSTAT_PROGRAM, {"--device", agent.Device(), "--json", "--poll", "200"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(",\"status\":3002,\"decoded\":true,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"toner\":80,"), std::string::npos) << run.out;
    // Tray 1 keeps its level of 80 and only tray 2 drops to 0. The sizes are the printer's codes
    // in decimal: 14 is 0x0E and 30 is 0x1E.
    EXPECT_NE(run.out.find("\"trays\":[{\"size\":14,\"level\":80},{\"size\":30,\"level\":0},"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"state\":\"media-empty tray 2: noPaper"), std::string::npos) << run.out;

    host::DWORD needed = 0, count = 0;
    host::EnumPrintersA(host::PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &count);
    EXPECT_EQ(count, 0u) << "the printer orbstat made for the device is gone";

    // Exit status 3 and not 1 shows that the printer for the device was set up and that the
    // failure came later, when the device gave no model.
    const orbtest::ProgramRun bad = orbtest::RunProgram(ORBSTAT_PROGRAM, {"--device", "snmp:bad host"});
    EXPECT_EQ(bad.exitCode, 3) << "a device that cannot be reached gives no status";
}

} // namespace
