// The spooler over a real CUPS server (a private cupsd): its queues are the printers, its jobs the
// jobs, in the system code page; pause and resume reach the queue; a server that goes away and comes
// back, a queue deleted while open and a job cancelled from outside are seen as they are.
#include "host/spooler/DevMode.h"
#include "host/spooler/PrinterHandle.h"
#include "host/spooler/Spooler.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "testing/CupsServer.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace host;

// Holds copies of the strings, because the pointers in a PRINTER_INFO_2A lead into the enumeration
// buffer, which is gone once EnumeratePrinters returns. The texts are in the code page in force at
// the call, so non-ASCII ones go through AcpToUtf8 before they are compared.
struct Printer {
    std::string name, port, driver, comment, location;
    DWORD attributes, status, jobs;
};

// Asks for the size without a buffer, then enumerates into one of that size. An empty result
// stands both for no printers and for a failed call.
std::vector<Printer> EnumeratePrinters() {
    DWORD needed = 0, returned = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    // The extra byte keeps the vector non-empty, and data() a real pointer, when needed is 0.
    std::vector<BYTE> buffer(needed + 1);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned))
        return {};
    std::vector<Printer> printers;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    // A std::string cannot be built from a null pointer, so the records must set all five texts,
    // also for a queue like Draft-2 that was given no location.
    for (DWORD i = 0; i < returned; ++i)
        printers.push_back({info[i].pPrinterName, info[i].pPortName, info[i].pDriverName, info[i].pComment,
                            info[i].pLocation, info[i].Attributes, info[i].Status, info[i].cJobs});
    return printers;
}

struct Job {
    DWORD id;
    std::string document, user, machine;
    DWORD status;
};

// Opens the printer by name on each call, so a queue that can no longer be opened gives an empty
// list, just as one without jobs does. At most 100 jobs are read.
std::vector<Job> EnumerateJobs(const char* printer) {
    PrinterHandle open(printer);
    if (open.get() == nullptr)
        return {};
    DWORD needed = 0, returned = 0;
    EnumJobsA(open.get(), 0, 100, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed + 1);
    if (!EnumJobsA(open.get(), 0, 100, 1, buffer.data(), needed, &needed, &returned))
        return {};
    std::vector<Job> jobs;
    const auto* info = reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        jobs.push_back({info[i].JobId, info[i].pDocument, info[i].pUserName, info[i].pMachineName, info[i].Status});
    return jobs;
}

class CupsSpooler : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and GoogleTest then leaves out the test body, so the tests
        // need not check for the server themselves.
        if (!cups.running())
            GTEST_SKIP() << "no cupsd on this machine";
        // ORB_SPOOLER overrides the registry value, so the choice of backend does not depend on
        // what the registry holds. DESK7 comes back as the machine name of local jobs.
        environment.Set("ORB_SPOOLER", "cups");
        environment.Set("ORB_COMPUTERNAME", "DESK7");
        // Office holds its jobs (the queue does not print): its device is never reached.
        ASSERT_EQ(cups.Run("/usr/sbin/lpadmin", {"-p", "Office", "-E", "-v", "socket://127.0.0.1:9", "-D",
                                                 "Laser by the window 窓際", "-L", "Room 2.07"}),
                  0)
            << cups.Log();
        // Must follow lpadmin, whose -E enables the queue. Disabling stops the printing but not
        // the accepting, so jobs can still be submitted and stay there to be counted.
        ASSERT_EQ(cups.Run("/usr/sbin/cupsdisable", {"Office"}), 0);
        ASSERT_EQ(cups.Run("/usr/sbin/lpadmin", {"-p", "Draft-2", "-E", "-v", "file:/dev/null"}), 0);
        ASSERT_EQ(cups.Run("/usr/sbin/lpadmin", {"-d", "Draft-2"}), 0);
        std::ofstream(root.path() + "/page.txt") << "a page\n";
    }
    // Queues a job with `lp` as a user of this computer would.
    int Submit(const char* queue, const char* title) {
        std::string out;
        cups.Run("/usr/bin/lp", {"-d", queue, "-t", title, root.path() + "/page.txt"}, &out);
        // From "request id is Office-12 (1 file(s))" the search finds "Office-" at 14; 14 + 6 + 1
        // = 21 is where "12" starts, and atoi stops at the space. Searching for the whole queue
        // name keeps a dash inside a name such as Draft-2 from being taken for the separator. 0
        // means that no id was printed.
        const auto dash = out.find(std::string(queue) + "-");
        return dash == std::string::npos ? 0 : std::atoi(out.c_str() + dash + std::string(queue).size() + 1);
    }

    // Members are destroyed in reverse order, so the scratch directory outlasts the server.
    orbtest::TempRoot root;
    orbtest::CupsServer cups;
    orbtest::ScopedEnvironment environment;
};

