// The library over a real IPP printer: CUPS's ippeveprinter, whose print command reports state changes
// while a job prints, read and commanded through the library's exports as the monitor does it.
#include "outside/twapi/TwApi.h"

#include "testing/NetSnmpPeer.h"
#include "outside/twapi/OwnerHost.h"
#include "outside/twapi/tests/IppPeer.h"
#include "outside/twapi/tests/LibraryExports.h"

#include "host/base/SystemInfo.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using host::BYTE;
using Clock = std::chrono::steady_clock;

// Each fixture test runs against a live printer process: SetUp routes the port "IPP1:" to the
// peer's URI and opens a channel on it, the test submits jobs through the peer rather than through
// the library, and Poll or PollUntil reads the library's status block until the expected number
// shows. Fields are picked from the block by fixed offsets. Commands are sent on an open channel,
// and their answers are announced to a notice window and fetched with Answer. The OwnerHost test
// needs no printer and checks only how a host name becomes an owner.
std::string ThisComputer() {
    char name[64] = {};
    host::DWORD size = sizeof name;
    // On success size holds the length without the terminating zero, which is why it can bound the
    // string.
    return host::GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// The defaults mark a poll that failed: result then holds the error, and number stays -1, which
// matches none of the numbers the tests wait for.
struct Status {
    int result = 0;
    int number = -1;
    int activity = 0;
    int toner = 0;
    std::string owner;
    std::vector<BYTE> block;
};

class IppPrinter : public ::testing::Test {
protected:
    // A job prints for a second, then runs out of paper for two, then ends; a job whose document says
    // "slow" prints for six seconds.
    static constexpr const char* kScript = "if grep -q slow \"$1\"; then sleep 6; exit 0; fi\n"
                                           "sleep 1\n"
                                           "echo 'STATE: +media-empty-error' >&2\n"
                                           "echo 'ATTR: marker-levels=5' >&2\n"
                                           "sleep 2\n"
                                           "echo 'STATE: -media-empty-error' >&2\n";

    // The peer is a member, so its processes were started before this runs. The route and the
    // timeout are written before Initialize and Open, so that the library finds them when it
    // starts and when it opens the port.
    void SetUp() override {
        computer.Set("ORB_COMPUTERNAME", "ORBTESTPC");
        ASSERT_NE(lib.module, nullptr);
        ASSERT_TRUE(peer.running()) << "ippeveprinter did not start";
        twapitest::RouteDevice("IPP1:", peer.Uri());
        twapitest::SetTimeoutMs(2000);
        ASSERT_EQ(Initialize(), 0);
        handle = Open(0, "IPP1:", 0x10000006);
        ASSERT_GE(handle, 1);
    }
    void TearDown() override {
        Close(handle);
        Release();
    }

    // Asks twice: a null buffer yields TW_ERR_BUFFER and the size needed, then the second call
    // fills a buffer of that size. Any other first result, such as TW_ERR_UNREACHABLE, is handed
    // back as it is. The tests expect 256 from a good read, the length of the block.
    Status Poll() {
        Status s;
        int size = 0;
        s.result = GetStatus(handle, nullptr, &size);
        if (s.result != TW_ERR_BUFFER)
            return s;
        s.block.resize(static_cast<std::size_t>(size));
        s.result = GetStatus(handle, s.block.data(), &size);
        // Low byte first: 0xEA at 18 and 0x03 at 19 make 234 + 768 = 1002.
        s.number = s.block[18] | (s.block[19] << 8);
        s.activity = s.block[41];
        s.toner = s.block[122];
        s.owner.assign(reinterpret_cast<const char*>(&s.block[45]), 64);
        // The owner field is padded with blanks. For an all-blank field find_last_not_of gives
        // npos, and npos + 1 wraps to 0, so everything is erased and the owner is "".
        s.owner.erase(s.owner.find_last_not_of(' ') + 1);
        return s;
    }
    // Polls until `seen` holds; false when it did not within a generous give-up time.
    bool PollUntil(const std::function<bool(const Status&)>& seen, Status* last) {
        const auto giveUp = Clock::now() + std::chrono::seconds(30);
        // `last` keeps the latest reading even when time runs out, so that a failed expectation
        // can print the number it got stuck on.
        while (Clock::now() < giveUp) {
            *last = Poll();
            if (seen(*last))
                return true;
            // Short against the script's stages of one and two seconds, so that each stage is
            // polled several times before it passes.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string StateText() { return lib.StateText("IPP1:"); }
    std::string Answer(int h, host::HWND window, int waitMs) { return lib.TakeAnswer(h, window, waitMs); }

    orbtest::ScopedEnvironment computer;
    orbtest::TempRoot root;
    // Takes its directory from root, so it must be declared after it; being destroyed first, it
    // also ends its processes before the directory goes.
    twapitest::IppPeer peer{root.path(), kScript};
    twapitest::LibraryExports lib;
    int handle = -1;
    // These are references to lib's own members, so lib has to stay declared above them.
    decltype(&TWInitialize)& Initialize = lib.Initialize;
    decltype(&TWRelease)& Release = lib.Release;
    decltype(&TWGetDeviceID)& GetDeviceID = lib.GetDeviceID;
    decltype(&TWOpenChannel)& Open = lib.Open;
    decltype(&TWCloseChannel)& Close = lib.Close;
    decltype(&TWSetOption)& SetOption = lib.SetOption;
    decltype(&TWGetStatus)& GetStatus = lib.GetStatus;
    decltype(&TWSend)& Send = lib.Send;
};

TEST_F(IppPrinter, AnIdlePrinterIsReadyWithItsTraysSuppliesAndDeviceId) {
    const Status s = Poll();
    ASSERT_EQ(s.result, 256);
    EXPECT_EQ(s.number, 1000);
    EXPECT_EQ(s.activity, 1);
    EXPECT_EQ(s.toner, 75) << "the black toner of printer-supply";
    EXPECT_EQ(s.block[129], 0x1E) << "tray 1 (main) holds Letter";
    // 100 of 250 sheets is 40 percent: the block holds a percentage, not a sheet count.
    EXPECT_EQ(s.block[135], 40) << "100 of its 250 sheets";
    EXPECT_EQ(s.block[130], 0x50) << "tray 2 (by-pass-tray) holds #10 envelopes";
    // An absent tray is the byte 0xFF, which reads as -1 only when taken as signed.
    EXPECT_EQ(static_cast<signed char>(s.block[137]), -1) << "no tray 3";
    EXPECT_NE(StateText().find("Idle"), std::string::npos) << StateText();
    int size = 0;
    ASSERT_EQ(GetDeviceID(0, "IPP1:", nullptr, &size), TW_ERR_BUFFER);
    // One byte more than the id needs, zero from the start, so that the text ends inside the
    // buffer when it is read as a C string below.
    std::vector<BYTE> id(static_cast<std::size_t>(size) + 1);
    GetDeviceID(0, "IPP1:", id.data(), &size);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(id.data())).find("MDL:Laser 9000;"),
              std::string::npos);
}

// The numbers follow the script through its stages: 1002 while it sleeps for a second, 3001 once
// it reports media-empty-error, and 2571 after that reason is withdrawn. It never raises
// marker-levels from 5 again, so the printer does not return to plain 1000.
TEST_F(IppPrinter, AJobOfThisComputerPrintsThenRunsOutOfPaperThenTheIdlePrinterIsReady) {
    ASSERT_GT(peer.PrintJob(cupsUser()), 0);
    Status s;
    EXPECT_TRUE(PollUntil([](const Status& s) { return s.number == 1002; }, &s)) << s.number;
    EXPECT_EQ(s.owner, ThisComputer()) << "the job came from this computer";
    EXPECT_EQ(s.activity, 2);
    EXPECT_TRUE(PollUntil([](const Status& s) { return s.number == 3001; }, &s)) << s.number;
    EXPECT_NE(StateText().find("media-empty"), std::string::npos) << StateText();
    EXPECT_EQ(s.toner, 5) << "the marker level the print command reported";
    EXPECT_TRUE(PollUntil([](const Status& s) { return s.number == 2571; }, &s))
        << "ready again, with toner nearly empty: " << s.number;
    // This field is high byte first, unlike the status number: 0x00 at 117 and 0x40 at 118.
    EXPECT_EQ((s.block[117] << 8) | s.block[118], 0x40);
}

// The job comes from the same machine as in the test above; only the requesting user name differs.
// The word "slow" keeps it printing for six seconds, long enough to be seen.
TEST_F(IppPrinter, AJobOfAnotherUserHasNoOwnerOfThisComputer) {
    ASSERT_GT(peer.PrintJob("someone-else", "slow\n"), 0);
    Status s;
    EXPECT_TRUE(PollUntil([](const Status& s) { return s.number == 1002; }, &s)) << s.number;
    EXPECT_EQ(s.owner, "") << "busy with a job whose owner is not this computer";
    EXPECT_EQ(s.activity, 2);
}

TEST_F(IppPrinter, CancelPrintingCancelsTheJobInProgressAndIsAnsweredContinueIsNot) {
    host::HWND window = twapitest::MakeNoticeWindow();
    // Set before the first Send, since TakeAnswer learns of an answer only through a notice posted
    // to this window.
    ASSERT_EQ(SetOption(handle, TW_OPTION_NOTIFY_WINDOW, &window), 0);
    const BYTE resume[] = {0xFF, 0x77, 0xC3, 0x00};
    ASSERT_EQ(Send(handle, resume, 4), 4);
    EXPECT_EQ(Answer(handle, window, 1500), "") << "the printer has no Resume-Printer or Release-Job";

    // A slow job, cancelled over the local channel with the printer reset.
    ASSERT_GT(peer.PrintJob(cupsUser(), "slow\n"), 0);
    Status s;
    ASSERT_TRUE(PollUntil([](const Status& s) { return s.number == 1002; }, &s)) << s.number;
    const BYTE reset[] = {0xFF, 0xFF, 0xC4, 0x00};
    ASSERT_EQ(Send(handle, reset, 4), 4);
    const std::string answer = Answer(handle, window, 10000);
    ASSERT_GT(answer.size(), 16u) << "a local answer the monitor recognises";
    // The length is given because the expected bytes end in a zero, where a plain C string would
    // stop after three.
    EXPECT_EQ(answer.substr(0, 4), std::string("\xFF\xFF\xC4\x00", 4));
    EXPECT_TRUE(PollUntil([](const Status& s) { return s.number == 1000; }, &s)) << s.number;

    // Another, cancelled with the network envelope of command 1 on channel 4.
    ASSERT_GT(peer.PrintJob(cupsUser(), "slow\n"), 0);
    ASSERT_TRUE(PollUntil([](const Status& s) { return s.number == 1002; }, &s)) << s.number;
    const int network = Open(0, "IPP1:", 4);
    ASSERT_GE(network, 1);
    // Both channels now notify the same window; TakeAnswer tells them apart by the handle that the
    // notice carries.
    ASSERT_EQ(SetOption(network, TW_OPTION_NOTIFY_WINDOW, &window), 0);
    netsnmppeer::Message request;
    request.community = "kestra";
    netsnmppeer::Binding binding;
    binding.name = {1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2, 3, 7, 0, 0, 0x70, 0x77, 1, 0};
    request.bindings.push_back(binding);
    const std::string envelope = netsnmppeer::Build(request);
    ASSERT_EQ(
        Send(network, reinterpret_cast<const BYTE*>(envelope.data()), static_cast<int>(envelope.size())),
        static_cast<int>(envelope.size()));
    netsnmppeer::Message parsed;
    ASSERT_TRUE(netsnmppeer::Parse(Answer(network, window, 10000), &parsed));
    // 0xA2 is the SNMP response type, so the envelope was answered rather than echoed.
    EXPECT_EQ(parsed.pduType, 0xA2);
    ASSERT_EQ(parsed.bindings.size(), 1u);
    // The counts are asserted first, because the next check indexes octet 5 of the first binding.
    ASSERT_GE(parsed.bindings[0].octets.size(), 20u);
    EXPECT_EQ(static_cast<unsigned char>(parsed.bindings[0].octets[5]), 0x77u);
    EXPECT_TRUE(PollUntil([](const Status& s) { return s.number == 1000; }, &s)) << s.number;
    Close(network);
    host::DestroyWindow(window);
}

// The channel opened in SetUp is used throughout: an unreachable printer must not spoil the
// handle, and the first poll after the restart must succeed without reopening it.
TEST_F(IppPrinter, APrinterThatVanishesIsAnErrorAndComesBack) {
    ASSERT_EQ(Poll().result, 256);
    peer.StopPrinter();
    EXPECT_EQ(Poll().result, TW_ERR_UNREACHABLE);
    ASSERT_TRUE(peer.StartPrinter());
    EXPECT_EQ(Poll().result, 256);
}

TEST(OwnerHost, AJobOfThisComputerIsThisComputersAndAnotherOnesIsNot) {
    orbtest::ScopedEnvironment computer;
    computer.Set("ORB_COMPUTERNAME", "ORBTESTPC");
    char own[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even when the host name is cut
    // short.
    gethostname(own, sizeof own - 1);
    // A foreign name loses its domain, is put in capitals and is cut to 15 characters:
    // "a-very-long-workstation-name.example.org" becomes "A-VERY-LONG-WOR". An IPv6 address has no
    // name to shorten and is kept, and an empty name stays empty.
    const struct {
        std::string originating;
        std::string owner; // "@" for this computer; "@v4" for an address the rule resolves or brackets
    } cases[] = {
        {"localhost", "@"},
        {"127.0.0.1", "@"},
        {"::1", "@"},
        {"[::1]", "@"},
        {"::ffff:127.0.0.1", "@"},
        {own, "@"},
        {"orbtestpc.example.org", "@"},
        {"pc7.example.org", "PC7"},
        {"a-very-long-workstation-name.example.org", "A-VERY-LONG-WOR"},
        {"2001:db8::7", "2001:db8::7"},
        {"192.0.2.7", "@v4"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string owner = twapi::OwnerHostOf(c.originating);
        if (c.owner == "@")
            EXPECT_EQ(owner, "ORBTESTPC") << c.originating;
        else if (c.owner == "@v4")
            EXPECT_TRUE(owner == "192.0.2.7" || owner == "[192.0.2.7]") << owner;
        else
            EXPECT_EQ(owner, c.owner) << c.originating;
    }
}

} // namespace

namespace {

TEST_F(IppPrinter, AnIppsAddressIsReadOverTls) {
    twapitest::RouteDevice("IPPS1:", "ipps://" + peer.Uri().substr(std::string("ipp://").size()));
    const int h = Open(0, "IPPS1:", 0x10000006);
    ASSERT_GE(h, 1);
    int size = 0;
    // Asking for the size is enough here; 256 is the same block length that Poll gets over plain
    // IPP.
    EXPECT_EQ(GetStatus(h, nullptr, &size), TW_ERR_BUFFER) << lib.StateText("IPPS1:");
    EXPECT_EQ(size, 256);
    Close(h);
}

} // namespace
