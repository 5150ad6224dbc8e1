// Control commands through TWAPI.DLL to orbsim, and the printer's answers read back from the channel.
#include "monitor/bidi/StatusControl.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/netcmd/IsTargetCommandResponce.h"
#include "monitor/startup/CPrinterProfile.h"

#include "outside/printer-sim/testing/SimProcess.h"
#include "outside/twapi/TwApi.h"

#include "host/base/Paths.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr host::DWORD kStatusChannel = 0x10000006;
// Commands on this channel travel inside SNMP messages; the simulator needs "--network" for it.
constexpr host::DWORD kNetworkChannel = 4;

// Points the binding at the test library and installs a profile. A test that needs a printer then
// starts a simulator, routes the port to it by the same name, opens a channel, sends a command and
// polls for the reply with Answer.
class StatusControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
        std::strcpy(profile.m_szDriverName, "ORB Driver");
        std::strcpy(profile.m_szPrinterName, "Sim Printer");
        SetPrinterProfile(&profile);
    }
    void TearDown() override { SetPrinterProfile(nullptr); }

    // The printer's answer, waited for a little while (it arrives on the library's reading thread).
    static int Answer(int handle, std::vector<host::BYTE>& data) {
        // Up to 200 reads 10 ms apart, about 2 seconds. A result of 0 means nothing has arrived
        // yet; 1 and errors end the wait at once, so a broken channel is not polled to the end.
        for (int i = 0; i < 200; ++i) {
            const int result = ReadCommandChannel(handle, data);
            if (result != 0)
                return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    orbtest::TempRoot root;
    CPrinterProfile profile;
};

TEST_F(StatusControlTest, LocalCommandIsAnsweredWithItsId) {
    orbtest::SimProcess sim("L1");
    ASSERT_TRUE(sim.running());
    orbtest::RouteToSim("SIM1:", "L1", "Sim Printer");
    CTwApiChannel channel(1, "Sim Printer", kStatusChannel, 0);
    ASSERT_GT(channel.Open(), 0);
    std::vector<host::BYTE> answer;
    EXPECT_EQ(ReadCommandChannel(channel.GetHandle(), answer), 0); // nothing sent, nothing to read
    EXPECT_EQ(StatusControl(channel.GetHandle(), 3, 0, 0x77), 1);
    ASSERT_EQ(Answer(channel.GetHandle(), answer), 1);
    ASSERT_GT(answer.size(), 16u);
    EXPECT_EQ(answer[1], 0x77);
    // The answer counts as a reply to a button because it carries the id 0x77. The same check
    // gives 0 for the command with id 0 below.
    EXPECT_EQ(IsTargetCommandResponce(answer.data(), static_cast<int>(answer.size()), kStatusChannel), 1);
    // An automatic command (id 0) is answered too, but is no answer to a button.
    EXPECT_EQ(StatusControl(channel.GetHandle(), 1, 0, 0), 1);
    ASSERT_EQ(Answer(channel.GetHandle(), answer), 1);
    EXPECT_EQ(IsTargetCommandResponce(answer.data(), static_cast<int>(answer.size()), kStatusChannel), 0);
    channel.Close();
}

TEST_F(StatusControlTest, ResetClearsTheProtocolError) {
    // The simulator starts with protocol error 7, so a later 0 can only come from the reset.
    orbtest::SimProcess sim("L2", {"protoerr=7"});
    ASSERT_TRUE(sim.running());
    orbtest::RouteToSim("SIM1:", "L2", "Sim Printer");
    CTwApiChannel channel(1, "Sim Printer", kStatusChannel, 0);
    ASSERT_GT(channel.Open(), 0);
    EXPECT_EQ(ResetPrinterEx(channel.GetHandle(), 0), 1);
    bool cleared = false;
    // The 1 from ResetPrinterEx does not prove that the printer has acted, so the simulator's own
    // state is polled. The line end in the searched text makes sure the value is exactly 0.
    for (int i = 0; i < 200 && !cleared; ++i) {
        cleared = sim.State().find("protoerr=0\n") != std::string::npos;
        if (!cleared)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(cleared) << sim.State();
    channel.Close();
}

TEST_F(StatusControlTest, NetworkCommandTravelsInsideAnSnmpRequest) {
    orbtest::SimProcess sim("N1", {"--network"});
    ASSERT_TRUE(sim.running());
    orbtest::RouteToSim("SIM1:", "N1", "Sim Printer");
    CTwApiChannel channel(1, "Sim Printer", kNetworkChannel, 0);
    ASSERT_GT(channel.Open(), 0);
    std::vector<host::BYTE> answer;
    // The third argument, 1, picks the network form of the command and has to go with the network
    // channel opened above.
    EXPECT_EQ(StatusControl(channel.GetHandle(), 2, 1, 0x77), 1);
    ASSERT_EQ(Answer(channel.GetHandle(), answer), 1);
    EXPECT_EQ(answer[0], 0x30); // an SNMP message
    EXPECT_EQ(IsTargetCommandResponce(answer.data(), static_cast<int>(answer.size()), kNetworkChannel), 1);
    // The network reset is command 1 with id 0: answered, but not with the button id.
    EXPECT_EQ(ResetPrinterEx(channel.GetHandle(), 1), 1);
    ASSERT_EQ(Answer(channel.GetHandle(), answer), 1);
    EXPECT_EQ(IsTargetCommandResponce(answer.data(), static_cast<int>(answer.size()), kNetworkChannel), 0);
    channel.Close();
}

TEST_F(StatusControlTest, CommandsAreTraced) {
    SetTraceMask(1);
    // Handle 0 belongs to no channel: the entries are written whether or not the command can be
    // sent.
    StatusControl(0, 3, 1, 0x77);
    SetTraceMask(0);
    std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log is read unconverted, so the line ends are CR LF here.
    EXPECT_NE(log.find(": StatusControl()\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(":   Command : 3\r\n"), std::string::npos) << log;
    // The id is traced in decimal: 0x77 is 119.
    EXPECT_NE(log.find(":   ID      : 119\r\n"), std::string::npos) << log;
    // The two extra blanks show that this scope was opened inside that of StatusControl.
    EXPECT_NE(log.find(":   StatusControlDirect()\r\n"), std::string::npos) << log;
}

TEST_F(StatusControlTest, ASendThatFailsAnswersTheLibrarysError) {
    CTwApiClient loaded; // the library is ready, but no channel has the handle
    ASSERT_TRUE(loaded.IsReady());
    constexpr int kUnknownHandle = 5;
    // The commands run while the array is being filled, before the loop compares anything. The
    // client above has to live until then, since the last client to go releases the library.
    const struct {
        const char* what;
        int result;
    } cases[] = {
        {"local command", StatusControl(kUnknownHandle, 3, 0, 0x77)},
        {"network command", StatusControl(kUnknownHandle, 3, 1, 0x77)},
        {"direct command", StatusControlDirect(kUnknownHandle, 0, 0)},
        {"local reset", ResetPrinterEx(kUnknownHandle, 0)},
        {"network reset", ResetPrinterEx(kUnknownHandle, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, TW_ERR_HANDLE) << c.what;
}

TEST_F(StatusControlTest, NoChannelOrNoLibraryReadsNothing) {
    // Filled beforehand, so that the check for empty shows the failed read clearing old data and
    // not just adding none.
    std::vector<host::BYTE> answer{1, 2, 3};
    // Handle 0 gives -1, unlike an open channel with nothing queued, which gives 0.
    EXPECT_EQ(ReadCommandChannel(0, answer), -1);
    EXPECT_TRUE(answer.empty());
    // Without a usable library the commands are dropped, still answering 1.
    setenv("ORB_LIBRARY_PATH", "/nonexistent", 1);
    // With the library loaded, the same kind of call on an unknown handle returns the library's
    // error. A result of 1 therefore does not tell a caller that the command was sent.
    EXPECT_EQ(StatusControl(5, 3, 0, 0x77), 1);
    EXPECT_EQ(StatusControlDirect(5, 3, 0x77), 1);
    EXPECT_EQ(ReadCommandChannel(5, answer), -1);
}

} // namespace
