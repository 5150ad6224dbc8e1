// Classification and notification decisions, against a real target entry in a private registry.
#include "monitor/status/CStatusObject.h"

#include "monitor/status/tests/StatusFixture.h"
#include "monitor/status/tests/TargetEntryFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using host::DWORD;

// Replaces the fixture's info by one whose environment looks at the target entry, so that a case
// can change settings between two calls on the same status. The entry does not exist until a case
// calls Create, and several cases depend on that.
class Decisions : public statustest::StatusFixture {
protected:
    // The member `target` is already constructed when the body runs, which is what allows its use
    // here.
    Decisions() { info = CStatusInfo(target.MakeEnvironment()); }
    // Channel 0 selects the internal kind; MakeNumber without it is used below for numbers of the
    // printer's kind.
    std::unique_ptr<CStatusObject> Internal(DWORD number) const { return MakeNumber(number, 0); }

    statustest::TargetEntry target;
};

// Both outputs start at 7 to show that they are set to 0 even when the entry is not found and 1 is
// returned. Without an entry not even status 3000 notifies, although its type needs no setting
// once the entry exists.
TEST_F(Decisions, NotifySettingOfAMissingTargetEntry) {
    DWORD sound = 7;
    DWORD notify = 7;
    EXPECT_EQ(GetNotifySetting(Internal(20)->environment.get(), "Orb Printer", "", 4, &sound, &notify), 1);
    EXPECT_EQ(sound, 0u);
    EXPECT_EQ(notify, 0u);
    auto status = Make({.status = 3000});
    EXPECT_FALSE(status->ShouldNotify(&sound));
    EXPECT_EQ(sound, 0u);
    EXPECT_FALSE(status->PopupLimitPassed());
}

// Return 0 means that the entry was found, not that notification is on. The answer is in `notify`:
// 0 while nothing is stored for the type, the stored 2 for type 4, and 1 for type 12 without any
// stored value.
TEST_F(Decisions, NotifySettingReadsTheTargetEntry) {
    target.Create();
    target.SetSound(1);
    const StatusEnvironment* env = Make({})->environment.get();
    DWORD sound = 0;
    DWORD notify = 7;
    EXPECT_EQ(GetNotifySetting(env, "orb printer", "", 4, &sound, &notify), 0)
        << "names compare without case";
    EXPECT_EQ(sound, 1u);
    EXPECT_EQ(notify, 0u) << "no Notify subkey yet";
    target.SetNotify(4, 2);
    EXPECT_EQ(GetNotifySetting(env, "Orb Printer", "ORB1:", 4, &sound, &notify), 0);
    EXPECT_EQ(notify, 2u);
    EXPECT_EQ(GetNotifySetting(env, "Orb Printer", "", 12, &sound, &notify), 0);
    EXPECT_EQ(notify, 1u) << "errors are always notified";
    EXPECT_EQ(GetNotifySetting(env, "Other Printer", "", 4, &sound, &notify), 1);
}

// No printer name is given, so the port is matched against the Name value of the network entries.
// The setting for type 7 is stored under the three-digit value name 007, and a name without the
// leading zeros would not be this value.
TEST_F(Decisions, APrinterKnownOnlyByItsPortIsFoundInTheNetworkList) {
    const std::string entry = std::string(statustest::kNetworkTargets) + "\\P0000000000000003";
    statustest::WriteString(entry, "Name", "ORB1:");
    statustest::WriteDword(entry, "SoundNotifyEnable", 1);
    statustest::WriteDword(entry + "\\Notify", "007", 1);
    DWORD sound = 0;
    DWORD notify = 0;
    EXPECT_EQ(GetNotifySetting(Make({})->environment.get(), "", "ORB1:", 7, &sound, &notify), 0);
    EXPECT_EQ(sound, 1u);
    EXPECT_EQ(notify, 1u);
    EXPECT_EQ(GetNotifySetting(Make({})->environment.get(), "", "", 7, &sound, &notify), 1)
        << "without names the local list is searched, and there is none";
}

