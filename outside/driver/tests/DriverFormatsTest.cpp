// Tests of the stand-in driver's text formats: job descriptions, display lists, results, block dumps.
#include "outside/driver/DisplayList.h"
#include "outside/driver/DriverControl.h"
#include "outside/driver/JobDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(JobDescription, SetsTheHostRecordAndFindsTheDriverBesideItsConfiguration) {
    std::string error;
    // The text mixes what the parser has to accept: a comment line, a trailing comment, "=" with
    // and without spaces, and decimal, hexadecimal and negative numbers.
    const auto job = driver::ParseJobDescription("# a landscape job\n"
                                                 "config = drv/ORBDRV.INI\n"
                                                 "orientation = 2\n"
                                                 "model-info = 0x4001   # no job objects\n"
                                                 "x-resolution=300\n"
                                                 "mode-bits = 0x80000\n"
                                                 "page-width = -5\n",
                                                 "/jobs/", error);
    ASSERT_TRUE(job) << error;
    EXPECT_EQ(job->configPath, "/jobs/drv/ORBDRV.INI");
    // The job names only the configuration; the two module paths are built from its directory,
    // which itself comes from the folder "/jobs/" and the relative "drv/".
    EXPECT_EQ(job->dsplmodPath, "/jobs/drv/DSPLMOD.DLL");
    EXPECT_EQ(job->resourcePath, "/jobs/drv/ORBRES.DLL");
    EXPECT_EQ(job->host.orientation, 2);
    EXPECT_EQ(job->host.modelInfoName, 0x4001);
    EXPECT_EQ(job->host.xResolution, 300);
    EXPECT_EQ(job->host.yResolution, 600) << "the default";
    EXPECT_EQ(job->host.modeBits, 0x80000u);
    EXPECT_EQ(job->host.pageWidth, -5);
}

TEST(JobDescription, ErrorsNameTheLine) {
    // Lines count from 1. An unknown key and an unreadable value share one message, while a
    // missing config belongs to no line and so names none.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"config = a.ini\nwidth = 3\n", "line 2: bad key or value \"width = 3\""},
        {"config = a.ini\npaper 9\n", "line 2: expected key = value"},
        {"config = a.ini\npaper = nine\n", "line 2: bad key or value \"paper = nine\""},
        {"paper = 9\n", "no config given"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(driver::ParseJobDescription(c.text, "", error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(DisplayList, ParsesPagesRecordsAndTheDocumentEnd) {
    std::string error;
    const auto list = driver::ParseDisplayList("page\n  nop 1 0x10 -1  # three values\n"
                                               "endpage\nreset orientation=2 page-options=0x04\nenddoc\n",
                                               error);
    ASSERT_TRUE(list) << error;
    using Kind = driver::DisplayCommand::Kind;
    ASSERT_EQ(list->size(), 5u);
    EXPECT_EQ((*list)[0].kind, Kind::kPage);
    EXPECT_EQ((*list)[1].kind, Kind::kNop);
    // Values are kept as DWORDs, so -1 becomes 0xFFFFFFFF and 0x10 becomes 16.
    EXPECT_EQ((*list)[1].values, (std::vector<host::DWORD>{1, 16, 0xFFFFFFFF}));
    EXPECT_EQ((*list)[2].kind, Kind::kEndPage);
    EXPECT_EQ((*list)[3].kind, Kind::kReset);
    ASSERT_EQ((*list)[3].changes.size(), 2u);
    EXPECT_EQ((*list)[3].changes[1].first, "page-options");
    // A reset keeps its values as text: "0x04" is not turned into 4 at this stage.
    EXPECT_EQ((*list)[3].changes[1].second, "0x04");
    EXPECT_EQ((*list)[4].kind, Kind::kEndDoc);
    EXPECT_EQ((*list)[4].line, 5);
}

TEST(DisplayList, ErrorsNameTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"page\ndraw 1\n", "line 2: unknown command draw"},
        {"nop 1 2\n", "line 1: nop takes three values"},
        {"\n\nnop 1 2 x\n", "line 3: not a number: x"},
        {"reset orientation\n", "line 1: expected KEY=VALUE: orientation"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(driver::ParseDisplayList(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(DriverControl, ResultsByKeyAndCall) {
    // The keys are chosen to overlap: "out10" is a prefix of "out100.1", and "100" of "1000". A
    // lookup by prefix would give wrong answers below.
    setenv("ORB_DRIVER_RESULTS", "1000=0,out100.1=0x10,1601@2=-3,out10=-1,1601@3=4", 1);
    EXPECT_EQ(driver::ConfiguredResult("1000", 1), 0);
    // An entry without "@" holds for any call number, here the seventh; "1601@2" holds for the
    // second call alone, so the first finds nothing.
    EXPECT_EQ(driver::ConfiguredResult("out100.1", 7), 16);
    EXPECT_EQ(driver::ConfiguredResult("out10", 1), -1);
    EXPECT_EQ(driver::ConfiguredResult("1601", 1), std::nullopt);
    EXPECT_EQ(driver::ConfiguredResult("1601", 2), -3);
    EXPECT_EQ(driver::ConfiguredResult("1601", 3), 4);
    EXPECT_EQ(driver::ConfiguredResult("100", 1), std::nullopt) << "keys match whole";
    unsetenv("ORB_DRIVER_RESULTS");
    // Passes only if the variable is read again on each lookup rather than remembered from the
    // first one.
    EXPECT_EQ(driver::ConfiguredResult("1000", 1), std::nullopt);
}

TEST(DriverControl, FormatsBlocksReadably) {
    const host::BYTE bytes[] = {0x00, 0x7f, 0xff};
    EXPECT_EQ(driver::FormatBytes(bytes, 3), "[00 7f ff]");
    // The last argument limits the bytes shown; the dots stand for the one left out.
    EXPECT_EQ(driver::FormatBytes(bytes, 3, 2), "[00 7f ...]");
    EXPECT_EQ(driver::FormatBytes(nullptr, 3), "null");
    const host::LONG points[] = {1, -2, 3, 4};
    // The flag tells the width of the coordinates: true reads LONGs, false SHORTs. The count is in
    // points, so two points use all four LONGs.
    EXPECT_EQ(driver::FormatPoints(points, 2, true), "(1,-2) (3,4)");
    const host::SHORT shorts[] = {5, -6};
    EXPECT_EQ(driver::FormatPoints(shorts, 1, false), "(5,-6)");
    EXPECT_EQ(driver::FormatLongs(points, 3), "{1, -2, 3}");
    EXPECT_EQ(driver::Hex(0x1A2B), "0x1a2b");
    EXPECT_EQ(driver::Signed(0xFFFFFFFF), "-1");
}

} // namespace
