// A second start of the program in its own process hands its request to the registered status
// window: a status window start brings the window up, a Monitor-mode start lets it go on monitoring.
#include "WindowFixture.h"

#include "testing/ChildProcess.h"

#include "host/window/MessageApi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SecondStartCase {
    const char* name;
    int mode; // the second start's mode
    int typeAfter;
    bool keepsNoPopupStatus; // going on monitoring forgets the closed consumables warning
};

class SecondStart : public windowtest::WindowFixture,
                    public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(SecondStart, HandsItsRequestToTheWindow) {
    target.SetNotify(9, 1);
    Open(COrbDialog::kStartHidden);
    Feed({.status = 2571, .warningBits = 0x20});
    Close();
    ASSERT_EQ(Type(), 1);
    ASSERT_TRUE(dialog->m_pNoPopupStatus);
    orbtest::ChildProcess second(ENGINE_SECOND_START, {profile.m_szPrinterName, profile.m_szPortName,
                                                       std::to_string(GetParam().mode)});
    ASSERT_TRUE(second.started());
    // The window is served until the second copy has ended (bounded, in case it hangs).
    for (int round = 0; round < 600 && !second.Ended(); ++round) {
        host::MsgWaitForMultipleObjects(0, nullptr, host::FALSE, 50, host::QS_ALLINPUT);
        Pump();
    }
    ASSERT_TRUE(second.Ended());
    EXPECT_EQ(second.ReadLine(), "startup 0") << "the second copy handed over and ends";
    EXPECT_EQ(Type(), GetParam().typeAfter);
    EXPECT_EQ(dialog->m_pNoPopupStatus != nullptr, GetParam().keepsNoPopupStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SecondStart,
    ::testing::Values(SecondStartCase{"StatusWindowStart", CMonitor::kStatusWindowMode, 3, true},
                      SecondStartCase{"MonitorModeStart", CMonitor::kMonitorMode, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
