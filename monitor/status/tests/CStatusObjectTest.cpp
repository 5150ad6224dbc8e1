// Status objects on their own: record hand-out, updates from newer snapshots, copies, picture sets.
#include "monitor/status/CStatusObject.h"

#include "monitor/status/tests/StatusFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using host::BYTE;
using host::DWORD;

using StatusObject = statustest::StatusFixture;

// The top bit is dropped on the way out, so 0x83 becomes 0x03 and 0xFD becomes 0x7D, but 0x80,
// 0xFE and 0xFF pass through whole. Values without the top bit, such as 0x7F, are unchanged. The
// record must therefore be read through GetRecord to get these sizes.
TEST_F(StatusObject, GetRecordNormalisesTraySizes) {
    auto status = Make({.traySize = {0x83, 0x80, 0xFE, 0xFF}});
    StatusRecord out;
    ASSERT_TRUE(status->GetRecord(&out));
    EXPECT_EQ(out.traySize[0], 0x03);
    EXPECT_EQ(out.traySize[1], 0x80);
    EXPECT_EQ(out.traySize[2], 0xFE);
    EXPECT_EQ(out.traySize[3], 0xFF);
    auto flagged = Make({.traySize = {0x81, 0xFD, 0x00, 0x7F}});
    ASSERT_TRUE(flagged->GetRecord(&out));
    EXPECT_EQ(out.traySize[0], 0x01);
    EXPECT_EQ(out.traySize[1], 0x7D);
    EXPECT_EQ(out.traySize[2], 0x00);
    EXPECT_EQ(out.traySize[3], 0x7F);
}

TEST_F(StatusObject, WithoutRecordNothingIsCopied) {
    auto status = MakeNumber(kInternalStatusUnreachable, 0);
    StatusRecord out;
    // The fill pattern makes a stray write visible: validMark must still be 0x5A after the refused
    // call, so a caller's buffer is not even cleared.
    std::memset(&out, 0x5A, sizeof(out));
    EXPECT_FALSE(status->GetRecord(&out));
    EXPECT_FALSE(status->HasRecord());
    EXPECT_EQ(out.validMark, 0x5A);
    auto decoded = Make({});
    EXPECT_TRUE(decoded->HasRecord());
    // HasRecord with a pointer also hands out the record, as validMark changing from 0x5A to 1
    // shows.
    EXPECT_TRUE(decoded->HasRecord(&out));
    EXPECT_EQ(out.validMark, 1);
}

// The newer block differs in fields that must be taken over and in one that must not,
// protocolError. The bytes patched in at 119 and 144 come back as gauge0 and extra2, so those two
// offsets are covered as well.
TEST_F(StatusObject, UpdateFromCopiesOnlyTheLiveFields) {
    auto current = Make({.status = 2571, .activity = 1, .warningBits = 0x20, .protocolError = 1});
    auto newer = Make({.status = 2571,
                       .activity = 2,
                       .warningBits = 0x60,
                       .protocolError = 0,
                       .traySize = {9, 9, 9, 9},
                       .trayLevel = {10, 20, 30, 40},
                       .tonerLevel = 5},
                      0, kStatusChannel, {{20, 0x11}, {22, 0x22}, {119, 7}, {144, 8}});
    // Taken before the update because UpdateFrom overwrites the record in place.
    const StatusRecord before = current->record;
    ASSERT_EQ(current->UpdateFrom(newer.get()), 1);
    const StatusRecord& r = current->record;
    EXPECT_EQ(r.activity, 2);
    EXPECT_EQ(r.warningBits, 0x60);
    EXPECT_EQ(r.tonerLevel, 5);
    EXPECT_EQ(r.gauge0, 7);
    EXPECT_EQ(r.extra2, 8);
    EXPECT_EQ(r.traySize[2], 9);
    EXPECT_EQ(r.trayLevel[3], 40);
    EXPECT_EQ(r.statusCode, before.statusCode);
    EXPECT_EQ(r.protocolError, 1) << "the protocol error is kept";
    EXPECT_EQ(r.auxCode1, before.auxCode1);
    EXPECT_EQ(r.auxCode2, before.auxCode2);
}

// A newer snapshot with the hold flag set is turned down as a whole: 0 is returned and no byte of
// the record changes, although activity, bits and toner all differ. A null argument also returns
// 0.
TEST_F(StatusObject, UpdateFromAHeldRecordIsRefused) {
    auto current = Make({.status = 2571, .warningBits = 0x20});
    auto held = Make({.status = 2571, .activity = 2, .hold = 1, .warningBits = 0x60, .tonerLevel = 1});
    const StatusRecord before = current->record;
    EXPECT_EQ(current->UpdateFrom(held.get()), 0);
    EXPECT_EQ(std::memcmp(&current->record, &before, sizeof(before)), 0);
    EXPECT_EQ(current->UpdateFrom(nullptr), 0);
}

