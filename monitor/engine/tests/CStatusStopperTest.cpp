// The status stopper: which new statuses it lets through while it holds one, for each reason of holding.
#include "monitor/engine/CStatusStopper.h"

#include "monitor/status/StatusTables.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The few values of a status that the cases vary; Make turns them into the object the stopper is
// given.
struct Status {
    host::DWORD number;
    host::DWORD severity;       // kSeverityNone, kSeverityError, kSeverityWarning
    host::DWORD notifyType = 1; // the type that governs it
    host::WORD auxCode1 = 0;
    host::WORD auxCode2 = 0;
    host::WORD warningBits = 0;
    bool consumables = false; // a consumables warning, whose bits count
};

// Builds a status object with a record and a single notify node. The severity and the governing
// type go into that node, the number and the consumables flag into the row, and the codes and bits
// into the record.
CStatusObject Make(const Status& s) {
    CStatusObject object;
    object.hasRecord = 1;
    object.row.statusNo = s.number;
    object.record.auxCode1 = s.auxCode1;
    object.record.auxCode2 = s.auxCode2;
    object.record.warningBits = s.warningBits;
    if (s.consumables)
        object.row.flags |= kFlagConsumablesWarning;
    object.nodes = {NotifyNode{0, s.notifyType, s.severity, 0}};
    return object;
}

const Status kTonerLow{2100, kSeverityWarning, kNotifyWarning, 0, 0, 0x1, true};
const Status kPaperJam{5000, kSeverityError};
const Status kReady{1000, kSeverityNone};

// One call of AcceptStatus. `state` and `held` go to SetStopper first; `notify` and `dialogType`
// are passed along with the incoming status. In the rows, dialog type 1 is the hidden window, 2
// the compact and 3 the expanded one.
struct StopperCase {
    const char* name;
    int state;
    Status held;
    Status incoming;
    int notify;
    int dialogType;
    int accepted;
    int stateAfter;
};

// GoogleTest prints a parameter with this operator, so a failing case shows its name instead of
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const StopperCase& c) {
    return out << c.name;
}

// Takes the status by value, so the shared constants stay as they are; number, severity, type and
// the consumables mark are kept.
Status With(Status s, host::WORD aux1, host::WORD aux2, host::WORD bits) {
    s.auxCode1 = aux1;
    s.auxCode2 = aux2;
    s.warningBits = bits;
    return s;
}

// Rows for one state differ in as little as possible, so a failure points to one rule. For state
// 1, bits 0x1 against 0x3 end the hold for a consumables warning, while 0x1 against 0x2 on the
// paper jam do not, as its flag is not set. For states 2 and 3 the same jam passes with notify 1
// but is held back with notify 0.
const StopperCase kCases[] = {
    // After a command from the window: only a different report from the printer ends the hold.
    {"WindowCommandRefusesTheSameStatus", 1, kTonerLow, kTonerLow, 1, 3, 0, 1},
    {"WindowCommandTakesAChangedAuxCode2", 1, kTonerLow, With(kTonerLow, 0, 7, 0x1), 1, 3, 1, 0},
    {"WindowCommandTakesAChangedAuxCode1", 1, kTonerLow, With(kTonerLow, 3, 0, 0x1), 1, 3, 1, 0},
    {"WindowCommandTakesAnotherStatus", 1, kTonerLow, kReady, 0, 1, 1, 0},
    {"WindowCommandTakesNewWarningBits", 1, kTonerLow, With(kTonerLow, 0, 0, 0x3), 1, 2, 1, 0},
    {"WindowCommandTakesFewerWarningBits", 1, With(kTonerLow, 0, 0, 0x3), kTonerLow, 1, 2, 1, 0},
    {"WindowCommandIgnoresBitsOfOtherWarnings", 1, With(kPaperJam, 0, 0, 0x1), With(kPaperJam, 0, 0, 0x2), 1,
     2, 0, 1},
    // After an automatic command: the window's form and the new status's weight decide.
    {"AutoCommandEndsWhileHidden", 2, kPaperJam, kReady, 0, 1, 1, 0},
    {"AutoCommand1HoldsInTheExpandedWindow", 2, kPaperJam, kReady, 0, 3, 0, 2},
    {"AutoCommand2EndsInTheExpandedWindow", 3, kPaperJam, kReady, 0, 3, 1, 0},
    {"AutoCommand2HoldsInTheCompactWindowWithoutNotice", 3, kPaperJam, kPaperJam, 0, 2, 0, 3},
    {"AutoCommandTakesAnEqualError", 2, kPaperJam, With(kPaperJam, 1, 1, 0), 1, 2, 1, 0},
    {"AutoCommandRefusesALesserStatus", 2, kPaperJam, kReady, 1, 2, 0, 2},
    {"AutoCommandRefusesAWarningAgainstAnError", 3, kPaperJam, kTonerLow, 1, 2, 0, 3},
    {"AutoCommandTakesAnErrorAgainstAWarning", 3, kTonerLow, kPaperJam, 1, 2, 1, 0},
    {"AutoCommandRefusesAWarningOfALesserType", 2, kTonerLow, Status{2200, kSeverityWarning, kNotifyWarning7},
     1, 3, 0, 2},
    // Nothing held, or a reason the stopper does not know: everything passes and nothing changes.
    {"NothingHeldTakesAll", 0, kPaperJam, kReady, 0, 2, 1, 0},
    {"UnknownReasonTakesAll", 4, kPaperJam, kReady, 0, 2, 1, 4},
};

