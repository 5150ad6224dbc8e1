// TWAPI.DLL as its callers see it: loaded as a module and called through the addresses of its exports.
#include "outside/twapi/TwApi.h"

#include "outside/printer-sim/testing/SimProcess.h"
#include "outside/twapi/tests/ModuleLoader.h"

#include "host/registry/UniqueKey.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using host::BYTE;

// Adds typed access to the exports: F is a function type, and a name that is not exported yields a
// null pointer.
struct Library : twapitest::LoadedModule {
    template <typename F>
    F* Get(const char* name) {
        return reinterpret_cast<F*>(Proc(name));
    }
};

// Writes straight to the library's settings key. The library reads its settings at each use, so a
// change takes effect without loading it again.
void SetDword(const char* name, long value) {
    host::UniqueKey key;
    host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, "Software\\NORVA\\TWAPI", 0, nullptr, 0,
                          host::KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    const auto v = static_cast<host::DWORD>(value);
    host::RegSetValueExA(key.get(), name, 0, host::REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

class TwApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib.module, nullptr);
        // The tests reach the simulated printer S1 through either name, the port "SIM1:" or the
        // printer "Sim Printer".
        orbtest::RouteToSim("SIM1:", "S1", "Sim Printer");
        // Shorter than the default of 2000, so tests with a silent or absent printer finish
        // quickly.
        SetDword("TimeoutMs", 500);
        ASSERT_EQ(Initialize(), 0);
    }
    void TearDown() override { Release(); }

    // Member order matters here. The library must be loaded before the function pointers below are
    // looked up in it, and since destruction runs backwards, it is unloaded before this root goes.
    orbtest::TempRoot root;
    Library lib;
    // The member types come from the header and the template arguments are written out by hand, so
    // a signature changed in TwApi.h stops the test from compiling instead of calling with the
    // wrong arguments.
    decltype(&TWInitialize) Initialize = lib.Get<int WINAPI()>("TWInitialize");
    decltype(&TWRelease) Release = lib.Get<int WINAPI()>("TWRelease");
    decltype(&TWGetDeviceID) GetDeviceID =
        lib.Get<int WINAPI(int, const char*, BYTE*, int*)>("TWGetDeviceID");
    decltype(&TWGetAvailableChannel) GetChannels =
        lib.Get<int WINAPI(int, const char*, BYTE*, int*)>("TWGetAvailableChannel");
    decltype(&TWOpenChannel) Open = lib.Get<int WINAPI(int, const char*, host::DWORD)>("TWOpenChannel");
    decltype(&TWCloseChannel) Close = lib.Get<int WINAPI(int)>("TWCloseChannel");
    decltype(&TWSetOption) SetOption = lib.Get<int WINAPI(int, int, void*)>("TWSetOption");
    decltype(&TWReceiveCancel) Cancel = lib.Get<int WINAPI(int)>("TWReceiveCancel");
    decltype(&TWGetStatus) GetStatus = lib.Get<int WINAPI(int, BYTE*, int*)>("TWGetStatus");
    decltype(&TWReceive) Receive = lib.Get<int WINAPI(int, BYTE*, int*, int)>("TWReceive");
    decltype(&TWSend) Send = lib.Get<int WINAPI(int, const BYTE*, int)>("TWSend");
    decltype(&TWGetEnvInfo) GetEnv = lib.Get<int WINAPI(int, const char*, BYTE*, int*)>("TWGetEnvInfo");
    decltype(&TWSetEnvInfo) SetEnv = lib.Get<int WINAPI(int, const char*, BYTE*, int*)>("TWSetEnvInfo");

    // The size query, then the data call with a buffer of that size (+1 as the monitor allocates).
    std::vector<BYTE> Read(decltype(&TWGetDeviceID) f, int byName, const char* name, int* result) {
        int size = 0;
        *result = f(byName, name, nullptr, &size);
        // Anything but TW_ERR_BUFFER from the size query ends the read, and the caller finds that
        // code in *result with no data.
        if (*result != TW_ERR_BUFFER)
            return {};
        std::vector<BYTE> data(static_cast<std::size_t>(size) + 1);
        *result = f(byName, name, data.data(), &size);
        // The second call set *size to the real length, so this cuts off the extra byte.
        data.resize(static_cast<std::size_t>(size));
        return data;
    }
};

