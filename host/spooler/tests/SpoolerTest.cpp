// Tests of the spooler: opening printers, their information, UNC and double-byte names, jobs, pausing.
#include "host/spooler/Spooler.h"

#include "host/base/LastError.h"
#include "host/base/Profile.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

// Runs each test on a fresh root, so printers and jobs of one test are not there in the next. Add
// makes a printer and hands its handle to the test, which closes it; Info2 reads back what the
// spooler reports.
class SpoolerTest : public ::testing::Test {
protected:
    // Adds a printer and answers an open handle to it.
    HANDLE Add(const char* name, const char* port, const char* driver = "Demo Driver") {
        PRINTER_INFO_2A info = {};
        info.pPrinterName = const_cast<LPSTR>(name);
        info.pPortName = const_cast<LPSTR>(port);
        info.pDriverName = const_cast<LPSTR>(driver);
        // Level 2 says that the buffer is a PRINTER_INFO_2A; the fields not set above stay null or
        // zero.
        HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(h, nullptr) << name;
        return h;
    }

    // Level-2 information through the size query and the data call.
    std::vector<BYTE> Info2(HANDLE printer) {
        // The size query has to fail and still set needed. The caller must keep the returned
        // vector for as long as it uses the record, because the record's strings lie inside it.
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterA(printer, 2, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(GetPrinterA(printer, 2, buffer.data(), needed, &needed));
        return buffer;
    }

    orbtest::TempRoot root;
};

TEST_F(SpoolerTest, AddedPrinterOpensWithoutRegardToCaseAndReportsItsLevel2Information) {
    // The handle is closed at once: the printer must outlast the handle that created it.
    ClosePrinter(Add("Demo Printer", "SIM1:"));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA("demo printer", &printer, nullptr));
    std::vector<BYTE> buffer = Info2(printer);
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    // Reported with the case it was added with, not the one it was opened with.
    EXPECT_STREQ(info.pPrinterName, "Demo Printer");
    EXPECT_STREQ(info.pPortName, "SIM1:");
    EXPECT_STREQ(info.pDriverName, "Demo Driver");
    EXPECT_STREQ(info.pPrintProcessor, "WinPrint");
    EXPECT_EQ(info.Status, 0u);
    EXPECT_EQ(info.cJobs, 0u);
    // The strings lie inside the caller's buffer.
    EXPECT_GE(reinterpret_cast<const BYTE*>(info.pPortName), buffer.data());
    EXPECT_LT(reinterpret_cast<const BYTE*>(info.pPortName), buffer.data() + buffer.size());
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, MissingPrinterAndShortBufferFailAsWindowsDoes) {
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterA("Nobody", &printer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    HANDLE added = Add("Short", "LPT1:");
    DWORD needed = 0;
    GetPrinterA(added, 2, nullptr, 0, &needed);
    // One byte short is the tightest case: the call must refuse it rather than fill in part of the
    // record.
    std::vector<BYTE> small(needed - 1);
    EXPECT_FALSE(GetPrinterA(added, 2, small.data(), needed - 1, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(AddPrinterA(nullptr, 2, nullptr), nullptr);
    ClosePrinter(added);
    // Uses the handle value after closing it, so the spooler has to recognise stale handles and
    // answer with an error.
    EXPECT_FALSE(GetPrinterA(added, 2, nullptr, 0, &needed)); // a closed handle
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerTest, UncNameOpensTheLocalQueueOfThatName) {
    ClosePrinter(Add("Office", "LPT1:"));
    HANDLE printer = nullptr;
    // The C++ literal is \\SERVER\Office; only the part behind the server name picks the queue,
    // and no such server needs to exist.
    ASSERT_TRUE(OpenPrinterA("\\\\SERVER\\Office", &printer, nullptr));
    std::vector<BYTE> buffer = Info2(printer);
    EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->pPrinterName, "Office");
    ClosePrinter(printer);
    // The server part does not make up for a missing queue: there is no local printer called
    // Elsewhere.
    EXPECT_FALSE(OpenPrinterA("\\\\SERVER\\Elsewhere", &printer, nullptr));
}

// In code page 932 a trail byte may have the value of a backslash (0x5C, as in katakana "so" 0x83 0x5C): it
// is part of a character, not a separator; a backslash of its own still makes a name invalid.
TEST_F(SpoolerTest, ADoubleByteNameWhoseTrailByteIsABackslashIsAPrinterName) {
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_CODEPAGE", "932");
    // The bytes pair up as 83 5C, 83 74, 83 67. A plain search for 0x5C would find the second byte
    // and refuse the name. The space also ends the last escape, since a hex escape runs on over
    // any hex digits that follow.
    const char name[] = "\x83\x5C\x83\x74\x83\x67 Printer"; // "so fu to" in katakana
    ClosePrinter(Add(name, "LPT1:"));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr)) << GetLastError();
    std::vector<BYTE> buffer = Info2(printer);
    EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->pPrinterName, name);
    ClosePrinter(printer);

    PRINTER_INFO_2A info = {};
    // In the second name 0x83 takes the first 0x5C as its trail byte, and the next 0x5C then
    // stands alone as a separator. A check that merely passed over the first backslash it met
    // would go wrong on the first name.
    for (const char* invalid : {"A\\B", "\x83\x5C\\B"}) {
        info.pPrinterName = const_cast<LPSTR>(invalid);
        info.pPortName = const_cast<LPSTR>("LPT1:");
        EXPECT_EQ(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr) << invalid;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    }
}

