// The library over a CUPS queue of a private cupsd: Continue resumes a paused queue (Resume-Printer) or
// releases a held job (Release-Job), Cancel Printing cancels the waiting job (Cancel-Job), each answered
// on the channel as the monitor recognises a success.
#include "outside/twapi/TwApi.h"

#include "outside/twapi/tests/LibraryExports.h"

#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using host::BYTE;
using Clock = std::chrono::steady_clock;

// cupsd with its own configuration, spool and logs, and one raw queue Q printing to /dev/null.
class Cupsd {
public:
    // The constructor returns only once queue Q exists or the attempts have run out, so ready()
    // has its final value from then on.
    explicit Cupsd(const std::string& root)
        : directory_(root + "/cups"), port_(twapitest::FreeLoopbackPort(SOCK_STREAM)) {
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"})
            std::filesystem::create_directories(directory_ + "/" + sub);
        // The stream is a temporary, closed at the end of the statement, so the whole file is on
        // disk before cupsd starts. The policy lets every operation through without a login,
        // because the tests pause queues and cancel jobs with no password to give.
        std::ofstream(directory_ + "/cupsd.conf")
            << "Listen 127.0.0.1:" << port_
            << "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  "
               "</Limit>\n</Policy>\n";
        std::ofstream(directory_ + "/cups-files.conf")
            << "ServerRoot " << directory_ << "\nRequestRoot " << directory_ << "/spool\nTempDir "
            << directory_ << "/tmp\nCacheDir " << directory_ << "/cache\nStateDir " << directory_
            << "/state\nErrorLog " << directory_ << "/log/error_log\nAccessLog " << directory_
            << "/log/access_log\nPageLog " << directory_
            << "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n";
        // With -f cupsd stays in the foreground, so the child process held here is the server
        // itself and not a parent that has already exited.
        process_ = std::make_unique<orbtest::ChildProcess>(
            "/usr/sbin/cupsd", std::vector<std::string>{"-f", "-c", directory_ + "/cupsd.conf", "-s",
                                                        directory_ + "/cups-files.conf"});
        // Creating the queue doubles as the check that the server is up: lpadmin fails until cupsd
        // answers. With 100 attempts and 100 ms after each failure, the pauses add up to ten
        // seconds at most.
        for (int attempt = 0; attempt < 100 && !ready_; ++attempt) {
            ready_ =
                Run("/usr/sbin/lpadmin", {"-h", Server(), "-p", "Q", "-E", "-v", "file:///dev/null"}) == 0;
            if (!ready_)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    bool ready() const { return ready_; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Uri() const { return "ipp://" + Server() + "/printers/Q"; }
    int Run(const std::string& program, std::vector<std::string> args) const {
        return orbtest::RunProgram(program, args).exitCode;
    }
    // The jobs of Q not completed, as lpstat lists them.
    std::string Jobs() const {
        return orbtest::RunProgram("/usr/bin/lpstat", {"-h", Server(), "-o", "Q"}).out;
    }
    std::string Document() const {
        const std::string path = directory_ + "/job.txt";
        // The temporary stream closes the file here, so lp finds it complete when it gets the
        // path. Each call rewrites the same file.
        std::ofstream(path) << "a page\n";
        return path;
    }

private:
    std::string directory_;
    int port_;
    std::unique_ptr<orbtest::ChildProcess> process_;
    bool ready_ = false;
};

class CupsQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The computer name is set before the library is initialized; the test of the job's owner
        // expects this same name back.
        computer.Set("ORB_COMPUTERNAME", "ORBTESTPC");
        ASSERT_TRUE(cupsd.ready()) << "cupsd did not start";
        // The port name is tied to the queue's address before a channel is opened by that name.
        twapitest::RouteDevice("CUPS1:", cupsd.Uri());
        ASSERT_EQ(Initialize(), 0);
        handle = Open(0, "CUPS1:", 0x10000006);
        ASSERT_GE(handle, 1);
        window = twapitest::MakeNoticeWindow();
        ASSERT_EQ(SetOption(handle, TW_OPTION_NOTIFY_WINDOW, &window), 0);
    }
    // Tears down in reverse: the channel is closed before the library is released, and the window
    // goes last because the channel was given it for its notices.
    void TearDown() override {
        Close(handle);
        Release();
        host::DestroyWindow(window);
    }
    // Asks twice: the call without a buffer must answer TW_ERR_BUFFER and leave the needed size in
    // `size`, then the second call fills the block. Any other first answer gives an empty block,
    // which the readers below detect by its length.
    std::vector<BYTE> Block() {
        int size = 0;
        if (GetStatus(handle, nullptr, &size) != TW_ERR_BUFFER)
            return {};
        std::vector<BYTE> block(static_cast<std::size_t>(size));
        GetStatus(handle, block.data(), &size);
        return block;
    }
    int StatusNumber() {
        const std::vector<BYTE> block = Block();
        // The number is 16 bits, low byte first: 0xE8 at 18 and 0x03 at 19 make 1000. A block too
        // short to hold it gives -1.
        return block.size() < 20 ? -1 : block[18] | (block[19] << 8);
    }
    // The owner host the block carries, without its padding.
    std::string Owner() {
        const std::vector<BYTE> block = Block();
        // The field takes 64 bytes from offset 45, so it ends at 109. The "?" keeps a short block
        // distinct from an empty owner.
        if (block.size() < 109)
            return "?";
        std::string owner(reinterpret_cast<const char*>(&block[45]), 64);
        // For a field of spaces only, the search returns npos, and adding 1 wraps to 0, so the
        // whole string is erased.
        return owner.erase(owner.find_last_not_of(' ') + 1);
    }
    bool Until(const std::function<bool()>& done) {
        const auto giveUp = Clock::now() + std::chrono::seconds(30);
        // The condition is tested before the clock, so it gets at least one try, and one more
        // after the last sleep.
        while (!done()) {
            if (Clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // The answer to a command written on the status channel, or nothing within waitMs.
    std::string Command(std::vector<BYTE> bytes, int waitMs = 10000) {
        Send(handle, bytes.data(), static_cast<int>(bytes.size()));
        return lib.TakeAnswer(handle, window, waitMs);
    }

    orbtest::ScopedEnvironment computer;
    orbtest::TempRoot root;
    // Declared after `root`, whose path it needs; members are destroyed in reverse, so the server
    // object goes before its directory.
    Cupsd cupsd{root.path()};
    twapitest::LibraryExports lib;
    int handle = -1;
    host::HWND window = nullptr;
    // These references bind to members of `lib`, so `lib` has to be declared above them.
    decltype(&TWInitialize)& Initialize = lib.Initialize;
    decltype(&TWRelease)& Release = lib.Release;
    decltype(&TWOpenChannel)& Open = lib.Open;
    decltype(&TWCloseChannel)& Close = lib.Close;
    decltype(&TWSetOption)& SetOption = lib.SetOption;
    decltype(&TWGetStatus)& GetStatus = lib.GetStatus;
    decltype(&TWSend)& Send = lib.Send;
};

TEST_F(CupsQueue, ContinueResumesAPausedQueue) {
    EXPECT_EQ(StatusNumber(), 1000);
    ASSERT_EQ(cupsd.Run("/usr/sbin/cupsdisable", {"-h", cupsd.Server(), "Q"}), 0);
    EXPECT_TRUE(Until([&] { return StatusNumber() == 1006; })) << "a paused queue is offline";
    const std::string answer = Command({0xFF, 0x77, 0xC3, 0x00});
    ASSERT_EQ(answer.size(), 32u) << "Resume-Printer done and answered";
    // The length is given because the last byte is zero; without it the string would end after
    // three bytes.
    EXPECT_EQ(answer.substr(0, 4), std::string("\xFF\x77\xC3\x00", 4));
    EXPECT_TRUE(Until([&] { return StatusNumber() == 1000; }));
}

TEST_F(CupsQueue, ContinueReleasesAHeldJobAndCancelPrintingCancelsAWaitingOne) {
    // The hold keeps the job in the queue; otherwise it could print to /dev/null before the test
    // looks at it.
    ASSERT_EQ(cupsd.Run("/usr/bin/lp", {"-h", cupsd.Server(), "-d", "Q", "-H", "hold", cupsd.Document()}), 0);
    ASSERT_TRUE(Until([&] { return cupsd.Jobs().find("Q-") != std::string::npos; }));
    EXPECT_EQ(Owner(), "ORBTESTPC") << "the queue says the job came from localhost: this computer's";
    // The same bytes resumed the queue in the test above; here the queue is running and a job is
    // held, so the job is released.
    const std::string released = Command({0xFF, 0x77, 0xC3, 0x00});
    ASSERT_EQ(released.size(), 32u) << "Release-Job done and answered";
    EXPECT_TRUE(Until([&] { return cupsd.Jobs().empty(); })) << "the released job printed: " << cupsd.Jobs();
    // Silence is the expected result and takes the full wait, hence 1.5 seconds instead of the
    // default ten.
    EXPECT_EQ(Command({0xFF, 0x77, 0xC3, 0x00}, 1500), "") << "nothing held, nothing paused: no answer";

    // Pausing the queue first keeps the next job waiting, so that there is something to cancel.
    ASSERT_EQ(cupsd.Run("/usr/sbin/cupsdisable", {"-h", cupsd.Server(), "Q"}), 0);
    ASSERT_EQ(cupsd.Run("/usr/bin/lp", {"-h", cupsd.Server(), "-d", "Q", cupsd.Document()}), 0);
    ASSERT_TRUE(Until([&] { return cupsd.Jobs().find("Q-") != std::string::npos; }));
    const std::string cancelled = Command({0xFF, 0xFF, 0xC4, 0x00});
    ASSERT_EQ(cancelled.size(), 32u) << "Cancel-Job done and answered";
    EXPECT_EQ(cancelled.substr(0, 4), std::string("\xFF\xFF\xC4\x00", 4));
    // The queue is still paused, so the job can have left the list only by being cancelled, not by
    // printing.
    EXPECT_TRUE(Until([&] { return cupsd.Jobs().empty(); })) << cupsd.Jobs();
}

} // namespace
