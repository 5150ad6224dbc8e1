// The library over a real SNMP agent: net-snmp's snmpd serving a printer's Host Resources and Printer MIB
// objects from a fixture the tests change, read through the library's exports as the monitor reads them.
#include "outside/twapi/TwApi.h"

#include "testing/NetSnmpPeer.h"
#include "outside/twapi/tests/LibraryExports.h"
#include "outside/twapi/tests/SnmpdPeer.h"

#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using host::BYTE;
using Fixture = std::vector<std::string>;

// The fixture with lines replaced (by their OID) or added, and lines under the `drop` prefixes removed.
Fixture Changed(const Fixture& base, const Fixture& set, const Fixture& drop = {}) {
    Fixture out;
    // The OID is everything up to the first space; a line without a space counts as an OID as a
    // whole.
    auto oidOf = [](const std::string& line) { return line.substr(0, line.find(' ')); };
    for (const std::string& line : base) {
        bool keep = true;
        // Prefixes are compared as plain text, so ".1.3.6.1.2.1.43.11" takes out every line of the
        // toner supply at once.
        for (const std::string& prefix : drop)
            keep = keep && line.compare(0, prefix.size(), prefix) != 0;
        // Here the full OIDs must be equal: a new level for tray 2 (ending in 10.1.2) leaves that
        // of tray 1 (10.1.1) alone.
        for (const std::string& replacement : set)
            keep = keep && oidOf(replacement) != oidOf(line);
        if (keep)
            out.push_back(line);
    }
    // Appending at the end is enough, because the helper sorts the entries by OID when it loads
    // them. The base line of the same OID has been left out above, so no object appears twice.
    out.insert(out.end(), set.begin(), set.end());
    return out;
}

// Ends after the type, so a case only adds the hex bytes, as in kErrorState + "40 00".
const std::string kErrorState = ".1.3.6.1.2.1.25.3.5.1.2.1 octet ";

// One row of the Printer MIB's alert table, as lines for the `set` argument of Changed. The number
// before ".1.1" is the column: 2 severity, 4 group, 5 group index, 7 code, 8 description. Alert(3,
// 6, 501, ...) thus yields "4.1.1 integer 6" and "7.1.1 integer 501" under the table's prefix.
Fixture Alert(int severity, int group, int code, const std::string& description) {
    const std::string row = ".1.3.6.1.2.1.43.18.1.1.";
    return {row + "2.1.1 integer " + std::to_string(severity), row + "4.1.1 integer " + std::to_string(group),
            row + "5.1.1 integer 1", row + "7.1.1 integer " + std::to_string(code),
            row + "8.1.1 string " + description};
}

// Gives every test its own agent, library module and initialized library, with NET1: routed to the
// agent. Tests change the printer through `agent` and call the library through the members named
// after its exports; a test that needs another peer routes NET1: again.
class SnmpPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib.module, nullptr);
        ASSERT_TRUE(agent.running()) << "snmpd did not start";
        twapitest::RouteDevice("NET1:", agent.Device());
        twapitest::SetTimeoutMs(1000);
        ASSERT_EQ(Initialize(), 0);
    }
    void TearDown() override { Release(); }

    // The status block of the printer behind NET1:, read with the size query and the data call.
    std::vector<BYTE> Status(int* result) {
        const int h = Open(0, "NET1:", 0x10000006);
        // Handles start at 1; a lower value is the failure code and is passed on as the result,
        // with an empty block.
        if (h < 1) {
            *result = h;
            return {};
        }
        // With no buffer and size 0 the call reports TW_ERR_BUFFER and puts the needed size into
        // `size`. Another result means there is no status, so it is returned as it is and the
        // second call is skipped.
        int size = 0;
        *result = GetStatus(h, nullptr, &size);
        std::vector<BYTE> block;
        if (*result == TW_ERR_BUFFER) {
            block.resize(static_cast<std::size_t>(size));
            *result = GetStatus(h, block.data(), &size);
        }
        // Closed on the failure path too, so repeated polls do not pile up open channels.
        Close(h);
        return block;
    }
    std::string StateText() { return lib.StateText("NET1:"); }

    // The order of declaration matters: the agent is built from the root's path, and the
    // references below bind to members of `lib`. On destruction the module is unloaded first, then
    // the agent stops, then the directory goes.
    orbtest::TempRoot root;
    twapitest::SnmpdPeer agent{root.path(), twapitest::ReadyPrinterFixture()};
    twapitest::LibraryExports lib;
    decltype(&TWInitialize)& Initialize = lib.Initialize;
    decltype(&TWRelease)& Release = lib.Release;
    decltype(&TWGetDeviceID)& GetDeviceID = lib.GetDeviceID;
    decltype(&TWGetAvailableChannel)& GetChannels = lib.GetChannels;
    decltype(&TWOpenChannel)& Open = lib.Open;
    decltype(&TWCloseChannel)& Close = lib.Close;
    decltype(&TWSetOption)& SetOption = lib.SetOption;
    decltype(&TWGetStatus)& GetStatus = lib.GetStatus;
    decltype(&TWSend)& Send = lib.Send;
};