TEST_F(SpoolerTest, PauseAndResumeSetThePausedBit) {
    HANDLE printer = Add("Paused", "LPT1:");
    ASSERT_TRUE(SetPrinterA(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
    // The temporary vector lives until the end of the full expression, so Status is read before
    // the buffer goes.
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2A*>(Info2(printer).data())->Status & PRINTER_STATUS_PAUSED,
              PRINTER_STATUS_PAUSED);
    ASSERT_TRUE(SetPrinterA(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2A*>(Info2(printer).data())->Status, 0u);
    // 99 is no control code and must be refused, not ignored.
    EXPECT_FALSE(SetPrinterA(printer, 0, nullptr, 99));
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, JobsEnumerateInSubmissionOrderAndGoWhenDeleted) {
    HANDLE printer = Add("Jobs", "SIM1:");
    DOC_INFO_1A doc = {const_cast<LPSTR>("Report.doc"), nullptr, nullptr};
    const DWORD first = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(first, 0u);
    char data[] = "page data";
    DWORD written = 0;
    // sizeof data counts the terminating zero, so 10 bytes are written and reported.
    EXPECT_TRUE(WritePrinter(printer, data, sizeof data, &written));
    EXPECT_EQ(written, sizeof data);
    EXPECT_TRUE(EndDocPrinter(printer));
    // Stands for a job from another computer: machine, user and page count are given by the caller
    // instead of being taken from this one.
    const DWORD second = SubmitJobAs(printer, "Remote.pdf", "\\\\OTHERPC", "alice", 3, "x", 1);
    ASSERT_GT(second, first);

    DWORD needed = 0, returned = 0;
    // With jobs waiting, the size query fails but sets needed; an empty queue succeeds at this
    // point instead.
    EXPECT_FALSE(EnumJobsA(printer, 0, 10, 1, nullptr, 0, &needed, &returned));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumJobsA(printer, 0, 10, 1, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    const auto* jobs = reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
    EXPECT_EQ(jobs[0].JobId, first);
    EXPECT_STREQ(jobs[0].pDocument, "Report.doc");
    // EndDocPrinter has cleared the spooling bit, while the job itself stays in the queue.
    EXPECT_EQ(jobs[0].Status & JOB_STATUS_SPOOLING, 0u);
    EXPECT_STREQ(jobs[1].pDocument, "Remote.pdf");
    EXPECT_STREQ(jobs[1].pMachineName, "\\\\OTHERPC");
    EXPECT_EQ(jobs[1].TotalPages, 3u);
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2A*>(Info2(printer).data())->cJobs, 2u);

    ASSERT_TRUE(SetJobA(printer, first, 0, nullptr, JOB_CONTROL_DELETE));
    // The old buffer was sized for two jobs and so suffices for one. Its own size is passed
    // because needed is overwritten by each call.
    ASSERT_TRUE(
        EnumJobsA(printer, 0, 10, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &returned));
    EXPECT_EQ(returned, 1u);
    // The id is no longer known, so deleting it a second time fails.
    EXPECT_FALSE(SetJobA(printer, first, 0, nullptr, JOB_CONTROL_DELETE));
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, PagesEndedInAJobAreItsPageCount) {
    HANDLE printer = Add("Pages", "SIM1:");
    // Pages belong to a document: before StartDocPrinter both page calls fail.
    EXPECT_FALSE(StartPagePrinter(printer)) << "no open job";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(EndPagePrinter(printer));
    DOC_INFO_1A doc = {const_cast<LPSTR>("Three pages"), nullptr, nullptr};
    const DWORD counted = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(counted, 0u);
    // Each pair of calls ends one page, and no data is written, so the count of 3 can only come
    // from the page calls.
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(StartPagePrinter(printer));
        EXPECT_TRUE(EndPagePrinter(printer));
    }
    EXPECT_TRUE(EndDocPrinter(printer));
    // The next job counts from nothing again; one without pages keeps no count.
    const DWORD uncounted = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_TRUE(EndDocPrinter(printer));

    DWORD needed = 0, returned = 0;
    EnumJobsA(printer, 0, 10, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumJobsA(printer, 0, 10, 1, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    const auto* jobs = reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
    EXPECT_EQ(jobs[0].JobId, counted);
    EXPECT_EQ(jobs[0].TotalPages, 3u);
    EXPECT_EQ(jobs[1].JobId, uncounted);
    // The count restarts with each document; had it carried over from the first job, this would be
    // 3.
    EXPECT_EQ(jobs[1].TotalPages, 0u);
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, EmptyQueueEnumeratesWithoutABuffer) {
    HANDLE printer = Add("Empty", "LPT1:");
    // Both start at 1 so that the zeros below prove that the call set them.
    DWORD needed = 1, returned = 1;
    EXPECT_TRUE(EnumJobsA(printer, 0, 10, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(returned, 0u);
    ClosePrinter(printer);
}

TEST_F(SpoolerTest, WinIniPrinterPortsIsAnsweredFromThePrinters) {
    ClosePrinter(Add("Demo Printer", "SIM1:"));
    char line[128] = {};
    // Nothing here writes a PrinterPorts section, and the default is empty, so the line must be
    // made from the printer. The key is matched without regard to case, and the port is the one
    // given to Add.
    GetProfileStringA("PrinterPorts", "demo printer", "", line, sizeof line);
    EXPECT_STREQ(line, "winspool,SIM1:,15,45");
}

TEST_F(SpoolerTest, DeletedPrinterTakesItsJobsAndCannotBeOpened) {
    HANDLE printer = Add("Doomed", "LPT1:");
    // A job without data is allowed: a null pointer goes with size 0.
    ASSERT_NE(SubmitJobAs(printer, "a", "\\\\PC", "u", 1, nullptr, 0), 0u);
    ASSERT_TRUE(DeletePrinter(printer));
    // Deleting the printer does not close the handle; that remains the caller's task.
    ClosePrinter(printer);
    HANDLE again = nullptr;
    EXPECT_FALSE(OpenPrinterA("Doomed", &again, nullptr));
    // The same name on another port: jobs left behind under the old name would turn up in this
    // queue.
    HANDLE recreated = Add("Doomed", "LPT2:");
    DWORD needed = 0, returned = 0;
    // Succeeds without a buffer only because the queue is empty.
    EXPECT_TRUE(EnumJobsA(recreated, 0, 10, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);
    ClosePrinter(recreated);
}

} // namespace
} // namespace host