// TWGetOption has no pointer in the fixture, so this lookup is the only check it gets here.
TEST_F(TwApi, ExportsAllFourteenFunctionsByName) {
    for (const char* name :
         {"TWInitialize", "TWRelease", "TWGetDeviceID", "TWGetAvailableChannel", "TWOpenChannel",
          "TWCloseChannel", "TWSetOption", "TWGetOption", "TWReceiveCancel", "TWGetStatus", "TWReceive",
          "TWSend", "TWGetEnvInfo", "TWSetEnvInfo"})
        EXPECT_NE(lib.Proc(name), nullptr) << name;
}

TEST_F(TwApi, DeviceIdAndChannelsBySizeQueryByPrinterAndByPort) {
    orbtest::SimProcess sim("S1", {"--model", "ORB Page 7", "--network"});
    ASSERT_TRUE(sim.running());
    int result = 0;
    // Both ways of naming the device must give the same answers: by printer, which goes through
    // the spooler, and directly by port.
    for (auto [byName, name] : {std::pair{1, "Sim Printer"}, std::pair{0, "SIM1:"}}) {
        const auto id = Read(GetDeviceID, byName, name, &result);
        EXPECT_GE(result, 0) << name;
        EXPECT_NE(std::string(id.begin(), id.end()).find("MDL:ORB Page 7;"), std::string::npos);
        const auto list = Read(GetChannels, byName, name, &result);
        // The result counts channels while the list is in bytes: 2 channels of 8 bytes each make
        // 16.
        ASSERT_EQ(result, 2) << name;
        ASSERT_EQ(list.size(), 16u);
        host::DWORD pairs[4];
        std::memcpy(pairs, list.data(), 16);
        EXPECT_EQ(pairs[0], 0x10000006u);
        // 0x8004 is bit 15 and bit 2 together; the mask leaves other capability bits free to vary.
        EXPECT_EQ(pairs[1] & 0x8004u, 0x8004u);
        EXPECT_EQ(pairs[2], 4u);
    }
    // A buffer that exists but is too small takes the same path as a null one.
    int small = 3;
    BYTE buffer[3];
    EXPECT_EQ(GetDeviceID(0, "SIM1:", buffer, &small), TW_ERR_BUFFER);
    EXPECT_GT(small, 3) << "a short buffer learns the size needed";
}

TEST_F(TwApi, NamesWithoutADeviceGiveErrorsAndAMissingDeviceNoHang) {
    int result = 0;
    // The spooler knows no such printer, so the port comes back empty. "LPT9:" below gets one step
    // further and fails for want of a Device setting.
    Read(GetDeviceID, 1, "No Such Printer", &result);
    EXPECT_EQ(result, TW_ERR_NO_DEVICE);
    Read(GetDeviceID, 0, "LPT9:", &result);
    EXPECT_EQ(result, TW_ERR_NO_DEVICE);
    // The slash is what gets this name refused; dots alone are allowed.
    orbtest::RouteToSim("BAD:", "../x");
    Read(GetDeviceID, 0, "BAD:", &result);
    EXPECT_EQ(result, TW_ERR_NO_DEVICE) << "a device name never becomes a path";
    // Routed, but no printer runs: every call ends with an error (a hang is left to the test's timeout).
    Read(GetDeviceID, 0, "SIM1:", &result);
    EXPECT_EQ(result, TW_ERR_UNREACHABLE);
    // Opening fails while attaching, so no handle is handed out. Only the sign is checked, not the
    // particular code.
    EXPECT_LT(Open(0, "SIM1:", 0x10000006), 0);
}

