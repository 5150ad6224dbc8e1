// The fixture of the status model's tests: a private root, this computer's name, and status objects
// made from blocks the builder makes.
#pragma once

#include "monitor/status/CStatusInfo.h"
#include "monitor/status/tests/StatusBlockBuilder.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace statustest {

class StatusFixture : public ::testing::Test {
protected:
    void SetUp() override { setenv("ORB_COMPUTERNAME", kTestComputer, 1); }
    void TearDown() override { unsetenv("ORB_COMPUTERNAME"); }

    // A status object from the block of `fields`, its bytes changed as `bytes` says.
    std::unique_ptr<CStatusObject> Make(const BlockFields& fields, host::DWORD option = 0,
                                        host::DWORD channel = kStatusChannel,
                                        const std::vector<std::pair<int, host::BYTE>>& bytes = {}) const {
        std::vector<host::BYTE> block = MakeStatusBlock(fields);
        for (auto [at, value] : bytes)
            block[at] = value;
        return info.CreateStatusObject(channel, block.data(), static_cast<host::DWORD>(block.size()), option);
    }
    // A status object of `number` without a block.
    std::unique_ptr<CStatusObject> MakeNumber(host::DWORD number,
                                              host::DWORD channel = kStatusChannel) const {
        return info.CreateStatusObject(channel, nullptr, 0, number);
    }

    orbtest::TempRoot root;
    CStatusInfo info;
};

} // namespace statustest
