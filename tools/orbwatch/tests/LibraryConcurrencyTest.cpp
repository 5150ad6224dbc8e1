// The communication library called from many threads at once, each on its own printer's channels, as
// the watcher's workers call it: every answer belongs to the printer it was asked of, commands and their
// answers stay on their channel, and channels opened and closed meanwhile disturb no other.
#include "tools/orbwatch/FleetLibrary.h"

#include "outside/printer-sim/testing/SimProcess.h"

#include "monitor/status/CStatusInfo.h"
#include "monitor/status/StatusTables.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPrinters = 16;
constexpr int kRounds = 150;

std::string Name(int i) {
    return "C" + std::to_string(i);
}

// What went wrong on one thread, as "round: what" texts.
struct Faults {
    std::vector<std::string> seen;
    void Add(int round, const std::string& what) {
        if (seen.size() < 5)
            seen.push_back(std::to_string(round) + ": " + what);
    }
};

// The printer's device ID through the size protocol; empty on failure.
std::string DeviceId(const TwApiFunctionTable& f, const std::string& printer) {
    int size = 0;
    if (f.pTWGetDeviceID(1, printer.c_str(), nullptr, &size) != kTwBufferTooSmall || size <= 0)
        return {};
    std::string id(static_cast<std::size_t>(size), '\0');
    if (f.pTWGetDeviceID(1, printer.c_str(), reinterpret_cast<host::BYTE*>(id.data()), &size) < 0)
        return {};
    return id;
}

// The toner level of the channel's status block; -1 on failure.
int TonerOf(const TwApiFunctionTable& f, int handle) {
    int size = 0;
    if (f.pTWGetStatus(handle, nullptr, &size) != kTwBufferTooSmall || size <= 0)
        return -1;
    std::vector<host::BYTE> block(static_cast<std::size_t>(size));
    if (f.pTWGetStatus(handle, block.data(), &size) <= 0)
        return -1;
    StatusRecord record{};
    if (!CStatusInfo().DecodeStatusBlock(&record, block.data(), static_cast<host::DWORD>(size),
                                         kChannelKindStatus))
        return -1;
    return record.tonerLevel;
}

// Sends command block FF id C3 01 and waits for its answer (which echoes the id at byte 1): whether it came.
bool CommandAnswered(const TwApiFunctionTable& f, int handle, host::BYTE id) {
    const host::BYTE command[4] = {0xFF, id, 0xC3, 0x01};
    if (f.pTWSend(handle, command, sizeof command) != sizeof command)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        host::BYTE answer[256];
        int size = sizeof answer;
        const int got = f.pTWReceive(handle, answer, &size, 0);
        if (got > 1)
            return answer[1] == id;
        if (got < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(LibraryConcurrency, ThreadsOnDifferentPrintersGetTheirOwnAnswers) {
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_LIBRARY_PATH", TWAPI_DIRECTORY);
    std::vector<std::unique_ptr<orbtest::SimProcess>> sims;
    for (int i = 0; i < kPrinters; ++i) {
        orbtest::RouteToSim(Name(i) + ":", Name(i), Name(i));
        sims.push_back(std::make_unique<orbtest::SimProcess>(
            Name(i),
            std::vector<std::string>{"--model", "M" + std::to_string(i), "toner=" + std::to_string(10 + i)}));
        ASSERT_TRUE(sims.back()->running()) << Name(i);
    }
    FleetLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("", &error)) << error;
    const TwApiFunctionTable& f = library.functions();

    std::vector<Faults> faults(kPrinters);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPrinters; ++i) {
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            const std::string printer = Name(i);
            const std::string model = "MDL:M" + std::to_string(i) + ";";
            const int status = f.pTWOpenChannel(1, printer.c_str(), kStatusChannel);
            int command = -1;
            for (int round = 0; round < kRounds; ++round) {
                // The command channel comes and goes while the other threads use theirs.
                if (round % 10 == 0) {
                    if (command > 0)
                        f.pTWCloseChannel(command);
                    command = f.pTWOpenChannel(1, printer.c_str(), kStatusChannel);
                }
                if (const std::string id = DeviceId(f, printer); id.find(model) == std::string::npos)
                    faults[i].Add(round, "device ID '" + id + "'");
                if (const int toner = TonerOf(f, status); toner != 10 + i)
                    faults[i].Add(round, "toner " + std::to_string(toner));
                if (!CommandAnswered(f, command, static_cast<host::BYTE>(round)))
                    faults[i].Add(round, "no answer to command " + std::to_string(round));
            }
            f.pTWCloseChannel(command);
            f.pTWCloseChannel(status);
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kPrinters; ++i)
        for (const std::string& fault : faults[i].seen)
            ADD_FAILURE() << Name(i) << " round " << fault;
}

} // namespace