TEST_F(TwApi, StatusBlocksAndTheTwoWaysOfHavingNone) {
    orbtest::SimProcess sim("S1");
    const int h = Open(1, "Sim Printer", 0x10000006);
    ASSERT_GE(h, 1);
    // The simulator was started without --network, so it refuses channel 4 when attaching.
    EXPECT_EQ(Open(1, "Sim Printer", 4), TW_ERR_NO_CHANNEL) << "a local printer has no network channel";
    ASSERT_TRUE(sim.Set({"status=4008", "toner=12"}));
    int size = 0;
    ASSERT_EQ(GetStatus(h, nullptr, &size), TW_ERR_BUFFER);
    ASSERT_EQ(size, 256);
    std::vector<BYTE> block(static_cast<std::size_t>(size));
    // Served from the block that the size query kept, without a second exchange.
    EXPECT_EQ(GetStatus(h, block.data(), &size), 256);
    // The code is stored low byte first: 4008 is 0x0FA8, so byte 18 holds 0xA8 and byte 19 holds
    // 0x0F.
    EXPECT_EQ(block[18] | (block[19] << 8), 4008);
    EXPECT_EQ(block[122], 12);
    ASSERT_TRUE(sim.Set({"reply=none"}));
    size = 0;
    // A null buffer asks the device each time, so the changed reply shows at once and no earlier
    // block gets in the way.
    EXPECT_EQ(GetStatus(h, nullptr, &size), 0);
    ASSERT_TRUE(sim.Set({"reply=unavailable"}));
    EXPECT_EQ(GetStatus(h, nullptr, &size), TW_ERR_NO_STATUS);
    ASSERT_TRUE(sim.Set({"reply=silent"}));
    // The call returns once the 500 milliseconds set in SetUp have run out.
    EXPECT_EQ(GetStatus(h, nullptr, &size), TW_ERR_UNREACHABLE) << "the library gives up on a silent printer";
    EXPECT_EQ(Close(h), 0);
    // The handle is looked up before anything else, so a closed one is reported without contacting
    // the printer.
    EXPECT_EQ(GetStatus(h, nullptr, &size), TW_ERR_HANDLE);
}

// The window needs no behaviour of its own; it only gives the posted notices a queue to arrive in.
host::LRESULT QuietProc(host::HWND hwnd, host::UINT msg, host::WPARAM w, host::LPARAM l) {
    return host::DefWindowProcA(hwnd, msg, w, l);
}

