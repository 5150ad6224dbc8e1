// The library binding against TWAPI.DLL talking to orbsim, and against libraries that cannot be used.
#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiBase.h"
#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/bidi/WaitForInstall.h"
#include "monitor/bidi/tests/InstallerWindow.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"

#include "outside/printer-sim/testing/SimProcess.h"
#include "outside/twapi/TwApi.h"

#include "host/base/Paths.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// The library's numbers this program acts on are declared again on this side of the binding; the
// library's own header is the contract.
static_assert(kTwBufferTooSmall == TW_ERR_BUFFER);
// A number that differs stops the build, before any test can run.
static_assert(kTwNotInitialized == TW_ERR_NOT_INITIALIZED);
static_assert(kTwStatusNotAvailable == TW_ERR_NO_STATUS);
static_assert(kTwOptionNotifyWindow == TW_OPTION_NOTIFY_WINDOW);

namespace {

constexpr host::DWORD kStatusChannel = 0x10000006;

// Sets up library path, profile and port route but starts no simulator; tests that need a printer
// start one named "B1" to match the route. The library object is shared by the whole process, so
// the clients and channels of a test must be gone when it ends for the next one to load afresh.
class TwApiBinding : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
        std::strcpy(profile.m_szDriverName, "ORB Driver");
        std::strcpy(profile.m_szPrinterName, "Sim Printer");
        SetPrinterProfile(&profile);
        orbtest::RouteToSim("SIM1:", "B1", "Sim Printer");
        // The step is kept between tests, and some of them change it, so each test starts from 5
        // ms.
        SetInstallWaitStep(5);
    }
    void TearDown() override { SetPrinterProfile(nullptr); }

    void SetLibraryPath(const std::string& path) {
        // The last part of the key is the driver name and must match the one in the profile, or
        // the binding would not find the path.
        CRegistryKey key(host::HKEY_LOCAL_MACHINE, "Software\\NORVA\\ORB3\\Driver\\ORB Driver", 1);
        key.WriteString("TWAPI32", path.c_str());
    }
    std::string Log() {
        std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
        std::stringstream text;
        // If there is no log yet, nothing is copied and the result is an empty string.
        text << in.rdbuf();
        return text.str();
    }

    orbtest::TempRoot root;
    CPrinterProfile profile;
};

