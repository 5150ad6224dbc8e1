// Status objects made from blocks and internal numbers: table rows, fallbacks, nodes, re-targeting.
#include "monitor/status/CStatusInfo.h"

#include "monitor/status/tests/StatusFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using host::BYTE;
using host::DWORD;
using statustest::MakeStatusBlock;

using StatusObjects = statustest::StatusFixture;

// Compares raw bytes, padding included, so a field added to StatusRow later counts without a
// change here. It holds as long as the object's row is a whole copy of the table row; building it
// field by field could leave padding that differs and fail the comparison.
bool SameRow(const StatusRow& a, const StatusRow& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Every row but the second of the chained pair, made from its number without a block.
class EveryRow : public StatusObjects, public ::testing::WithParamInterface<int> {};

// Takes the expected values from the table itself, so a new row is covered without editing this
// test, while a wrong value typed into the table is not noticed here. The tests with literal
// numbers further down guard against that.
TEST_P(EveryRow, ObjectCarriesRowClassAndNodes) {
    const int index = GetParam();
    const StatusRow& row = kStatusTable[index];
    // The number alone does not select a row, because the kind is derived from the channel. Rows
    // of the printer's kind need kStatusChannel, and the rest are reached through channel 0.
    const DWORD channel = row.kind == kChannelKindStatus ? kStatusChannel : 0;
    auto status = info.CreateStatusObject(channel, nullptr, 0, row.statusNo);
    ASSERT_NE(status, nullptr);
    // The search has to lead back to this very index, so a row whose number and kind are already
    // matched by an earlier row would fail here.
    EXPECT_EQ(info.SearchStatusInfo(row.kind, row.statusNo), index);

    // The object's row is not always a plain copy: creation adds two flag bits to warning rows.
    // The expectation is therefore built on a local copy, and the table stays as it is.
    StatusRow expected = row;
    if (row.notifyType == kNotifyWarning)
        expected.flags |= 0xA000000;
    EXPECT_TRUE(SameRow(status->row, expected));
    EXPECT_EQ(status->classEntry.classId, row.classId);
    EXPECT_EQ(std::memcmp(&status->classEntry, FindClassEntry(row.classId), sizeof(StatusClassEntry)), 0);
    EXPECT_EQ(status->hasRecord, 0);

    ASSERT_FALSE(status->nodes.empty());
    EXPECT_EQ(status->nodes.front().notifyType, row.notifyType);
    // A row's notify type may have no entry. The node then has to carry severity 0 and text 0,
    // which is why the pointer is tested before use.
    const NotifyTypeEntry* type = FindNotifyType(row.notifyType);
    EXPECT_EQ(status->nodes.front().severity, type ? type->severity : 0);
    EXPECT_EQ(status->nodes.front().textId, type ? type->textId : 0);
    // 2571 is the chained number: its object gets a node from both rows of the pair, while the
    // other rows checked here give exactly one.
    EXPECT_EQ(status->nodes.size(), row.statusNo == 2571 ? 2u : 1u);
}

// Builds the indexes for EveryRow from kStatusTableRows, so the suite grows with the table. The
// excluded index is a position, not a status number, and has to move if rows are inserted before
// it.
std::vector<int> RowsToCheck() {
    std::vector<int> rows;
    for (int i = 0; i < kStatusTableRows; ++i) {
        // Index 10 is the second row of the chained pair. Its contribution, the second node, is
        // checked in ConsumablesStatusHasTwoNodesWithTheirMasks.
        if (i != 10)
            rows.push_back(i);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryRow, ::testing::ValuesIn(RowsToCheck()));

// Pins literal values for three numbers, because EveryRow compares the objects with the same
// tables they are made from and would accept a changed table entry.
TEST_F(StatusObjects, ClassesAndNodesAsTheTablesSay) {
    auto jam = info.CreateStatusObject(kStatusChannel, nullptr, 0, 4008);
    ASSERT_NE(jam, nullptr);
    EXPECT_EQ(jam->classEntry.pictureId, 6000u);
    EXPECT_EQ(jam->classEntry.iconId, 5006u);
    EXPECT_EQ(jam->classEntry.overlayBits, 0x40u);
    EXPECT_EQ(jam->row.soundId, 7003u);
    EXPECT_EQ(jam->row.detailBits, 0x2u);

    auto error = info.CreateStatusObject(kStatusChannel, nullptr, 0, 3000);
    ASSERT_EQ(error->nodes.size(), 1u);
    // Text ids of nodes are signed, and -1 is a legal value distinct from 0: status 3000 carries
    // -1 and status 1000 carries 0.
    EXPECT_EQ(error->nodes[0].textId, -1);
    EXPECT_EQ(error->nodes[0].severity, 1u);

    auto ready = info.CreateStatusObject(kStatusChannel, nullptr, 0, 1000);
    ASSERT_EQ(ready->nodes.size(), 1u);
    EXPECT_EQ(ready->nodes[0].textId, 0);
    EXPECT_EQ(ready->nodes[0].notifyType, 1u);
    EXPECT_EQ(ready->nodes[0].severity, 0u);
}

// The order of the nodes matters as well as their content. GetEffectiveType walks them in this
// order, and the masks tie warning bit 0x20 to type 9 and bit 0x40 to type 7.
TEST_F(StatusObjects, ConsumablesStatusHasTwoNodesWithTheirMasks) {
    auto status = Make({.status = 2571});
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->nodes.size(), 2u);
    EXPECT_EQ(status->nodes[0].notifyType, 9u);
    EXPECT_EQ(status->nodes[0].warningMask, 0x20u);
    EXPECT_EQ(status->nodes[0].textId, 3004);
    EXPECT_EQ(status->nodes[1].notifyType, 7u);
    EXPECT_EQ(status->nodes[1].warningMask, 0x40u);
    EXPECT_EQ(status->nodes[1].severity, 2u);
    EXPECT_EQ(status->row.titleTextId, 3014u) << "the first row of the pair gives the texts";
}

// One row serves the numbers 6000 to 6999. The object must report the number that came in, so 6123
// replaces the row's own number in the copy while the title still comes from row 26. The searches
// at 6000, 6999 and 5999 fix both ends of the match.
TEST_F(StatusObjects, RangeRowReportsTheActualNumber) {
    auto status = Make({.status = 6123});
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(info.SearchStatusInfo(1, 6123), 26);
    EXPECT_EQ(status->row.statusNo, 6123u);
    EXPECT_EQ(status->row.titleTextId, 3031u);
    EXPECT_EQ(status->record.statusCode, 6123);
    EXPECT_EQ(info.SearchStatusInfo(1, 6000), 26);
    EXPECT_EQ(info.SearchStatusInfo(1, 6999), 26);
    EXPECT_EQ(info.SearchStatusInfo(1, 5999), -1);
}

// With a block, a number that has no row still gives an object: the row falls back to status 0,
// and the record keeps the 7000 that was received. Callers can therefore see row.statusNo and
// record.statusCode differ.
TEST_F(StatusObjects, UnknownPrinterStatusFallsToStatusZero) {
    auto status = Make({.status = 7000});
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->row.statusNo, 0u);
    EXPECT_EQ(status->row.titleTextId, 3036u);
    EXPECT_EQ(status->hasRecord, 1);
    EXPECT_EQ(status->record.statusCode, 7000);
    EXPECT_EQ(info.CreateStatusObject(kStatusChannel, nullptr, 0, 7000), nullptr)
        << "without a block an unknown number gives no object";
}