// Sound and type are handed back even when the answer is false, so a caller can use them without a
// notification. For the warning, the stored setting for type 4 turns the answer from false to
// true.
TEST_F(Decisions, ShouldNotifyFollowsTheSetting) {
    target.Create();
    target.SetSound(1);
    auto warning = Make({.status = 2004});
    DWORD sound = 0;
    DWORD traceType = 0;
    EXPECT_FALSE(warning->ShouldNotify(&sound, &traceType));
    EXPECT_EQ(sound, 1u);
    EXPECT_EQ(traceType, 4u);
    target.SetNotify(4, 1);
    EXPECT_TRUE(warning->ShouldNotify());
    EXPECT_TRUE(Make({.status = 3000})->ShouldNotify()) << "type 12 needs no setting";
    EXPECT_FALSE(Make({.status = 1000})->ShouldNotify());
}

// Setting 2 means once per day. The stored limit is a date with the bits already notified on it,
// and both are compared: on the same day only a bit missing from the stored ones can pass, on
// another day the stored bits do not count.
TEST_F(Decisions, OncePerDayNotifiesOnANewDayThenOnlyForNewConsumablesBits) {
    target.Create();
    target.SetNotify(9, 2);
    target.SetNotify(7, 2);
    auto low = Make({.status = 2571, .warningBits = 0x20});
    EXPECT_TRUE(low->ShouldNotify()) << "nothing notified yet";
    // IsNotifyLimited is true only while the limited notification is still due; after today's bit
    // is stored, it answers false for the same status and setting.
    EXPECT_TRUE(low->IsNotifyLimited());

    target.SetLimit(TodayAsLimitDate(), 0x20);
    EXPECT_FALSE(low->PopupLimitPassed()) << "today's bit is already notified";
    EXPECT_FALSE(low->ShouldNotify());
    EXPECT_FALSE(low->IsNotifyLimited());

    // Stored are today and 0x20, so 0x60 leaves 0x40 as new. That bit belongs to the type 7 node,
    // and so the setting of type 7 decides, not that of type 9.
    auto both = Make({.status = 2571, .warningBits = 0x60});
    EXPECT_TRUE(both->PopupLimitPassed()) << "bit 0x40 is new today and its type is limited";
    target.SetNotify(7, 1);
    EXPECT_FALSE(both->PopupLimitPassed()) << "the new bit's type is not limited";

    // The date is simply any day other than today. All the status's bits are among the stored
    // 0x60, which shows that the date alone lets it pass.
    target.SetLimit(19991231, 0x60);
    EXPECT_TRUE(low->PopupLimitPassed()) << "another day";
}

// Follows the walk over the two nodes. A node counts when its bit is set and its type is switched
// on; with setting 1 the walk goes on and a later node replaces an earlier one, so 0x60 gives type
// 7. A node with setting 2 that is due ends the walk at once, and one that is not due is skipped.
// If nothing is chosen, the first node whose bit is set is taken, and failing that the first node.
TEST_F(Decisions, EffectiveTypeOfTheConsumablesStatus) {
    target.Create();
    target.SetNotify(9, 1);
    target.SetNotify(7, 1);
    auto both = Make({.status = 2571, .warningBits = 0x60});
    EXPECT_EQ(both->GetEffectiveType(), 7u) << "the later node wins";
    EXPECT_EQ(both->GetSeverity(), 2u);

    target.SetNotify(9, 2);
    EXPECT_EQ(both->GetEffectiveType(), 9u) << "limited and due: that node at once";
    target.SetLimit(TodayAsLimitDate(), 0x60);
    EXPECT_EQ(both->GetEffectiveType(), 7u) << "limited but not due: passed over";

    EXPECT_EQ(Make({.status = 2571, .warningBits = 0})->GetEffectiveType(), 9u);
    target.SetNotify(9, 0);
    target.SetNotify(7, 0);
    EXPECT_EQ(Make({.status = 2571, .warningBits = 0x40})->GetEffectiveType(), 7u)
        << "nothing set: the first node whose bits are set";
    EXPECT_EQ(Make({.status = 2571, .warningBits = 0x100})->GetEffectiveType(), 9u)
        << "no node's bits: the first node";
    EXPECT_EQ(Make({.status = 3000})->GetEffectiveType(), 12u);
}