class StopperCases : public ::testing::TestWithParam<StopperCase> {};

TEST_P(StopperCases, AcceptOrRefuse) {
    const StopperCase& c = GetParam();
    CStatusStopper stopper;
    const CStatusObject held = Make(c.held);
    stopper.SetStopper(c.state, &held);
    const CStatusObject incoming = Make(c.incoming);
    EXPECT_EQ(stopper.AcceptStatus(&incoming, c.notify, c.dialogType), c.accepted);
    EXPECT_EQ(stopper.GetStopperState(), c.stateAfter);
    // The copy lives exactly as long as the state is not 0. That includes the unknown state 4,
    // which lets the status through and still keeps its copy.
    EXPECT_EQ(stopper.m_pHeldStatus != nullptr, c.stateAfter != 0);
}

// The case name becomes part of the test name, so it must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, StopperCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusStopper, HoldsItsOwnCopyAndAnswersThePreviousState) {
    CStatusStopper stopper;
    CStatusObject shown = Make(kTonerLow);
    EXPECT_EQ(stopper.SetStopper(1, &shown), 0);
    // The window's object changes later; the held copy does not.
    shown.record.auxCode2 = 9;
    // The held copy still has auxCode2 0 against the 9 of `shown`, so the status counts as
    // changed. Had the stopper kept the pointer, both sides would be equal and the answer 0.
    EXPECT_EQ(stopper.AcceptStatus(&shown, 1, 3), 1);
    EXPECT_EQ(stopper.GetStopperState(), 0);

    const CStatusObject jam = Make(kPaperJam);
    EXPECT_EQ(stopper.SetStopper(2, &jam), 0);
    EXPECT_EQ(stopper.SetStopper(3, &shown), 2); // a new hold replaces the old one
    // Stops the test here if there is no copy, because the next line dereferences it.
    ASSERT_NE(stopper.m_pHeldStatus, nullptr);
    EXPECT_EQ(stopper.m_pHeldStatus->row.statusNo, kTonerLow.number);
    EXPECT_EQ(stopper.CancelStopper(), 3);
    EXPECT_EQ(stopper.m_pHeldStatus, nullptr);
    EXPECT_EQ(stopper.CancelStopper(), 0);
}

TEST(StatusStopper, FailedCopyHoldsNothingSoTheNextStatusPasses) {
    CStatusStopper stopper;
    const CStatusObject jam = Make(kPaperJam);
    stopper.SetStopper(2, &jam);
    // The answer is still the previous state, 2, although the new hold fails. The old hold is not
    // restored either: the state becomes 0 and the jam is dropped.
    EXPECT_EQ(stopper.SetStopper(1, nullptr), 2);
    EXPECT_EQ(stopper.GetStopperState(), 0);
    EXPECT_EQ(stopper.m_pHeldStatus, nullptr);
    EXPECT_EQ(stopper.AcceptStatus(&jam, 0, 2), 1);
}

} // namespace