// Two separate reasons for refusal: 250 is one byte short of a full block, and status 16 is
// refused although the block has its full size.
TEST_F(StatusObjects, RejectedBlockGivesNoObject) {
    EXPECT_EQ(Make({.size = 250}), nullptr);
    EXPECT_EQ(Make({.status = 16}), nullptr);
}

// Kind 0 numbers are reached through channel 0 and kind 1 numbers through the status channel. The
// two sets do not mix: 20 is not found as kind 1, and 1000 gives no object on channel 0.
TEST_F(StatusObjects, InternalStatuses) {
    auto unreachable = info.CreateStatusObject(0, nullptr, 0, kInternalStatusUnreachable);
    ASSERT_NE(unreachable, nullptr);
    EXPECT_TRUE(SameRow(unreachable->row, kStatusTable[32]));
    auto zero = info.CreateStatusObject(0, nullptr, 0, 0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(SameRow(zero->row, kStatusTable[36]));
    EXPECT_EQ(info.SearchStatusInfo(0, 0), 36);
    EXPECT_EQ(info.SearchStatusInfo(1, 20), -1);
    EXPECT_EQ(info.CreateStatusObject(0, nullptr, 0, 1000), nullptr);
}

// The block says 3000, but on these channels it is not read. With option 0 the number stays 0,
// which is looked up in the internal kind and gives the communication error row. GetRecord then
// has nothing to hand out and returns false.
TEST_F(StatusObjects, BlocksOfOtherChannelsAreNotDecodedAndCarryNoRecord) {
    for (DWORD channel : {DWORD{0}, DWORD{0x10000007}}) {
        auto status = Make({.status = 3000}, 0, channel);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->hasRecord, 0);
        EXPECT_EQ(status->row.notifyType, kNotifyCommError) << "status 0 of the internal kind";
        StatusRecord out;
        EXPECT_FALSE(status->GetRecord(&out));
    }
}

