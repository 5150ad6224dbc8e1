// What an IPP printer's attributes make of a report, from responses built in memory: the standard
// types are read, attributes of other types are passed over without harm.
#include "outside/twapi/IppPrinter.h"

#include "outside/twapi/StatusSynthesis.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstring>
#include <memory>

namespace {

// Responses are put together attribute by attribute with libcups and passed to IppReportOf, so no
// printer or network is involved. The resulting report is checked field by field, then fed to
// MapReport or SynthesiseStatusBlock to see which status number or bytes it leads to. The tests
// cover values of the right type, values of the wrong type and values out of range. IppReportOf
// takes the printer's response and the jobs' response, and the second may be null. Each response
// is owned by an Ipp pointer, which frees it with its attributes.
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

Ipp Printer() {
    Ipp p(ippNew());
    ippAddInteger(p.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_STOPPED);
    const char* reasons[] = {"media-jam-error", "toner-low-report"};
    ippAddStrings(p.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", 2, nullptr, reasons);
    ippAddString(p.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                 "Jam in\nthe fuser");
    // Types and levels are matched by position: toner goes with 30 and opc with 90.
    const char* types[] = {"toner", "opc"};
    ippAddStrings(p.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "marker-types", 2, nullptr, types);
    const int levels[] = {30, 90};
    ippAddIntegers(p.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", 2, levels);
    // Half full, 250 of 500, so the report shows 50. The sizes are in micrometres and the report's
    // in hundredths of a millimetre: 297000 becomes 29700 and 210000 becomes 21000, which is A4.
    const char tray[] = "type=sheetFeedAutoRemovableTray;mediafeed=297000;mediaxfeed=210000;unit=micrometers;"
                        "maxcapacity=500;level=250;status=0;name=tray-1;";
    // The size leaves out the terminating zero, which is no part of an octet string.
    ippAddOctetString(p.get(), IPP_TAG_PRINTER, "printer-input-tray", tray, sizeof tray - 1);
    return p;
}

TEST(IppReport, TheStandardTypesAreRead) {
    // The response is a temporary, freed at the end of this statement, so the report must not
    // point into it.
    const twapi::PrinterReport report = twapi::IppReportOf(Printer().get(), nullptr);
    EXPECT_EQ(report.state, twapi::PrinterState::Stopped);
    ASSERT_EQ(report.conditions.size(), 2u);
    EXPECT_EQ(report.conditions[0].condition, twapi::Condition::MediaJam);
    EXPECT_EQ(report.conditions[1].condition, twapi::Condition::TonerLow);
    EXPECT_EQ(report.stateText, "Jam in the fuser") << "control characters of the printer's text go";
    EXPECT_EQ(report.tonerPercent, 30) << "the toner marker, not the drum";
    ASSERT_EQ(report.trays.size(), 1u);
    EXPECT_EQ(report.trays[0].level, 50);
    EXPECT_EQ(twapi::PaperSizeCode(report.trays[0].widthHundredthsMm, report.trays[0].lengthHundredthsMm),
              0x0E);
    // Both a jam and low toner are reported; the jam decides the number.
    EXPECT_EQ(twapi::MapReport(report).statusNumber, twapi::kStatusJam);
}

TEST(IppReport, AttributesOfOtherTypesArePassedOver) {
    Ipp p(ippNew());
    // Every attribute the report reads, each with a type the standard does not give it.
    ippAddString(p.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state", nullptr, "idle");
    ippAddInteger(p.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-state-reasons", 7);
    ippAddBoolean(p.get(), IPP_TAG_PRINTER, "printer-state-message", 1);
    ippAddString(p.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "marker-levels", nullptr, "full");
    ippAddInteger(p.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-types", 3);
    // The text itself would parse as a tray; it is passed over for its type alone.
    ippAddString(p.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-input-tray", nullptr, "level=10;name=t;");
    ippAddInteger(p.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-supply", 1);
    ippAddString(p.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-col-ready", nullptr, "iso_a4_210x297mm");
    Ipp jobs(ippNew());
    ippAddString(jobs.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-id", nullptr, "1");
    // Even the right word does not count: the state of a job is an enum, so this one is not seen
    // as active.
    ippAddString(jobs.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state", nullptr, "processing");
    ippAddInteger(jobs.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-originating-host-name", 5);
    const twapi::PrinterReport report = twapi::IppReportOf(p.get(), jobs.get());
    // Each field falls back to its value for nothing known, and MapReport turns such an empty
    // report into ready rather than an error.
    EXPECT_EQ(report.state, twapi::PrinterState::Unknown);
    EXPECT_TRUE(report.conditions.empty());
    EXPECT_EQ(report.stateText, "");
    EXPECT_EQ(report.tonerPercent, -1);
    EXPECT_TRUE(report.trays.empty());
    EXPECT_FALSE(report.jobActive);
    EXPECT_EQ(report.ownerHost, "");
    EXPECT_EQ(twapi::MapReport(report).statusNumber, twapi::kStatusReady);
}

TEST(IppReport, OddValuesStayInRange) {
    Ipp p(ippNew());
    // Negative levels are not percentages and must not be picked; 250 is the only usable one and
    // is capped. No marker-types are given, so the levels have to do without them.
    const int levels[] = {-3, 250, -1};
    ippAddIntegers(p.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", 3, levels);
    // In order: a level too large for an int with a capacity of 0, the automatic choice, a manual
    // slot, and negative values in a string without its closing semicolon. Only the first and the
    // last count as trays.
    const char* trays[] = {"level=999999999999;maxcapacity=0;name=a;", "name=auto;level=5;",
                           "type=sheetFeedManual;level=1;maxcapacity=1;", "level=-2;maxcapacity=-2;name=b"};
    ipp_attribute_t* values = ippAddOctetString(p.get(), IPP_TAG_PRINTER, "printer-input-tray", trays[0],
                                                static_cast<int>(strlen(trays[0])));
    // Value 0 was added with the attribute, so this starts at 1. The attribute goes in by address
    // because libcups may move it when it grows.
    for (int i = 1; i < 4; ++i)
        ippSetOctetString(p.get(), &values, i, trays[i], static_cast<int>(strlen(trays[i])));
    const twapi::PrinterReport report = twapi::IppReportOf(p.get(), nullptr);
    EXPECT_EQ(report.tonerPercent, 100) << "a level above 100 is shown as 100";
    ASSERT_EQ(report.trays.size(), 2u) << "auto and the manual slot are no trays";
    EXPECT_EQ(report.trays[0].level, -1) << "a level that is no number";
    EXPECT_EQ(report.trays[1].level, -1) << "unknown";
    const std::string block = twapi::SynthesiseStatusBlock(report);
    // The unknown level, -1 in the report, must not reach the block as it is, since -1 there
    // stands for a missing tray.
    EXPECT_EQ(static_cast<unsigned char>(block[135]), 100) << "a present tray without a level shows full";
    EXPECT_EQ(static_cast<signed char>(block[137]), -1) << "tray 3 is not there";
}

} // namespace