// The low byte comes first: status 1000 is 0x03E8, stored as 0xE8 at 18 and 0x03 at 19, and 232 +
// 3 * 256 gives 1000. The block must hold at least 20 bytes.
int StatusNumber(const std::vector<BYTE>& b) {
    return b[18] | (b[19] << 8);
}

TEST_F(SnmpPrinter, TheMibStatesBecomeTheStatusNumbersOfTheMappingTable) {
    const struct {
        const char* what;
        Fixture set;
        Fixture drop;
        // Zero is the number expected for an alert the mapping does not know; the description
        // still has to reach the state text.
        int status;
        int warningBits;
        // A percentage, or 255 when the printer reports no toner level.
        int toner;
        int tray2Level; // signed
        // 2 while the printer prints and 1 in the other cases.
        int activity;
        const char* text; // in the state text
    } cases[] = {
        {"ready", {}, {}, 1000, 0, 80, 100, 1, "state"},
        {"paper out in tray 2",
         {kErrorState + "40 00", ".1.3.6.1.2.1.43.8.2.1.10.1.2 integer 0"},
         {},
         3002,
         0,
         80,
         0,
         1,
         "tray 2"},
        {"a jam", {kErrorState + "04 00"}, {}, 4009, 0, 80, 100, 1, "jammed"},
        {"toner at 5 %", {".1.3.6.1.2.1.43.11.1.1.9.1.1 integer 5"}, {}, 2571, 0x40, 5, 100, 1, "toner"},
        {"cover open (an alert)",
         Alert(3, 6, 501, "Front cover open"),
         {},
         4010,
         0,
         80,
         100,
         1,
         "Front cover open"},
        {"offline", {kErrorState + "02 00"}, {}, 1006, 0, 80, 100, 1, "offline"},
        {"tray 2 removed",
         {},
         {".1.3.6.1.2.1.43.8.2.1.2.1.2", ".1.3.6.1.2.1.43.8.2.1.3.1.2", ".1.3.6.1.2.1.43.8.2.1.4.1.2",
          ".1.3.6.1.2.1.43.8.2.1.5.1.2", ".1.3.6.1.2.1.43.8.2.1.9.1.2", ".1.3.6.1.2.1.43.8.2.1.10.1.2"},
         1000,
         0,
         80,
         -1,
         1,
         "state"},
        {"an alert the table does not know",
         Alert(3, 5, 1, "Fuser failure 52"),
         {},
         0,
         0,
         80,
         100,
         1,
         "Fuser failure 52"},
        {"service requested", {kErrorState + "01 00"}, {}, 6000, 0, 80, 100, 1, "service"},
        {"printing", {".1.3.6.1.2.1.25.3.5.1.1.1 integer 4"}, {}, 1002, 0, 80, 100, 2, "state"},
        {"toner empty and no toner level",
         {kErrorState + "10 00"},
         {".1.3.6.1.2.1.43.11"},
         4049,
         0,
         255,
         100,
         1,
         "noToner"},
    };
    for (const auto& c : cases) {
        // Starts from the ready fixture again, so no case depends on the one before it.
        agent.SetFixture(Changed(twapitest::ReadyPrinterFixture(), c.set, c.drop));
        int result = 0;
        const std::vector<BYTE> block = Status(&result);
        // The checks below index the block up to byte 137, so a failed read, which can leave it
        // empty, has to end the test here.
        ASSERT_EQ(result, 256) << c.what;
        EXPECT_EQ(block[0], 0xFF);
        EXPECT_EQ(block[16], 0xC2);
        EXPECT_GE(block[3], 0xF7);
        EXPECT_EQ(StatusNumber(block), c.status) << c.what;
        // Unlike the status number, these two bytes are stored high byte first: 0x40 means 0 at
        // 117 and 0x40 at 118.
        EXPECT_EQ((block[117] << 8) | block[118], c.warningBits) << c.what;
        EXPECT_EQ(block[122], c.toner) << c.what;
        EXPECT_EQ(block[129], 0x0E) << c.what << ": tray 1 holds A4";
        // 200 * 100 / 250 = 80.
        EXPECT_EQ(block[135], 80) << c.what << ": tray 1 at 200 of 250 sheets";
        // Read as signed, since a tray that is not there is stored as 0xFF and must compare as -1.
        EXPECT_EQ(static_cast<signed char>(block[136]), c.tray2Level) << c.what;
        // A removed tray has no paper size to compare.
        if (c.tray2Level >= 0) {
            EXPECT_EQ(block[130], 0x1E) << c.what << ": tray 2 holds Letter";
        }
        EXPECT_EQ(static_cast<signed char>(block[137]), -1) << "no tray 3";
        EXPECT_EQ(block[41], c.activity) << c.what;
        EXPECT_NE(StateText().find(c.text), std::string::npos) << c.what << ": " << StateText();
    }
}