// The option 3001 picks the row, yet the block is still decoded, so the record keeps its own 1000.
// Code that needs the number actually sent has to read the record, not the row.
TEST_F(StatusObjects, OptionOverridesTheDecodedNumber) {
    auto status = Make({.status = 1000}, 3001);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->row.statusNo, 3001u);
    EXPECT_EQ(status->record.statusCode, 1000);
}

// 0x10001 has 1 in its low 16 bits and so finds the first row of kind 1. Kind 2 has no row for
// 1000.
TEST_F(StatusObjects, KindComparesOnLow16Bits) {
    EXPECT_EQ(info.SearchStatusInfo(0x10001, 1000), 0);
    EXPECT_EQ(info.SearchStatusInfo(2, 1000), -1);
}

// Both bits of the mask must be set, hence the comparison with the whole mask and not with zero.
// The 0xA0000 of status 3000 looks similar but lies two hex digits lower; it comes from the table
// and shows that an error row gets nothing added.
TEST_F(StatusObjects, WarningRowsGetAutomaticCommandTwo) {
    auto status = info.CreateStatusObject(kStatusChannel, nullptr, 0, 2004);
    EXPECT_EQ(status->row.flags & 0xA000000u, 0xA000000u);
    auto error = info.CreateStatusObject(kStatusChannel, nullptr, 0, 3000);
    EXPECT_EQ(error->row.flags, 0xA0000u);
}

// Moving to 1000 rewrites more than the number: activity goes from 2 to 1, and the owner becomes
// 64 blanks. ClassifyJobHost treats a blank owner with activity 1 as this computer's, so the two
// changes belong together.
TEST_F(StatusObjects, ChangeToReadySetsIdleAndBlanksOwner) {
    auto status = Make({.status = 3000, .activity = 2});
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(info.ChangeStatusInfo(status.get(), 1000), 1);
    EXPECT_TRUE(SameRow(status->row, kStatusTable[0]));
    EXPECT_EQ(status->classEntry.classId, 1u);
    EXPECT_EQ(status->record.statusCode, 1000);
    EXPECT_EQ(status->record.activity, 1);
    // The length is given because the blanks fill all 64 bytes, so no NUL can be relied on inside
    // them.
    EXPECT_EQ(std::string(status->record.ownerHost, 64), std::string(64, ' '));
    ASSERT_EQ(status->nodes.size(), 1u);
    EXPECT_EQ(status->nodes[0].notifyType, 1u);
}

// The node list is replaced, not extended: one node for 1000 becomes the two of 2571. The owner
// and the activity stay as decoded.
TEST_F(StatusObjects, ChangeToConsumablesStatusTakesBothNodes) {
    auto status = Make({.status = 1000, .activity = 2});
    ASSERT_EQ(info.ChangeStatusInfo(status.get(), 2571), 1);
    EXPECT_EQ(status->nodes.size(), 2u);
    EXPECT_EQ(status->record.statusCode, 2571);
    EXPECT_EQ(status->record.activity, 2) << "only 1000 and 10 touch the activity";
    EXPECT_EQ(std::string(status->record.ownerHost), "ORBHOST");
}

