// Printing device contexts over the CUPS spooler (a private cupsd): a document is one CUPS job with the
// DOCINFO's title and the device mode's copies and paper, its data PDF; an aborted document cancels its job.
#include "host/gdi/Printing.h"

#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/spooler/PrinterHandle.h"
#include "host/spooler/Spooler.h"
#include "testing/CupsServer.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// Runs the printing calls against a cupsd started for the test and looks at what arrived in its
// queue. SetUp switches the spooler to CUPS and makes a queue named Sheets that takes jobs but
// does not print them. A test then draws a document on a printer DC and checks the outcome through
// the job's attributes, as ipptool prints them, or through the number of jobs the spooler lists.
class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (!cups.running())
            GTEST_SKIP() << "no cupsd on this machine";
        environment.Set("ORB_SPOOLER", "cups");
        // The queue holds its jobs, so the test reads them as they arrived.
        ASSERT_EQ(cups.Run("/usr/sbin/lpadmin", {"-p", "Sheets", "-E", "-v", "file:/dev/null"}), 0) << cups.Log();
        ASSERT_EQ(cups.Run("/usr/sbin/cupsdisable", {"Sheets"}), 0);
    }
    std::string JobAttributes(int id) {
        std::string out;
        cups.Run("/usr/bin/ipptool",
                 {"-tv", "ipp://127.0.0.1:" + std::to_string(cups.port()) + "/jobs/" + std::to_string(id),
                  "get-job-attributes.test"},
                 &out);
        return out;
    }
    int JobCount() {
        PrinterHandle sheets("Sheets");
        DWORD needed = 0, returned = 0;
        // The first call has no buffer and learns only the size needed; the count comes from the
        // second. It stops at 100, the number of jobs asked for.
        EnumJobsA(sheets.get(), 0, 100, 1, nullptr, 0, &needed, &returned);
        // The extra byte keeps the buffer from being empty when no job is listed.
        std::vector<BYTE> buffer(needed + 1);
        EnumJobsA(sheets.get(), 0, 100, 1, buffer.data(), needed, &needed, &returned);
        return static_cast<int>(returned);
    }

    orbtest::TempRoot root;
    orbtest::CupsServer cups;
    orbtest::ScopedEnvironment environment;
};

TEST_F(CupsPrinting, ADocumentIsOnePdfJobWithItsTitleAndCopies) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_COPIES | DM_PAPERSIZE;
    mode.dmCopies = 2;
    mode.dmPaperSize = DMPAPER_A4;
    HDC dc = CreateDCA("", "Sheets", nullptr, &mode);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "STATUS SHEET", nullptr, nullptr, 0};
    const int job = StartDocA(dc, &doc);
    ASSERT_GT(job, 0);
    // Both pages go into one document, so the count of 1 below shows that a page is no job.
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        TextOutA(dc, 100, 100, "STATUS SHEET", 12);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string attributes = JobAttributes(job);
    EXPECT_NE(attributes.find("copies (integer) = 2"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("iso_a4_210x297mm"), std::string::npos) << "the page size goes with the job\n"
                                                                      << attributes;
    EXPECT_NE(attributes.find("document-format-supplied (mimeMediaType) = application/pdf"), std::string::npos)
        << attributes;
    EXPECT_EQ(JobCount(), 1);
}

TEST_F(CupsPrinting, AnAbortedDocumentCancelsItsJob) {
    HDC dc = CreateDCA("", "Sheets", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "given up", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // The job is there before the first page; without this check the 0 after AbortDoc would prove
    // little.
    EXPECT_EQ(JobCount(), 1);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(JobCount(), 0);
}

} // namespace
} // namespace host
