// Decoding status blocks into records: header checks, byte order, field copies, the remapping of the
// pseudo-statuses and the rule for another computer's job.
#include "monitor/status/CStatusInfo.h"

#include "monitor/status/tests/StatusFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using host::BYTE;
using statustest::BlockFields;
using statustest::MakeStatusBlock;

// Feeds hand-altered status blocks through CStatusInfo and checks the record that comes out. Each
// test starts from a block that MakeStatusBlock builds, patches single bytes or builder fields,
// and decodes it with the shared Decode helper. Two parameterised suites cover the rule tables,
// one for header acceptance and one for the remapping by status and owner, while the plain tests
// pin byte order and field offsets. The fixture puts the test computer's name into the environment
// before each test, and that makes an owner equal to kThisComputer count as local.
constexpr const char* kThisComputer = statustest::kTestComputer;

class StatusDecoding : public statustest::StatusFixture {
protected:
    // Passes the vector's real size as the length, so a case that resizes the block also exercises
    // the size check. The channel kind is fixed here, and a test of another kind has to call
    // DecodeStatusBlock itself.
    bool Decode(const std::vector<BYTE>& block, StatusRecord& record) const {
        return info.DecodeStatusBlock(&record, block.data(), static_cast<host::DWORD>(block.size()),
                                      kChannelKindStatus);
    }
};

// One edit to an otherwise valid default block, with the expected return value. The std::function
// member lets lambdas of different types share one table.
struct HeaderCase {
    const char* name;
    std::function<void(std::vector<BYTE>&)> change;
    bool accepted;
};

class StatusHeader : public StatusDecoding, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(StatusHeader, AcceptsOnlyWellFormedBlocks) {
    std::vector<BYTE> block = MakeStatusBlock();
    GetParam().change(block);
    StatusRecord record;
    // Filled with a non-zero pattern so that a decoder which returns false without touching the
    // record fails the comparison with zero below.
    std::memset(&record, 0xAB, sizeof(record));
    EXPECT_EQ(Decode(block, record), GetParam().accepted);
    if (!GetParam().accepted) {
        const StatusRecord zero = {};
        EXPECT_EQ(std::memcmp(&record, &zero, sizeof(record)), 0) << "a rejected block leaves a zero record";
    }
}

