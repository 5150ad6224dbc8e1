// Arbitrary blocks of any size fed to status-object creation: no crash, no read past the block (each
// block sits in an allocation of exactly its size, so the sanitizer tree catches any overread).
#include "monitor/status/CStatusInfo.h"

#include "monitor/status/tests/StatusBlockBuilder.h"
#include "testing/FuzzIterations.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace {

using host::BYTE;
using host::DWORD;

// Runs one block through creation and the queries that read the record.
void Exercise(const CStatusInfo& info, const std::vector<BYTE>& bytes, DWORD channel, DWORD option) {
    const std::size_t size = bytes.size();
    std::unique_ptr<BYTE[]> block(new BYTE[size == 0 ? 1 : size]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    auto status =
        info.CreateStatusObject(channel, size == 0 ? nullptr : block.get(), static_cast<DWORD>(size), option);
    if (!status)
        return;
    StatusRecord record;
    status->GetRecord(&record);
    std::string owner;
    status->GetOwnerText(owner);
    char text[64];
    status->FormatTitle(nullptr, text, sizeof(text));
    int count = 0;
    status->GetDetailEntries(nullptr, &count);
    status->GetPrintingState();
    status->GetAutoCommands();
    status->GetPictureSet();
    CStatusObject copy(*status);
    copy.UpdateFrom(status.get());
    info.ChangeStatusInfo(&copy, 1000);
    ASSERT_GE(info.SearchStatusInfo(status->row.kind, status->row.statusNo), -1);
    if (status->hasRecord) {
        ASSERT_EQ(status->record.validMark, 1);
    }
}

class StatusFuzz : public ::testing::Test {
protected:
    // A computer name the hosts file knows, so that dotted owners resolve without the network.
    void SetUp() override { setenv("ORB_COMPUTERNAME", "localhost", 1); }
    void TearDown() override { unsetenv("ORB_COMPUTERNAME"); }

    orbtest::TempRoot root;
    CStatusInfo info;
    std::mt19937 random{20261218};
};

TEST_F(StatusFuzz, RandomBlocksOfAnySize) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 600);
    for (int round = 0, rounds = orbtest::FuzzIterations(20000); round < rounds; ++round) {
        std::vector<BYTE> bytes(round < 300 ? static_cast<std::size_t>(round) : length(random));
        for (BYTE& b : bytes)
            b = static_cast<BYTE>(byte(random));
        Exercise(info, bytes, round % 3 == 0 ? 0 : kStatusChannel, 0);
    }
}

TEST_F(StatusFuzz, MutatedValidBlocks) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> flips(1, 12);
    std::uniform_int_distribution<std::size_t> position(0, StatusBlock::kSize - 1);
    std::uniform_int_distribution<int> sizes(240, 260);
    const int statuses[] = {1, 2, 3, 4, 16, 1000, 1002, 1006, 2004, 2571, 3000, 4008, 6123, 7000, 65535};
    const char* owners[] = {"", "localhost", "\\\\localhost", "OTHER", "127.0.0.1", "1.2.3.4", "   "};
    for (int round = 0, rounds = orbtest::FuzzIterations(20000); round < rounds; ++round) {
        statustest::BlockFields fields;
        fields.status = static_cast<host::WORD>(statuses[round % std::size(statuses)]);
        fields.jobMode = static_cast<BYTE>(round % 3);
        fields.activity = static_cast<signed char>(byte(random));
        fields.owner = owners[round % std::size(owners)];
        fields.warningBits = static_cast<host::WORD>(byte(random) << 8 | byte(random));
        std::vector<BYTE> bytes = statustest::MakeStatusBlock(fields);
        // Header bytes are left alone in most rounds, so that mutations reach the decoder.
        for (int n = flips(random); n > 0; --n) {
            const std::size_t at = position(random);
            if (at >= 17 || round % 4 == 0)
                bytes[at] = static_cast<BYTE>(byte(random));
        }
        if (round % 5 == 0)
            bytes.resize(static_cast<std::size_t>(sizes(random)), 0);
        Exercise(info, bytes, kStatusChannel, round % 7 == 0 ? static_cast<DWORD>(byte(random) * 30) : 0);
    }
}

} // namespace