// For the same status, only newly set bits matter: from 0x20 to 0x60 the new bit is 0x40, so type
// 7's setting decides and type 9 being off does not hinder it. Equal or fewer bits give false.
TEST_F(Decisions, NotifyOnChange) {
    target.Create();
    target.SetNotify(9, 0);
    target.SetNotify(7, 1);
    auto before = Make({.status = 2571, .warningBits = 0x20});
    auto grown = Make({.status = 2571, .warningBits = 0x60});
    auto same = Make({.status = 2571, .warningBits = 0x20});
    EXPECT_TRUE(grown->ShouldNotifyOnChange(before.get())) << "new bit 0x40, type 7 on";
    EXPECT_FALSE(same->ShouldNotifyOnChange(before.get()));
    EXPECT_FALSE(before->ShouldNotifyOnChange(grown.get())) << "fewer bits";
    target.SetNotify(7, 2);
    // Today's date with both bits would block ShouldNotify, so the true answer below can come only
    // from leaving the limit out.
    target.SetLimit(TodayAsLimitDate(), 0x60);
    EXPECT_TRUE(grown->ShouldNotifyOnChange(before.get())) << "the daily limit is not consulted here";
    target.SetNotify(7, 0);
    EXPECT_FALSE(grown->ShouldNotifyOnChange(before.get()));

    auto error = Make({.status = 3000});
    EXPECT_TRUE(error->ShouldNotifyOnChange(nullptr));
    EXPECT_TRUE(error->ShouldNotifyOnChange(before.get())) << "another status";
    // A different status is not enough by itself; its own type must also be one that notifies, and
    // ready is not.
    EXPECT_FALSE(Make({.status = 1000})->ShouldNotifyOnChange(before.get()));
}

struct WarningCase {
    DWORD previousStatus; // 0: none
    host::WORD previousBits;
    DWORD status;
    host::WORD bits;
    int expected;
};

class CompareWarnings : public Decisions, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(CompareWarnings, ComparesConsumablesBitsOfTheSameStatus) {
    const WarningCase& c = GetParam();
    auto status = Make({.status = static_cast<host::WORD>(c.status), .warningBits = c.bits});
    // Stays null when the case gives status 0, which covers the comparison without a predecessor.
    std::unique_ptr<CStatusObject> previous;
    if (c.previousStatus)
        previous = Make({.status = static_cast<host::WORD>(c.previousStatus), .warningBits = c.previousBits});
    EXPECT_EQ(status->CompareWarnings(previous.get()), c.expected);
}

// 2 means that there is nothing comparable before, either no object or another status. Otherwise a
// gained bit wins over a lost one: from 0x40 to 0x20 gives 1, and -1 needs bits lost with none
// gained. For 2004 the bits are not compared, so 0x20 to 0x60 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareWarnings,
    ::testing::Values(WarningCase{0, 0, 2571, 0x20, 2}, WarningCase{2004, 0x20, 2571, 0x20, 2},
                      WarningCase{2571, 0x20, 2571, 0x20, 0}, WarningCase{2571, 0x20, 2571, 0x60, 1},
                      WarningCase{2571, 0x60, 2571, 0x20, -1}, WarningCase{2571, 0x40, 2571, 0x20, 1},
                      WarningCase{2571, 0x60, 2571, 0x00, -1}, WarningCase{2004, 0x20, 2004, 0x60, 0}));

struct PrintingStateCase {
    DWORD status;
    signed char activity;
    int expected;
};

class PrintingState : public Decisions, public ::testing::WithParamInterface<PrintingStateCase> {};

// For an error, activity 0 and 18 give 0, 1 gives 1, and other values, the negative one included,
// give 2. Some numbers override this: 1002 gives 2 even with activity 1, 1000 gives 1 even with
// activity 2, and 1006 gives 3 unless activity is 2.
TEST_P(PrintingState, FromActivityTypeAndStatus) {
    const PrintingStateCase& c = GetParam();
    auto status = Make({.status = static_cast<host::WORD>(c.status), .activity = c.activity, .hold = 1});
    EXPECT_EQ(status->GetPrintingState(), c.expected);
}

// The hold flag keeps the owner rule from re-numbering the statuses of the busy cases.
INSTANTIATE_TEST_SUITE_P(Cases, PrintingState,
                         ::testing::Values(PrintingStateCase{3000, 0, 0}, PrintingStateCase{3000, 18, 0},
                                           PrintingStateCase{3000, 1, 1}, PrintingStateCase{3000, 2, 2},
                                           PrintingStateCase{3000, -1, 2}, PrintingStateCase{1002, 1, 2},
                                           PrintingStateCase{1000, 2, 1}, PrintingStateCase{1006, 1, 3},
                                           PrintingStateCase{1006, 0, 3}, PrintingStateCase{1006, 2, 2}));