// Each case alters one thing, so a wrong result points at one check. 250 bytes is one short of the
// 251 needed, while the surplus of a 300-byte block is ignored. The multi-byte zero fields are hit
// at different ends: byte 7 is the last of the word at 4 and byte 13 the second of the short at
// 12, so a check that reads only the first byte would be caught.
INSTANTIATE_TEST_SUITE_P(Cases, StatusHeader,
                         ::testing::Values(HeaderCase{"Valid", [](auto&) {}, true},
                                           HeaderCase{"Size250", [](auto& b) { b.resize(250); }, false},
                                           HeaderCase{"Size300", [](auto& b) { b.resize(300, 0x5A); }, true},
                                           HeaderCase{"Size0", [](auto& b) { b.clear(); }, false},
                                           HeaderCase{"HeaderNotFF", [](auto& b) { b[0] = 0xFE; }, false},
                                           HeaderCase{"BlockTypeNotC2", [](auto& b) { b[16] = 0xC3; }, false},
                                           HeaderCase{"LengthF6", [](auto& b) { b[3] = 0xF6; }, false},
                                           HeaderCase{"LengthFF", [](auto& b) { b[3] = 0xFF; }, true},
                                           HeaderCase{"Word4NotZero", [](auto& b) { b[7] = 1; }, false},
                                           HeaderCase{"Word8NotZero", [](auto& b) { b[8] = 1; }, false},
                                           HeaderCase{"Short12NotZero", [](auto& b) { b[13] = 1; }, false},
                                           HeaderCase{"Short14NotZero", [](auto& b) { b[14] = 1; }, false},
                                           HeaderCase{"Byte1Ignored", [](auto& b) { b[1] = 0x77; }, true},
                                           HeaderCase{"Byte250Ignored", [](auto& b) { b[250] = 0x77; },
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes 18 and 19 hold the status number low byte first: 0xE8 + 0x03 * 256 = 1000. Bytes 117 and
// 118 hold the warning word high byte first, so 0x00, 0x20 gives 0x0020.
TEST_F(StatusDecoding, StatusNumberIsLittleEndianAndWarningWordBigEndian) {
    std::vector<BYTE> block = MakeStatusBlock();
    block[18] = 0xE8;
    block[19] = 0x03;
    block[117] = 0x00;
    block[118] = 0x20;
    StatusRecord record;
    ASSERT_TRUE(Decode(block, record));
    EXPECT_EQ(record.statusCode, 1000);
    EXPECT_EQ(record.warningBits, 0x0020);

    // Both bytes are non-zero this time: read in the wrong order they would give 0xC003 instead of
    // 0x03C0.
    block[117] = 0x03;
    block[118] = 0xC0;
    ASSERT_TRUE(Decode(block, record));
    EXPECT_EQ(record.warningBits, 0x03C0);
}

// The builder stores 0x1234 as 0x12, 0x34, and validation leaves 0x34, 0x12 in the work block, the
// order in which a little-endian host reads the word back as 0x1234. The source is 300 bytes long
// and byte 250 is the last one copied.
TEST_F(StatusDecoding, ValidateCopiesFirst251BytesAndSwapsTheWarningWord) {
    std::vector<BYTE> block = MakeStatusBlock({.warningBits = 0x1234, .size = 300});
    block[250] = 0x99;
    StatusBlock work;
    ASSERT_TRUE(CStatusInfo::ValidateStatusBlock(&work, block.data(), 300));
    EXPECT_EQ(work.bytes[117], 0x34);
    EXPECT_EQ(work.bytes[118], 0x12);
    EXPECT_EQ(work.bytes[250], 0x99);
    EXPECT_EQ(work.bytes[0], 0xFF);
}

// Nearly every field gets its own value, so a field read from a neighbour's offset shows up. The
// extras are not contiguous: they come from bytes 125, 127 and 144.
TEST_F(StatusDecoding, CopiesTheRecordFields) {
    BlockFields fields;
    fields.owner = kThisComputer;
    fields.protocolError = 5;
    fields.tonerLevel = 120;
    std::vector<BYTE> block = MakeStatusBlock(fields);
    block[20] = 0x34; // auxCode1, low byte first
    block[21] = 0x12;
    block[22] = 0x02; // auxCode2
    block[23] = 0x01;
    block[119] = 11; // gauges
    block[120] = 12;
    block[121] = 13;
    block[125] = 21; // extras
    block[127] = 22;
    block[144] = 23;
    StatusRecord record;
    ASSERT_TRUE(Decode(block, record));
    EXPECT_EQ(record.validMark, 1);
    EXPECT_EQ(record.formatTag, 0x62);
    EXPECT_EQ(record.protocolError, 5);
    EXPECT_EQ(record.auxCode1, 0x1234);
    EXPECT_EQ(record.auxCode2, 0x0102);
    EXPECT_EQ(record.gauge0, 11);
    EXPECT_EQ(record.gauge1, 12);
    EXPECT_EQ(record.gauge2, 13);
    EXPECT_EQ(record.tonerLevel, 120);
    EXPECT_EQ(record.extra0, 21);
    EXPECT_EQ(record.extra1, 22);
    EXPECT_EQ(record.extra2, 23);
    // The tray values are not set in this test; they come from the builder's defaults, so changing
    // those defaults breaks these three lines. The level of -1 also needs a signed field.
    EXPECT_EQ(record.traySize[3], 4);
    EXPECT_EQ(record.trayLevel[0], 50);
    EXPECT_EQ(record.trayLevel[2], -1);
    EXPECT_EQ(std::string(record.ownerHost, std::strlen(kThisComputer)), kThisComputer);
    EXPECT_EQ(record.ownerHost[std::strlen(kThisComputer)], '\0');
    EXPECT_EQ(record.locality, kLocalityThisComputer);
}

// The owner field starts at byte 45, so "AB" fills 45 and 46, its NUL is at 47 and the stray 'Z'
// at 48. A plain copy of the whole field would carry the 'Z' into ownerHost[3].
TEST_F(StatusDecoding, OwnerCopyStopsAtNulAndPadsWithNuls) {
    std::vector<BYTE> block = MakeStatusBlock({.owner = "AB"});
    block[45 + 3] = 'Z'; // behind the NUL that ends "AB"
    StatusRecord record;
    ASSERT_TRUE(Decode(block, record));
    EXPECT_EQ(record.ownerHost[0], 'A');
    EXPECT_EQ(record.ownerHost[2], '\0');
    EXPECT_EQ(record.ownerHost[3], '\0');
}

// An activity of -2 travels as the byte 0xFE and would come out as 254 without sign extension.
// With jobMode 1 the block's own activity of 0 is overridden by 2. Both blocks set hold, which
// keeps the rule for another computer's job out of the result.
TEST_F(StatusDecoding, ActivityIsSignExtendedOrForcedByJobMode) {
    StatusRecord record;
    ASSERT_TRUE(Decode(MakeStatusBlock({.activity = -2, .hold = 1}), record));
    EXPECT_EQ(record.activity, -2);
    ASSERT_TRUE(Decode(MakeStatusBlock({.jobMode = 1, .activity = 0, .hold = 1}), record));
    EXPECT_EQ(record.activity, 2);
}

// Block fields and the record expected from them. For a case with accepted false, the status,
// locality and ownerBlanked values are placeholders that the test does not compare.
struct RemapCase {
    const char* name;
    BlockFields fields;
    bool accepted;
    host::WORD status;
    BYTE locality;
    bool ownerBlanked;
};

class StatusRemap : public StatusDecoding, public ::testing::WithParamInterface<RemapCase> {};

// Status 2004 owned by "OTHER" with activity 1 becomes 1000 with the owner blanked, while 2568
// with activity 2 becomes 1 and keeps its owner. That 1 stays 1, although a block that arrives
// with status 1 becomes 1012, so the remapping of pseudo-statuses must not be applied to the
// result of the owner rule. Status 16 is accepted only with jobMode 2, and then turns into 4.
TEST_P(StatusRemap, RemapsByStatusAndOwner) {
    const RemapCase& c = GetParam();
    StatusRecord record;
    ASSERT_EQ(Decode(MakeStatusBlock(c.fields), record), c.accepted);
    if (!c.accepted)
        return;
    EXPECT_EQ(record.statusCode, c.status);
    EXPECT_EQ(record.locality, c.locality);
    // Compares two truths, so the case fails both when an owner that should be blanked survives
    // and when one that should survive is blanked. Blanked means 64 spaces, not NULs.
    EXPECT_EQ(std::string(record.ownerHost, 64) == std::string(64, ' '), c.ownerBlanked);
}

// Busy printers report activity 2; "OTHER" is another computer, kThisComputer this one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusRemap,
    ::testing::Values(
        RemapCase{"Status1BecomesOtherJobReady", {.status = 1, .owner = kThisComputer}, true, 1012, 2, false},
        RemapCase{"Status1012StaysWithOtherLocality",
                  {.status = 1012, .owner = kThisComputer},
                  true,
                  1012,
                  2,
                  false},
        RemapCase{"Status2KeepsItsNumber", {.status = 2, .owner = kThisComputer}, true, 2, 2, false},
        RemapCase{"Status16WithMode2BecomesJobMode", {.status = 16, .jobMode = 2}, true, 4, 0, false},
        RemapCase{"Status16WithoutMode2IsRejected", {.status = 16, .jobMode = 0}, false, 0, 0, false},
        RemapCase{"Status16WithMode1IsRejected", {.status = 16, .jobMode = 1}, false, 0, 0, false},
        RemapCase{"OwnWarningUnchanged", {.status = 2004, .owner = kThisComputer}, true, 2004, 1, false},
        RemapCase{"RemoteWarningIdleBecomesReady",
                  {.status = 2004, .activity = 1, .owner = "OTHER"},
                  true,
                  1000,
                  2,
                  true},
        RemapCase{"RemoteWarningBusyBecomesOtherJob",
                  {.status = 2568, .activity = 2, .owner = "OTHER"},
                  true,
                  1,
                  2,
                  false},
        RemapCase{"RemoteErrorWithButtonsBecomes3", {.status = 3000, .owner = "OTHER"}, true, 3, 2, false},
        RemapCase{
            "RemoteErrorWithoutButtonsUnchanged", {.status = 4002, .owner = "OTHER"}, true, 4002, 2, false},
        RemapCase{"RemoteBusyBecomesOtherJob",
                  {.status = 1002, .activity = 2, .owner = "OTHER"},
                  true,
                  1,
                  2,
                  false},
        RemapCase{"RemoteReadyUnchanged", {.status = 1006, .owner = "OTHER"}, true, 1006, 2, false},
        RemapCase{"RemoteUnknownStatusUnchanged", {.status = 5000, .owner = "OTHER"}, true, 5000, 2, false},
        RemapCase{
            "RemoteConsumablesWarningUnchanged", {.status = 2571, .owner = "OTHER"}, true, 2571, 2, false},
        RemapCase{"HeldRemoteWarningIsNotClassified",
                  {.status = 2004, .activity = 1, .hold = 1, .owner = "OTHER"},
                  true,
                  2004,
                  0,
                  false},
        RemapCase{"HeldStatus1StillRemapped", {.status = 1, .hold = 1}, true, 1012, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The block is the same valid default that the header cases accept, so the channel kind alone
// causes the refusal.
TEST_F(StatusDecoding, OnlyStatusChannelBlocksAreDecoded) {
    const std::vector<BYTE> block = MakeStatusBlock();
    StatusRecord record;
    EXPECT_FALSE(info.DecodeStatusBlock(&record, block.data(), 251, kChannelKindInternal));
}

} // namespace