TEST_F(TwApiBinding, TheFirstClientLoadsAndInitialisesAndTheLastReleases) {
    SetTraceMask(1);
    {
        CTwApiClient client;
        EXPECT_EQ(client.IsReady(), 1);
        EXPECT_EQ(CTwApiBase::Instance().m_dwClientCount, 1u);
        EXPECT_EQ(CTwApiBase::Instance().m_nInitResult, 0);
        // The second client only raises the count; module and initialisation are shared with the
        // first.
        CTwApiClient second;
        EXPECT_EQ(CTwApiBase::Instance().m_dwClientCount, 2u);
    }
    EXPECT_EQ(CTwApiBase::Instance().m_dwClientCount, 0u);
    EXPECT_EQ(CTwApiBase::Instance().m_hModule, nullptr);
    EXPECT_EQ(CTwApiBase::Instance().m_bReady, 0);
    // The result returns to -13, the value traced before TWInitialize ran, so a later client
    // starts as the first one did.
    EXPECT_EQ(CTwApiBase::Instance().m_nInitResult, -13);
    const std::string log = Log();
    for (const char* line :
         {"WaitForInstall", "Waitloop Counter : 0", "Cannot find ORB Installer", "CTwApiBase::Initialize",
          "TWAPILoad : ", "Before TWInitialize : -13", "TWInitialize : 0"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(TwApiBinding, AMissingConfiguredFileFallsBackToTheLibraryByName) {
    SetTraceMask(1);
    SetLibraryPath("C:\\NOWHERE\\TWAPI-X.DLL");
    CTwApiClient client;
    EXPECT_EQ(client.IsReady(), 1);
    // The client is ready through the fallback, so only the log can show that the configured path
    // was read first.
    EXPECT_NE(Log().find("TWAPIFile : C:\\NOWHERE\\TWAPI-X.DLL"), std::string::npos);
}

TEST_F(TwApiBinding, ALibraryLackingOneExportIsLoadedButNeverInitialised) {
    SetLibraryPath(TWAPI_PARTIAL);
    CTwApiClient client;
    EXPECT_EQ(client.IsReady(), 0);
    // Loaded and ready are separate states: the module is kept although one export is missing.
    EXPECT_NE(CTwApiBase::Instance().m_hModule, nullptr);
    EXPECT_EQ(CTwApiBase::Instance().m_nInitResult, -13) << "TWInitialize is never called";
    EXPECT_EQ(CTwApiBase::Instance().m_Functions.pTWInitialize, nullptr);
    int size = 0;
    // The call answers with the stored -13, as there is no initialised library to ask.
    EXPECT_EQ(client.GetDeviceID(1, "Sim Printer", nullptr, &size), -13);
    CTwApiChannel channel(1, "Sim Printer", kStatusChannel, 4);
    EXPECT_EQ(channel.m_pszName, nullptr) << "a channel of a library that is not ready keeps no name";
    EXPECT_EQ(channel.m_bSelected, 0);
}

TEST_F(TwApiBinding, AFailingInitializeBecomesEveryClientsResultAndIsTriedAgain) {
    CRegistryKey settings(host::HKEY_LOCAL_MACHINE, "Software\\NORVA\\TWAPI", 1);
    // The test library takes the result of TWInitialize from this value. The registry holds it
    // unsigned, and it turns back into -21 when read as an int.
    settings.WriteDword("InitializeResult", static_cast<host::DWORD>(-21));
    CTwApiClient first;
    EXPECT_EQ(first.IsReady(), 0);
    EXPECT_EQ(first.GetLastResult(), -21);
    settings.WriteDword("InitializeResult", 0);
    // The first client is still alive, so the module is not released in between; being not ready
    // is what makes the second client try again.
    CTwApiClient second;
    EXPECT_EQ(second.IsReady(), 1) << "the module stayed loaded and TWInitialize ran again";
}

TEST_F(TwApiBinding, TheInstallerWindowHoldsTheFirstClientUntilItCloses) {
    SetTraceMask(1);
    bidtest::InstallerWindow installer;
    // At 20 ms the wait lasts up to 3.6 seconds, well beyond the 150 ms pause, so it cannot give
    // up before the window closes.
    SetInstallWaitStep(20);
    // IsReady gives 0 or 1, so -1 means that the client's constructor has not returned.
    int ready = -1;
    std::thread user([&ready] {
        CTwApiClient client;
        ready = client.IsReady();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(ready, -1) << "still waiting for the installer";
    // The window has to close before the join; the other way round, the thread would wait until it
    // timed out and end up not ready.
    installer.Close();
    user.join();
    EXPECT_EQ(ready, 1);
    const std::string log = Log();
    // The search minds upper and lower case, so "Cannot find ORB Installer" does not satisfy it.
    EXPECT_NE(log.find("Find ORB Installer"), std::string::npos);
    EXPECT_NE(log.find("Cannot find ORB Installer"), std::string::npos);
}

TEST_F(TwApiBinding, AnInstallerThatStaysMakesTheWaitGiveUpAfter180Attempts) {
    SetTraceMask(1);
    bidtest::InstallerWindow installer;
    SetInstallWaitStep(1);
    CTwApiClient client;
    EXPECT_EQ(client.IsReady(), 0);
    EXPECT_EQ(CTwApiBase::Instance().m_hModule, nullptr) << "nothing is loaded while the installer runs";
    const std::string log = Log();
    // The counter starts at 0, so the 180th and last attempt is number 179.
    EXPECT_NE(log.find("Waitloop Counter : 179"), std::string::npos);
    EXPECT_EQ(log.find("Waitloop Counter : 180"), std::string::npos);
    EXPECT_NE(log.find("Timeout Waiting for installer"), std::string::npos);
}

TEST_F(TwApiBinding, SelectTakesAListedChannelWhoseBitsHoldTheMask) {
    orbtest::SimProcess sim("B1", {"--network"});
    ASSERT_TRUE(sim.running());
    CTwApiChannel channel(1, "Sim Printer", 0, 0);
    // A channel is taken when it is listed and its capabilities hold the mask. The status channel
    // has 0x8004: mask 4 fits, mask 0x10 does not. Channel 4 has 0x8000, so mask 4 fails there.
    // Mask 0 asks for nothing and fits both, but does not help an id that is not listed.
    struct Case {
        host::DWORD id;
        host::DWORD mask;
        int selected;
        host::DWORD capabilities;
    } cases[] = {
        {kStatusChannel, 4, 1, 0x8004},
        {kStatusChannel, 0, 1, 0x8004},
        {kStatusChannel, 0x8004, 1, 0x8004},
        {kStatusChannel, 0x10, 0, 0},
        {4, 0, 1, 0x8000},
        {4, 4, 0, 0},
        {0x12345678, 0, 0, 0},
    };
    // The cases share one channel object, so a failed one also shows that the selection before it
    // is dropped: id and capabilities go back to 0.
    for (const Case& c : cases) {
        EXPECT_EQ(channel.Select(c.id, c.mask), c.selected) << std::hex << c.id << " mask " << c.mask;
        EXPECT_EQ(channel.GetCapabilities(), c.capabilities) << std::hex << c.id;
        EXPECT_EQ(channel.GetChannelId(), c.selected ? c.id : 0u);
    }
    // The last case left nothing selected, so the channel is chosen again before it is opened.
    ASSERT_EQ(channel.Select(kStatusChannel, 4), 1);
    EXPECT_GE(channel.Open(), 1);
    EXPECT_TRUE(channel.IsOpen());
    // Here -1 means refused, while 0 stands for a channel that does not fit.
    EXPECT_EQ(channel.Select(4, 0), -1) << "an open channel is closed before it is selected again";
    int size = 0;
    // Without a buffer the call fails but still sets the size, to 256.
    EXPECT_EQ(channel.GetStatus(nullptr, &size), -4);
    EXPECT_EQ(size, 256);
    channel.Close();
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.GetHandle(), 0);
}

TEST_F(TwApiBinding, TheChannelListIsSharedAndFetchedAnewAfterTheLastClient) {
    orbtest::SimProcess sim("B1");
    {
        CTwApiChannel first(1, "Sim Printer", kStatusChannel, 4);
        EXPECT_EQ(first.m_nChannelCount, 1);
        // The printer now offers a second channel, but the list was fetched for the first client
        // and is not read again while a client lives.
        ASSERT_TRUE(sim.Set({"network=1"}));
        CTwApiChannel second(1, "Sim Printer", 4, 0);
        EXPECT_EQ(second.m_nChannelCount, 1) << "the library object's list serves every client";
        EXPECT_EQ(second.m_bSelected, 0);
    }
    // Both channels are gone by now and the library with them, so this one fetches a new list and
    // finds channel 4.
    CTwApiChannel later(1, "Sim Printer", 4, 0);
    EXPECT_EQ(later.m_nChannelCount, 2);
    EXPECT_EQ(later.m_bSelected, 1);
}

TEST_F(TwApiBinding, NoPrinterBehindThePortGivesNoListAndTheLibrarysCode) {
    CTwApiChannel channel(1, "Sim Printer", kStatusChannel, 4);
    // The library initialises without a printer; only fetching the list needs one.
    EXPECT_EQ(channel.IsReady(), 1);
    EXPECT_EQ(channel.m_bSelected, 0);
    EXPECT_EQ(channel.GetLastResult(), -3) << "the library's unreachable code";
    // With no list to search the answer is -1, not the 0 of a list that lacks the channel.
    EXPECT_EQ(channel.Select(kStatusChannel, 4), -1);
    // Nothing could be selected, so there is nothing to open.
    EXPECT_EQ(channel.Open(), 0);
}

} // namespace