// The record is asked for first: 1002 gives 2 when made from a block, but 0 when made from its
// number alone.
TEST_F(Decisions, NoRecordMeansNotPrinting) {
    EXPECT_EQ(Internal(kInternalStatusUnreachable)->GetPrintingState(), 0);
    EXPECT_EQ(MakeNumber(1002)->GetPrintingState(), 0);
}

TEST_F(Decisions, AutomaticCommands) {
    // Starts at a value that no case expects, so the first check proves that the call writes it.
    // It is also set to 0 when there is no command.
    DWORD thread = 9;
    EXPECT_EQ(Make({.status = 6123})->GetAutoCommands(&thread), 1u);
    EXPECT_EQ(thread, 1u);
    EXPECT_EQ(Make({.status = 2004})->GetAutoCommands(&thread), 2u);
    EXPECT_EQ(thread, 2u);
    EXPECT_EQ(Make({.status = 3000})->GetAutoCommands(&thread), 0u);
    EXPECT_EQ(thread, 0u);
    auto remote = Make({.status = 6123, .owner = "OTHER"});
    // Makes sure that the 0 below comes from the owner being another computer; the same status
    // with this computer as owner gave 1 above.
    ASSERT_EQ(remote->record.locality, kLocalityOtherComputer);
    EXPECT_EQ(remote->GetAutoCommands(&thread), 0u);
    EXPECT_EQ(thread, 0u);
    EXPECT_EQ(MakeNumber(6123)->GetAutoCommands(&thread), 0u) << "no record, no commands";
}

// The order is error, warning, ready, and two errors are equal whatever their numbers. Among
// warnings, type 4 ranks above type 9. The pairs are checked in both directions, because a sort
// built on this comparison needs the signs to mirror.
TEST_F(Decisions, PriorityAndMonitorCategory) {
    auto error = Make({.status = 3000});
    auto otherError = Make({.status = 4002});
    auto warning4 = Make({.status = 2004});
    auto warning9 = Make({.status = 2571, .warningBits = 0});
    auto ready = Make({.status = 1000});
    EXPECT_EQ(ComparePriority(error.get(), warning4.get()), 1);
    EXPECT_EQ(ComparePriority(warning4.get(), error.get()), -1);
    EXPECT_EQ(ComparePriority(warning4.get(), ready.get()), 1);
    EXPECT_EQ(ComparePriority(ready.get(), warning9.get()), -1);
    EXPECT_EQ(ComparePriority(ready.get(), ready.get()), 0);
    EXPECT_EQ(ComparePriority(error.get(), otherError.get()), 0);
    EXPECT_EQ(ComparePriority(warning4.get(), warning9.get()), 1);
    EXPECT_EQ(ComparePriority(warning9.get(), warning4.get()), -1);
    EXPECT_EQ(ComparePriority(warning9.get(), warning9.get()), 0);

    // Category 3 is for internal statuses in which the printer's state is not known, and the
    // internal error shares category 2 with printer errors. Starting counts as 0, like ready.
    EXPECT_EQ(GetMonitorCategory(Internal(kInternalStatusUnreachable).get()), 3);
    EXPECT_EQ(GetMonitorCategory(Internal(kInternalStatusNotConfirmed).get()), 3);
    EXPECT_EQ(GetMonitorCategory(Internal(kInternalStatusError).get()), 2);
    EXPECT_EQ(GetMonitorCategory(error.get()), 2);
    EXPECT_EQ(GetMonitorCategory(warning4.get()), 1);
    EXPECT_EQ(GetMonitorCategory(ready.get()), 0);
    EXPECT_EQ(GetMonitorCategory(Internal(kInternalStatusStarting).get()), 0);
}

TEST_F(Decisions, ConsumablesBits) {
    // Only bits 0x20 and 0x40 are kept: 0x1E0 & 0x60 = 0x60. Without a record the result is 0.
    EXPECT_EQ(Make({.status = 2571, .warningBits = 0x1E0})->GetConsumablesLowBits(), 0x60u);
    EXPECT_TRUE(Make({.status = 2571})->IsConsumablesWarning());
    EXPECT_FALSE(Make({.status = 2004})->IsConsumablesWarning());
    EXPECT_EQ(Internal(kInternalStatusUnreachable)->GetConsumablesLowBits(), 0u);
}

} // namespace