TEST_F(SnmpPrinter, DeviceIdFromTheIeee1284ObjectElseFromTheDescription) {
    auto deviceId = [this] {
        int size = 0;
        // The size query has to fail with TW_ERR_BUFFER; "?" stands for any other outcome and
        // matches neither expectation below.
        if (GetDeviceID(0, "NET1:", nullptr, &size) != TW_ERR_BUFFER)
            return std::string("?");
        // One byte more than the size handed to the library, and zeroed, so the text is terminated
        // even if the library fills the whole size.
        std::vector<BYTE> id(static_cast<std::size_t>(size) + 1);
        GetDeviceID(0, "NET1:", id.data(), &size);
        return std::string(reinterpret_cast<const char*>(id.data()));
    };
    EXPECT_EQ(deviceId(), "MFG:Test;MDL:Laser 9000;CMD:PJL;CLS:PRINTER;");
    // Removes the object that holds the device ID, which leaves the library only the descriptions.
    agent.SetFixture(Changed(twapitest::ReadyPrinterFixture(), {}, {".1.3.6.1.4.1.2699"}));
    // The semicolon right after the model tells this text from the agent's sysDescr, which goes on
    // after "Test Laser 9000".
    EXPECT_NE(deviceId().find("MDL:Test Laser 9000;"), std::string::npos) << deviceId();
    BYTE list[16];
    int size = sizeof list;
    // The result is the number of channels. Each takes two 4-byte values, the channel and its
    // flags, so two channels fill the 16 bytes exactly.
    ASSERT_EQ(GetChannels(0, "NET1:", list, &size), 2);
    host::DWORD pairs[4];
    std::memcpy(pairs, list, 16);
    // The channel numbers found here are the ones the other tests pass to Open: 0x10000006 for
    // status and 4 for commands.
    EXPECT_EQ(pairs[0], 0x10000006u);
    EXPECT_EQ(pairs[1] & 0x8004u, 0x8004u) << "a network status channel";
    EXPECT_EQ(pairs[2], 4u);
}

TEST_F(SnmpPrinter, APrinterThatVanishesIsAnErrorWithinTheTimeoutAndComesBack) {
    int result = 0;
    Status(&result);
    // A good read first, so that the error further down can only come from stopping the agent.
    ASSERT_EQ(result, 256);
    // This handle stays open across the stop and the restart; the recovery is checked on it and
    // not on a new channel.
    const int h = Open(0, "NET1:", 0x10000006);
    ASSERT_GE(h, 1);
    agent.Stop();
    int size = 0;
    // The size query already asks the printer, so an absent one shows here and not only when data
    // is fetched.
    EXPECT_EQ(GetStatus(h, nullptr, &size), TW_ERR_UNREACHABLE);
    EXPECT_EQ(StateText(), "no answer");
    ASSERT_TRUE(agent.Start());
    // TW_ERR_BUFFER is the good outcome of a size query: there is a status and it needs room.
    EXPECT_EQ(GetStatus(h, nullptr, &size), TW_ERR_BUFFER) << "the same channel recovers";
    Close(h);
}