// Takes the window's next data notice; false when none came within a generous give-up time.
bool TakeNotice(host::HWND window, host::MSG* m) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The equal lower and upper bounds let only data notices through, and removing the message
    // makes the next call wait for a new one.
    while (!host::PeekMessageA(m, window, TW_DATA_NOTICE, TW_DATA_NOTICE, host::PM_REMOVE)) {
        // The limit matters only on failure; normally the loop ends at the first notice.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(TwApi, AnswersArriveWithANoticeToTheWindowAndAreReadOnceEach) {
    orbtest::SimProcess sim("S1");
    host::WNDCLASSA wc{};
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = "TwApiTestWindow";
    host::RegisterClassA(&wc);
    host::HWND window =
        host::CreateWindowExA(0, "TwApiTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const int h = Open(0, "SIM1:", 0x10000006);
    ASSERT_GE(h, 1);
    ASSERT_EQ(SetOption(h, TW_OPTION_NOTIFY_WINDOW, &window), 0);
    int size = 0;
    // With an empty queue even a null buffer gets 0, not TW_ERR_BUFFER, so callers can tell that
    // nothing is waiting.
    EXPECT_EQ(Receive(h, nullptr, &size, 0), 0) << "nothing to read yet";
    const BYTE command[] = {0xFF, 0x77, 0xC3, 0x03};
    EXPECT_EQ(Send(h, command, 4), 4);
    host::MSG m{};
    ASSERT_TRUE(TakeNotice(window, &m));
    // The handle in wParam lets one window serve several channels.
    EXPECT_EQ(m.wParam, static_cast<host::WPARAM>(h));
    size = 0;
    ASSERT_EQ(Receive(h, nullptr, &size, 0), TW_ERR_BUFFER);
    std::vector<BYTE> answer(static_cast<std::size_t>(size));
    EXPECT_EQ(Receive(h, answer.data(), &size, 0), size);
    EXPECT_EQ(answer[1], 0x77);
    EXPECT_EQ(answer[3], 0x03);
    EXPECT_EQ(Receive(h, nullptr, &size, 0), 0) << "read once";
    // A cancel drops what came and was not read.
    EXPECT_EQ(Send(h, command, 4), 4);
    // Without this wait the cancel could run before the answer arrived and would drop nothing. The
    // notice follows the queuing, so the next line is sure to find data.
    ASSERT_TRUE(TakeNotice(window, &m)) << "the second answer came";
    EXPECT_EQ(Receive(h, nullptr, &size, 0), TW_ERR_BUFFER) << "and waits to be read";
    EXPECT_EQ(Cancel(h), 0);
    EXPECT_EQ(Receive(h, nullptr, &size, 0), 0);
    // Closing waits for the reader thread, so no notice can be posted once the window is
    // destroyed.
    Close(h);
    host::DestroyWindow(window);
}

TEST_F(TwApi, EnvironmentRecordsAndStoredSettings) {
    int size = 0;
    EXPECT_EQ(GetEnv(1, "Agent", nullptr, &size), TW_ERR_BUFFER);
    ASSERT_EQ(size, 24);
    BYTE agent[24] = {};
    // This category answers 0 on success, not the 24 bytes it wrote.
    EXPECT_GE(GetEnv(1, "Agent", agent, &size), 0);
    // The name is the built-in default, used because no Module setting was stored.
    EXPECT_STREQ(reinterpret_cast<char*>(agent), "ORBAGENT");
    BYTE version[8] = {};
    size = 8;
    EXPECT_GE(GetEnv(100, "", version, &size), 0);
    host::DWORD word;
    std::memcpy(&word, version, 4);
    EXPECT_EQ(word >> 16, 3u);
    BYTE record[36] = {};
    std::strcpy(reinterpret_cast<char*>(record), "OverRouter");
    size = 36;
    // The name in the record decides; the argument would count only if the record's name were
    // empty.
    EXPECT_GT(GetEnv(101, "OverRouter", record, &size), 0);
    std::int32_t value = 1;
    std::memcpy(record + 32, &value, 4);
    EXPECT_GE(SetEnv(101, "OverRouter", record, &size), 0);
    // Clearing the value first proves that the 1 read back came from the registry and not from the
    // old record.
    std::memset(record + 32, 0, 4);
    EXPECT_GT(GetEnv(101, "OverRouter", record, &size), 0);
    std::memcpy(&value, record + 32, 4);
    EXPECT_EQ(value, 1) << "kept in the registry";
    std::strcpy(reinterpret_cast<char*>(record), "Unknown");
    // An unknown setting name and, below, an unknown category share one error code.
    EXPECT_EQ(GetEnv(101, "Unknown", record, &size), TW_ERR_NO_INFO);
    EXPECT_EQ(GetEnv(7, "", record, &size), TW_ERR_NO_INFO);
}

TEST_F(TwApi, ASettingMakesInitializeFailWithItsCode) {
    // SetUp has already initialised the library, and a forced result leaves that state as it is.
    // Without this release the TW_ERR_NOT_INITIALIZED check below would not hold.
    Release();
    SetDword("InitializeResult", -21);
    EXPECT_EQ(Initialize(), -21);
    int size = 0;
    EXPECT_EQ(GetDeviceID(0, "SIM1:", nullptr, &size), TW_ERR_NOT_INITIALIZED);
    // The setting is read at each call, so clearing it is enough for the same loaded module to
    // initialise.
    SetDword("InitializeResult", 0);
    EXPECT_EQ(Initialize(), 0);
}

} // namespace
