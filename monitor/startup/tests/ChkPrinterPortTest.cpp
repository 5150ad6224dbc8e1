// Tests of the port check: ports accepted or rejected as the spooler knows them.
#include "monitor/startup/ChkPrinterPort.h"

#include "StartupFixture.h"

#include <cstring>

namespace {

struct PortCase {
    const char* printer;
    const char* port;
    int accepted;
    const char* portAfter;
};

// The spooler has "Local" on LPT1: and "Network" on Ne03:.
const PortCase kPortCases[] = {
    {"Local", "FILE:", 0, "FILE:"},  {"Local", "file:", 0, "file:"},   {"", "LPT1:", 1, "LPT1:"},
    {"Unknown", "COM7", 1, "COM7"},  {"Local", "LPT1", 1, "LPT1:"},    {"Local", "lpt1:", 1, "LPT1:"},
    {"Local", "COM1", 0, "COM1"},    {"Network", "Ne99:", 1, "Ne03:"}, {"Network", "NE03", 1, "Ne03:"},
    {"Network", "Ne03", 1, "Ne03:"},
};

class ChkPrinterPortTest : public StartupFixture, public ::testing::WithParamInterface<PortCase> {};

TEST_P(ChkPrinterPortTest, AcceptsOrRejectsAsTheSpoolerKnowsThePort) {
    AddPrinter("Local", "LPT1:");
    AddPrinter("Network", "Ne03:");
    const PortCase& c = GetParam();
    char port[320];
    // The check edits the name in place, so it gets a writable copy. For "Network" with "Ne99:" it
    // returns 1 and leaves "Ne03:", the spooler's port, in the buffer.
    std::strcpy(port, c.port);
    EXPECT_EQ(ChkPrinterPort(c.printer, port, sizeof port), c.accepted);
    EXPECT_STREQ(port, c.portAfter);
}

INSTANTIATE_TEST_SUITE_P(Ports, ChkPrinterPortTest, ::testing::ValuesIn(kPortCases));

} // namespace