// Unlike a held record, a source without a record counts as a successful update. It takes the
// current record away, so a caller must not assume after a return of 1 that there is still one.
TEST_F(StatusObject, UpdateFromAnObjectWithoutRecordClearsTheRecord) {
    auto current = Make({});
    auto internal = MakeNumber(kInternalStatusUnreachable, 0);
    EXPECT_EQ(current->UpdateFrom(internal.get()), 1);
    EXPECT_EQ(current->hasRecord, 0);
    EXPECT_EQ(current->record.validMark, 0);
}

// The warning bits become the intersection of old and new: 0x60 & 0x120 = 0x20. Bit 0x40 goes
// because the newer block lacks it, and 0x100 is not added. Other live fields, here the toner
// level, are still taken over.
TEST_F(StatusObject, UpdateKeepingBitsKeepsOnlyBitsSetBefore) {
    auto current = Make({.status = 2571, .warningBits = 0x60});
    auto newer = Make({.status = 2571, .warningBits = 0x120, .tonerLevel = 3});
    ASSERT_EQ(current->UpdateKeepingBits(newer.get()), 1);
    EXPECT_EQ(current->record.warningBits, 0x20);
    EXPECT_EQ(current->record.tonerLevel, 3);
}

// The source is changed only after the copy is made, in record, details, nodes and row, so
// anything shared between the two objects would show up in the copy.
TEST_F(StatusObject, CopiesAreIndependentOfTheirSource) {
    auto source = Make({.status = 2571, .warningBits = 0x20});
    source->details[0].sortKey = 1;
    source->details[0].title = "Replace the toner";
    CStatusObject copy(*source);
    source->record.warningBits = 0;
    source->details[0].title = "changed";
    source->nodes.clear();
    source->row.statusNo = 1;
    EXPECT_EQ(copy.record.warningBits, 0x20);
    EXPECT_EQ(copy.details[0].title, "Replace the toner");
    EXPECT_EQ(copy.details[0].sortKey, 1u);
    EXPECT_EQ(copy.nodes.size(), 2u);
    EXPECT_EQ(copy.row.statusNo, 2571u);
    EXPECT_EQ(copy.hasRecord, 1);
}

struct PictureCase {
    DWORD status;
    host::WORD warningBits;
    DWORD picture;
    DWORD icon;
    // Statuses without an overlay expect one entry of 0, not an empty list, so overlayCount is 1
    // there too.
    std::vector<DWORD> overlays;
    DWORD overlayMask;
    DWORD iconFlags;
};

class PictureSets : public StatusObject, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureSets, FollowClassAndWarningBits) {
    const PictureCase& c = GetParam();
    auto status = Make({.status = static_cast<host::WORD>(c.status), .warningBits = c.warningBits});
    auto set = status->GetPictureSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->pictures, std::vector<DWORD>{c.picture});
    EXPECT_EQ(set->icons, std::vector<DWORD>{c.icon});
    EXPECT_EQ(set->currentIcon, c.icon);
    EXPECT_EQ(set->overlays, c.overlays);
    EXPECT_EQ(set->overlayCount, c.overlays.size());
    EXPECT_EQ(set->overlayMask, c.overlayMask);
    EXPECT_EQ(set->iconFlags, c.iconFlags);
    // The set is moved in, so ownership passes to the call and it must not be used afterwards.
    CStatusObject::ReleasePictureSet(std::move(set));
}

// The upper half of iconFlags follows the warning bits: 0x20 gives 0x10000, 0x100 gives 0x40000,
// and 0x3C0 gives 0xF0000. The lowest flag is set in all cases but the ready status. Overlays
// follow the mask, for example 0x40 to picture 5015.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSets,
                         ::testing::Values(PictureCase{1000, 0, 6001, 5000, {0}, 0, 0},
                                           PictureCase{4008, 0, 6000, 5006, {5015}, 0x40, 0x1},
                                           PictureCase{4009, 0, 6000, 5006, {5028}, 0x80000, 0x1},
                                           PictureCase{4002, 0, 6000, 5001, {5034}, 0x2000000, 0x1},
                                           PictureCase{2571, 0x20, 6002, 5003, {0}, 0, 0x10001},
                                           PictureCase{2571, 0x3C0, 6002, 5003, {0}, 0, 0xF0001},
                                           PictureCase{2004, 0x100, 6002, 5008, {0}, 0, 0x40001}));

// 0x41 has bits 0 and 6 set. Entries come in ascending bit order, and a bit without a picture
// still takes its place as 0, so the list keeps one entry per set bit.
TEST_F(StatusObject, OverlayBitWithoutPictureGivesPictureZero) {
    auto status = Make({.status = 4008});
    status->classEntry.overlayBits = 0x41; // bit 0 has no overlay of its own
    auto set = status->GetPictureSet();
    EXPECT_EQ(set->overlays, (std::vector<DWORD>{0, 5015}));
    EXPECT_EQ(set->overlayCount, 2u);
}

} // namespace
