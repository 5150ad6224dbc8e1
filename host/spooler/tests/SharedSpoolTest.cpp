// Who may queue jobs: in a machine-wide installation the local spooler is the machine's, so a second
// account (a forked child dropped to an unused uid) queues to a printer whose folder the first account
// made, and still cannot remove or rewrite the first account's job, nor make its next job's data go
// through a link it planted; a self-contained installation's spool stays its owner's.
#include "host/spooler/JobStore.h"
#include "host/spooler/Spooler.h"

#include "testing/MachineWideLayout.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

constexpr char kPrinter[] = "Shared Printer";

// Queues one job of `bytes` to the printer and answers its id (0 when any step failed).
DWORD QueueJob(const char* document, std::string bytes) {
    HANDLE printer = nullptr;
    if (!OpenPrinterA(kPrinter, &printer, nullptr))
        return 0;
    DOC_INFO_1A doc = {const_cast<LPSTR>(document), nullptr, nullptr};
    DWORD id = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    if (id != 0 && (!WritePrinter(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written) ||
                    !EndDocPrinter(printer)))
        id = 0;
    ClosePrinter(printer);
    return id;
}

bool AddThePrinter() {
    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<LPSTR>(kPrinter);
    info.pPortName = const_cast<LPSTR>("SIM1:");
    info.pDriverName = const_cast<LPSTR>("Demo Driver");
    HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (added == nullptr)
        return false;
    ClosePrinter(added);
    return true;
}

// Runs `body` in a forked child of this account and answers its exit status (-1 when it did not end
// normally). The machine-wide test keeps the registry out of its own process this way: a forked child
// must not inherit an open database (SQLite's per-process file state), and the second account's is one.
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(SharedSpool, MachineWideASecondAccountQueuesToAFolderTheFirstMadeButCannotTouchItsJobs) {
    if (geteuid() != 0)
        GTEST_SKIP() << "dropping to another account needs root";
    orbtest::MachineWideLayout layout;
    if (!layout.SecondUserReachesIt())
        GTEST_SKIP() << "the scratch directory's parents are closed to other accounts";
    // The first account adds the printer and queues the first job (id 1 of a fresh spool).
    constexpr DWORD first = 1;
    ASSERT_EQ(InChild([] {
                  return AddThePrinter() && QueueJob("first.txt", "from the first account") == first ? 0 : 1;
              }),
              0);

    enum : int { kQueued = 1, kSawBoth = 2, kRemovedOthersJob = 4, kRewroteOthersJob = 8 };
    const int seen = layout.RunAsSecondUser([&] {
        int result = 0;
        const DWORD second = QueueJob("second.txt", "from the second account");
        if (second != 0 && second != first)
            result |= kQueued;
        const std::vector<JobRecord> jobs = ListJobs(kPrinter);
        if (jobs.size() == 2)
            result |= kSawBoth;
        if (!jobs.empty() && jobs[0].id == first) {
            JobRecord changed = jobs[0];
            changed.document = "taken over";
            if (WriteJob(kPrinter, changed))
                result |= kRewroteOthersJob;
        }
        // A link where the next job's data will go, to a file of this account's own.
        const std::string own = std::string(getenv("HOME")) + "/own.txt";
        if (FILE* file = std::fopen(own.c_str(), "w")) {
            std::fputs("untouched", file);
            std::fclose(file);
        }
        if (second != 0)
            ::symlink(own.c_str(), JobDataPath(kPrinter, second + 1).c_str());
        HANDLE printer = nullptr;
        if (OpenPrinterA(kPrinter, &printer, nullptr)) {
            if (SetJobA(printer, first, 0, nullptr, JOB_CONTROL_DELETE))
                result |= kRemovedOthersJob;
            ClosePrinter(printer);
        }
        return result;
    });
    EXPECT_EQ(seen, kQueued | kSawBoth);

    const std::vector<JobRecord> jobs = ListJobs(kPrinter);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].document, "first.txt");
    EXPECT_EQ(jobs[1].document, "second.txt");
    EXPECT_EQ(jobs[1].user, "second");
    // The refused rewrite left nothing in the way of the owner's own.
    EXPECT_FALSE(std::filesystem::exists(layout.machine() + "/spool/shared%20printer/1.shd.new"));
    JobRecord progress = jobs[0];
    progress.pagesPrinted = 1;
    EXPECT_TRUE(WriteJob(kPrinter, progress));
    // The first account's next job gets a new id and its data goes into a file of its own, not through
    // the second account's link.
    const DWORD third = QueueJob("third.txt", "the first account's data");
    EXPECT_EQ(third, jobs[1].id + 1);
    std::ifstream own(layout.path() + "/second/own.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(own), {}), "untouched");
    std::ifstream data(JobDataPath(kPrinter, third));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), "the first account's data");
    EXPECT_FALSE(std::filesystem::is_symlink(JobDataPath(kPrinter, third)));
}

TEST(SharedSpool, SelfContainedTheFolderAndCounterStayTheOwnersOwn) {
    orbtest::TempRoot root;
    const mode_t previous = ::umask(022);
    ASSERT_TRUE(AddThePrinter());
    EXPECT_NE(QueueJob("own.txt", "mine"), 0u);
    ::umask(previous);
    const std::string spool = root.path() + "/spool";
    EXPECT_EQ(ModeOf(spool + "/shared%20printer"), 0755u);
    EXPECT_EQ(ModeOf(spool + "/next-job-id"), 0644u);
}

} // namespace
} // namespace host