// A failed change must have no partial effect, so the number has to be looked up before anything
// is written to the object.
TEST_F(StatusObjects, ChangeToANumberWithoutRowFailsAndLeavesTheObject) {
    auto status = Make({.status = 3000, .activity = 2});
    // A full copy is needed, since ChangeStatusInfo works on the object in place and there would
    // be nothing left to compare with.
    const CStatusObject before = *status;
    EXPECT_EQ(info.ChangeStatusInfo(status.get(), 5555), 0);
    EXPECT_EQ(info.ChangeStatusInfo(status.get(), 20), 0) << "internal numbers are not of the printer's kind";
    EXPECT_TRUE(SameRow(status->row, before.row));
    EXPECT_EQ(std::memcmp(&status->record, &before.record, sizeof(StatusRecord)), 0);
    EXPECT_EQ(status->nodes.size(), before.nodes.size());
}

// A change to the number already shown is a success, not a refusal. A range number behaves as at
// creation: row and record both take 6123.
TEST_F(StatusObjects, ChangeToTheSameNumberOrARangeNumber) {
    auto status = Make({.status = 3000});
    EXPECT_EQ(info.ChangeStatusInfo(status.get(), 3000), 1);
    EXPECT_EQ(info.ChangeStatusInfo(status.get(), 6123), 1);
    EXPECT_EQ(status->row.statusNo, 6123u);
    EXPECT_EQ(status->record.statusCode, 6123);
}

// The object's own kind decides where the new number is looked up, so an internal status accepts
// internal number 10. No record appears through the change.
TEST_F(StatusObjects, ChangeOfAnInternalStatusToStarting) {
    auto status = info.CreateStatusObject(0, nullptr, 0, kInternalStatusUnreachable);
    ASSERT_EQ(info.ChangeStatusInfo(status.get(), kInternalStatusStarting), 1);
    EXPECT_EQ(status->row.statusNo, 10u);
    EXPECT_EQ(status->hasRecord, 0);
}

// Collects what the model writes to the trace.
class RecordingTrace : public StatusTrace {
public:
    // Scopes write into the list owned by the trace, so entries of nested scopes end up in one
    // sequence, in the order they were written. The reference means that the trace has to outlive
    // its scopes.
    class RecordingScope : public Scope {
    public:
        explicit RecordingScope(std::vector<std::string>& lines) : lines_(lines) {}
        void Line(std::string_view text) override { lines_.emplace_back(text); }
        // Keeps the length and drops the bytes, so that expectations need not repeat a block's
        // content.
        void Dump(const void*, std::size_t length) override {
            lines_.push_back("dump " + std::to_string(length));
        }

    private:
        std::vector<std::string>& lines_;
    };
    // Returns a scope for each call, never null, which is how the model sees that tracing is on.
    // Closing a scope leaves no entry.
    std::unique_ptr<Scope> Open(const char* name) override {
        lines.push_back(std::string("open ") + name);
        return std::make_unique<RecordingScope>(lines);
    }
    std::vector<std::string> lines;
};

// The order of the entries is part of the check: channel, block, decoded number, then the search,
// whose scope opens after the number is known. No option line appears when the option is 0; the
// second half passes 20 and gets one.
TEST_F(StatusObjects, TracesChannelBlockNumberAndTableIndex) {
    auto trace = std::make_shared<RecordingTrace>();
    auto environment = std::make_shared<StatusEnvironment>();
    environment->trace = trace;
    CStatusInfo traced(environment);
    const std::vector<BYTE> block = MakeStatusBlock({.status = 6123});
    ASSERT_NE(traced.CreateStatusObject(kStatusChannel, block.data(), 251, 0), nullptr);
    const std::vector<std::string> expected = {"open CStatusInfo::CreateStatusObject",
                                               "Channel : 10000006\n",
                                               "Status  :\n",
                                               "dump 251",
                                               "StatusNo : 6123\n",
                                               "open CStatusInfo::SearchStatusInfo",
                                               "Table index : 26\n"};
    EXPECT_EQ(trace->lines, expected);

    // The list keeps growing across calls, so it is emptied to make the fixed positions 2 and 3
    // count from the second call's opening line.
    trace->lines.clear();
    ASSERT_NE(traced.CreateStatusObject(0, nullptr, 0, 20), nullptr);
    EXPECT_EQ(trace->lines[2], "Status  : No data\n");
    EXPECT_EQ(trace->lines[3], "Option  : 20\n");
}

} // namespace