TEST_F(CupsSpooler, TheQueuesAreThePrintersWithTheirDevicesTextsStatesAndJobs) {
    Submit("Office", "a");
    Submit("Office", "b");
    for (const char* codePage : {"932", "1252"}) {
        SCOPED_TRACE(codePage);
        environment.Set("ORB_CODEPAGE", codePage);
        const auto printers = EnumeratePrinters();
        ASSERT_EQ(printers.size(), 2u);
        // The order of the listing is not assumed: each queue is picked by name, and the size
        // check above makes both indexes valid.
        const Printer& draft = printers[0].name == "Draft-2" ? printers[0] : printers[1];
        const Printer& office = printers[0].name == "Office" ? printers[0] : printers[1];
        EXPECT_EQ(office.port, "socket://127.0.0.1:9");
        // Code page 932 carries both kanji and gives them back unchanged; 1252 has neither, so
        // each becomes one question mark.
        EXPECT_EQ(AcpToUtf8(office.comment),
                  std::string(codePage) == "932" ? "Laser by the window 窓際" : "Laser by the window ??");
        EXPECT_EQ(office.location, "Room 2.07");
        // Compared whole, not masked: two waiting jobs must add no other status bit.
        EXPECT_EQ(office.status, PRINTER_STATUS_PAUSED) << "a stopped queue is a paused printer";
        EXPECT_EQ(office.jobs, 2u);
        EXPECT_EQ(office.attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
        EXPECT_EQ(draft.port, "file:/dev/null");
        EXPECT_NE(draft.attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
        EXPECT_EQ(draft.status, 0u);
        // The queue was made without a model, yet its driver name must not be empty.
        EXPECT_FALSE(draft.driver.empty());
    }
}

TEST_F(CupsSpooler, JobsCarryTheirOwnerMachineAndTitleInTheCodePage) {
    environment.Set("ORB_CODEPAGE", "932");
    // lp gets the title as UTF-8, while the job list gives it in code page 932; AcpToUtf8 below
    // closes the circle.
    const int first = Submit("Office", "Quarterly report 報告");
    const int second = Submit("Office", "notes");
    ASSERT_GT(first, 0);
    const auto jobs = EnumerateJobs("Office");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, static_cast<DWORD>(first));
    EXPECT_EQ(jobs[1].id, static_cast<DWORD>(second));
    EXPECT_EQ(AcpToUtf8(jobs[0].document), "Quarterly report 報告");
    // lp submits under the account it runs as, so this expects the tests to run as root.
    EXPECT_EQ(jobs[0].user, "root");
    EXPECT_EQ(jobs[0].machine, "\\\\DESK7") << "a job sent from this computer is this computer's";

    // Cancelled from outside: gone from the list. Cancelled here: gone from CUPS.
    ASSERT_EQ(cups.Run("/usr/bin/cancel", {"Office-" + std::to_string(first)}), 0);
    ASSERT_EQ(EnumerateJobs("Office").size(), 1u);
    PrinterHandle office("Office");
    // The number lp printed serves directly as the job id here.
    EXPECT_TRUE(SetJobA(office.get(), static_cast<DWORD>(second), 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_TRUE(EnumerateJobs("Office").empty());
    std::string listed;
    cups.Run("/usr/bin/lpstat", {"-o", "Office"}, &listed);
    // lpstat -o lists jobs that are not completed, so no output shows that the server itself
    // dropped the job.
    EXPECT_EQ(listed, "");
}

TEST_F(CupsSpooler, PauseAndResumeReachTheQueue) {
    PrinterHandle draft("Draft-2");
    ASSERT_NE(draft.get(), nullptr);
    ASSERT_TRUE(SetPrinterA(draft.get(), 0, nullptr, PRINTER_CONTROL_PAUSE));
    std::string state;
    cups.Run("/usr/bin/lpstat", {"-p", "Draft-2"}, &state);
    // lpstat writes "disabled" for a stopped queue, so the pause is confirmed by the server and
    // not just by the spooler's own answer.
    EXPECT_NE(state.find("disabled"), std::string::npos) << state;
    DWORD needed = 0;
    GetPrinterA(draft.get(), 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterA(draft.get(), 2, info.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2A*>(info.data())->Status, PRINTER_STATUS_PAUSED);
    ASSERT_TRUE(SetPrinterA(draft.get(), 0, nullptr, PRINTER_CONTROL_RESUME));
    // Reusing state relies on Run replacing its contents: the earlier output holds "disabled".
    cups.Run("/usr/bin/lpstat", {"-p", "Draft-2"}, &state);
    EXPECT_EQ(state.find("disabled"), std::string::npos) << state;
}

TEST_F(CupsSpooler, DocumentsBecomeCupsJobsWithTheCopiesOfTheDeviceMode) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_COPIES;
    mode.dmCopies = 3;
    // The mode is given when the printer is opened, so it holds for the documents started on this
    // handle.
    PRINTER_DEFAULTSA defaults{nullptr, &mode, PRINTER_ACCESS_USE};
    PrinterHandle office("Office", &defaults);
    ASSERT_NE(office.get(), nullptr);
    // The second field names an output file; it is set here to prove that it is ignored.
    DOC_INFO_1A doc{const_cast<LPSTR>("Status sheet"), const_cast<LPSTR>("/tmp/never-written"), nullptr};
    const DWORD id = StartDocPrinterA(office.get(), 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u);
    // The job must be listed as soon as the document starts, before any data; at(0) throws if it
    // is not.
    EXPECT_NE(EnumerateJobs("Office").at(0).status & JOB_STATUS_SPOOLING, 0u);
    const char pdf[] = "%PDF-1.4\n% a document\n";
    DWORD written = 0;
    // The size leaves out the terminating zero. No call names a format; the data starts with
    // %PDF-, and application/pdf is expected below.
    ASSERT_TRUE(WritePrinter(office.get(), const_cast<char*>(pdf), sizeof pdf - 1, &written));
    ASSERT_TRUE(EndDocPrinter(office.get()));
    std::string attributes;
    // ipptool asks the server for the job's attributes, so the copies are checked as CUPS holds
    // them.
    cups.Run("/usr/bin/ipptool", {"-tv", "ipp://127.0.0.1:" + std::to_string(cups.port()) + "/jobs/" + std::to_string(id),
                                  "get-job-attributes.test"},
             &attributes);
    EXPECT_NE(attributes.find("copies (integer) = 3"), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("document-format-supplied (mimeMediaType) = application/pdf"), std::string::npos)
        << attributes;
    const auto jobs = EnumerateJobs("Office");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document, "Status sheet");
    EXPECT_EQ(jobs[0].status & JOB_STATUS_SPOOLING, 0u);
    EXPECT_FALSE(std::ifstream("/tmp/never-written").good()) << "a job never names an output file";
}

TEST_F(CupsSpooler, NamesTheCodePageCannotCarryStillOpen) {
    // Queue names are checked by lpadmin; the server itself takes UTF-8 ones, as a CUPS server of another
    // system may hold them.
    environment.Set("ORB_CODEPAGE", "932");
    PRINTER_INFO_2A info{};
    const std::string name932 = Utf8ToAcp("受付");
    info.pPrinterName = const_cast<LPSTR>(name932.c_str());
    info.pPortName = const_cast<LPSTR>("file:/dev/null");
    HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << cups.Log();
    ClosePrinter(added);
    environment.Set("ORB_CODEPAGE", "1252");
    bool listed = false;
    for (const Printer& p : EnumeratePrinters())
        listed = listed || p.name == "??";
    EXPECT_TRUE(listed);
    PrinterHandle reception("??");
    EXPECT_NE(reception.get(), nullptr) << "opened by the name it is shown with";
}

TEST_F(CupsSpooler, AServerThatGoesAwayAndComesBackAndAQueueDeletedWhileOpen) {
    PrinterHandle office("Office");
    ASSERT_NE(office.get(), nullptr);
    cups.Stop();
    EXPECT_TRUE(EnumeratePrinters().empty());
    DWORD needed = 0;
    // Even the size query must fail with the name error, not with ERROR_INSUFFICIENT_BUFFER, while
    // the server is down; the handle itself stays open.
    EXPECT_FALSE(GetPrinterA(office.get(), 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    ASSERT_TRUE(cups.Start());
    EXPECT_EQ(EnumeratePrinters().size(), 2u) << "the server is found again";
    ASSERT_EQ(cups.Run("/usr/sbin/lpadmin", {"-x", "Office"}), 0);
    // Same handle as before the restart: it survived the outage, but its queue is now gone.
    EXPECT_FALSE(GetPrinterA(office.get(), 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_TRUE(EnumerateJobs("Office").empty());
}

} // namespace