TEST_F(SnmpPrinter, CommandRequestsGoAsDatagramsAndTheAnswersComeBackAsChannelData) {
    // The printer's command object answers with the id at byte 5 of its value.
    agent.SetFixture(
        Changed(twapitest::ReadyPrinterFixture(),
                {".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.113.119 octet 00 00 00 00 71 77 00 00 00 "
                 "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}));
    host::HWND window = twapitest::MakeNoticeWindow();
    const int h = Open(0, "NET1:", 4);
    ASSERT_GE(h, 1);
    // The option takes a pointer to the window handle, not the handle itself.
    ASSERT_EQ(SetOption(h, TW_OPTION_NOTIFY_WINDOW, &window), 0);
    netsnmppeer::Message request;
    request.community = "kestra";
    netsnmppeer::Binding binding;
    // The same object as in the fixture: the last two arcs, 0x71 and 0x77, are the 113 and 119
    // that end its OID there.
    binding.name = {1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2, 3, 7, 0, 0, 0x71, 0x77};
    request.bindings.push_back(binding);
    const std::string envelope = netsnmppeer::Build(request);
    ASSERT_EQ(envelope.size(), 53u) << "the command envelope of command 0";
    ASSERT_EQ(Send(h, reinterpret_cast<const BYTE*>(envelope.data()), static_cast<int>(envelope.size())), 53);
    const std::string answer = lib.TakeAnswer(h, window, 20000);
    netsnmppeer::Message parsed;
    ASSERT_TRUE(netsnmppeer::Parse(answer, &parsed));
    EXPECT_EQ(parsed.errorStatus, 0);
    ASSERT_EQ(parsed.bindings.size(), 1u);
    // Checked before byte 5 is read, so a short value ends the test instead of being indexed past
    // its end.
    ASSERT_GE(parsed.bindings[0].octets.size(), 20u);
    EXPECT_EQ(static_cast<unsigned char>(parsed.bindings[0].octets[5]), 0x77u);
    Close(h);

    // On the status channel the monitor writes local blocks: they go as the same request, and the
    // printer's answer comes back as the local answer; a command the printer has no object for stays
    // unanswered.
    const int status = Open(0, "NET1:", 0x10000006);
    ASSERT_GE(status, 1);
    ASSERT_EQ(SetOption(status, TW_OPTION_NOTIFY_WINDOW, &window), 0);
    // The second byte, 0x77, is the same id the envelope above carried as its last arc, and the
    // last byte is the command number 0.
    const BYTE local[] = {0xFF, 0x77, 0xC3, 0x00};
    ASSERT_EQ(Send(status, local, 4), 4);
    const std::string localAnswer = lib.TakeAnswer(status, window, 20000);
    ASSERT_EQ(localAnswer.size(), 32u);
    // The length 4 is given because the expected text ends in a zero byte, which would otherwise
    // cut it to three.
    EXPECT_EQ(localAnswer.substr(0, 4), std::string("\xFF\x77\xC3\x00", 4));
    // Only the command number differs, 3 in place of 0, and the fixture has no object for it.
    const BYTE unknown[] = {0xFF, 0x77, 0xC3, 0x03};
    ASSERT_EQ(Send(status, unknown, 4), 4);
    // Silence is the expected result and takes up the whole wait, hence a much shorter one than
    // for the real answers.
    EXPECT_EQ(lib.TakeAnswer(status, window, 1500), "");
    Close(status);
    // Destroyed only after both channels that send their notices to it are closed.
    host::DestroyWindow(window);
}

// An agent of the test's own that answers every request with garbage, near-misses or the right answer
// under a wrong request id.
class GarbageAgent {
public:
    GarbageAgent() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is 0, so the system picks a free one, and getsockname then
        // writes it back into `a`.
        socklen_t size = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        // Receiving gives up after 100 ms, which lets Serve look at stop_ even when no request
        // arrives.
        timeval wait{0, 100000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // Started last, because Serve uses the socket from its first step.
        thread_ = std::thread([this] { Serve(); });
    }
    ~GarbageAgent() {
        // The flag comes first, then the join, and the descriptor is closed only when the thread
        // no longer uses it. The join takes about 100 ms at most when no requests arrive.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    void Serve() {
        // The fixed seed repeats the same sequence of random numbers in every run.
        std::mt19937 random(17);
        while (!stop_) {
            char buffer[2048];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n =
                ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            // Covers the receive timeout as well as an empty datagram; both lead back to the check
            // of stop_.
            if (n <= 0)
                continue;
            netsnmppeer::Message request;
            if (!netsnmppeer::Parse(std::string(buffer, static_cast<std::size_t>(n)), &request))
                continue;
            // Copying the request keeps its id and object names, so the reply fits the question
            // until the switch below spoils it.
            netsnmppeer::Message response = request;
            // 0xA2 is the SNMP tag of a response.
            response.pduType = 0xA2;
            for (auto& b : response.bindings) {
                b.type = 0x02;
                // Gives -100 to 199, so negative values and percentages above 100 both occur. The
                // cast comes before the subtraction because the generator's numbers are unsigned
                // and would wrap.
                b.integer = static_cast<long>(random() % 300) - 100;
            }
            std::string bytes = netsnmppeer::Build(response);
            switch (random() % 4) {
            case 0: // flipped bytes
                for (int f = 0; f < 3; ++f)
                    bytes[random() % bytes.size()] = static_cast<char>(random());
                break;
            case 1: // cut short
                // The new length runs from 0 to one less than the full one, so the message is
                // always shortened and may be empty.
                bytes.resize(random() % bytes.size());
                break;
            case 2: { // the right answer to another request
                // The id is off by one and everything else is well formed, so only a check of the
                // id can reject this answer.
                response.requestId += 1;
                bytes = netsnmppeer::Build(response);
                break;
            }
            // Sent unchanged: a valid reply under the right id, but with integers even where the
            // object should be a string. This is the case that can still lead to a status block.
            default: // values of the wrong types and sizes
                break;
            }
            ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    // Written by the test's thread and read by the serving one, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SnmpPrinter, MalformedAnswersNeverCrashAndNeverPassAsAStatus) {
    GarbageAgent garbage;
    twapitest::RouteDevice("NET1:", "snmp:127.0.0.1:" + std::to_string(garbage.port()));
    // Shorter than the fixture's 1000 ms, since many of the 20 polls are expected to run into it.
    twapitest::SetTimeoutMs(300);
    int blocks = 0;
    for (int poll = 0; poll < 20; ++poll) {
        int result = 0;
        const std::vector<BYTE> block = Status(&result);
        if (result == 256) {
            ++blocks;
            // Whatever the values were, the block keeps its layout.
            EXPECT_EQ(block[0], 0xFF);
            EXPECT_EQ(block[16], 0xC2);
            // Answers range from -100 to 199, yet the toner byte must be a percentage or 255 for
            // unknown; 255 is counted as 0 here so that it passes.
            EXPECT_LE(block[122] == 255 ? 0 : block[122], 100);
        } else {
            // A poll without a block must end in one of these two errors; another code fails the
            // test.
            EXPECT_TRUE(result == TW_ERR_UNREACHABLE || result == TW_ERR_FAILED) << result;
        }
    }
    // The number of blocks is no condition; polls may end either way.
    SUCCEED() << blocks << " polls gave a block";
}

} // namespace

namespace {

TEST_F(SnmpPrinter, AnSnmpV1PrinterIsReadInSnmpV1WithItsMissingObjectsLeftOut) {
    // The fixture has no console text: SNMPv1 answers that with noSuchName for the whole request.
    twapitest::SnmpdPeer v1(root.path() + "/v1", twapitest::ReadyPrinterFixture(), true);
    ASSERT_TRUE(v1.running());
    twapitest::RouteDevice("NET1:", v1.Device());
    // Status opens a new channel each time, so the second round checks that a repeated read gives
    // the same values as the first.
    for (int poll = 0; poll < 2; ++poll) {
        int result = 0;
        const std::vector<BYTE> block = Status(&result);
        ASSERT_EQ(result, 256) << "poll " << poll;
        EXPECT_EQ(StatusNumber(block), 1000);
        EXPECT_EQ(block[122], 80);
        EXPECT_EQ(block[135], 80);
        EXPECT_EQ(block[130], 0x1E);
    }
}

} // namespace
