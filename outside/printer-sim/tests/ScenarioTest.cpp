// Tests of scenarios: steps, labels and mode read, the line of a fault reported.
#include "outside/printer-sim/Scenario.h"

#include <gtest/gtest.h>

namespace {

// Checks the scenario parser on literal texts: one that must load, and a table of faulty ones
// whose exact message is compared. The good text mixes in a comment line, a blank line and a
// trailing comment, none of which may become a step or an assignment.
TEST(Scenario, ReadsStepsLabelsAndMode) {
    orbsim::Scenario s;
    std::string error;
    ASSERT_TRUE(orbsim::ParseScenario(
        "# demo\nonce\n\n5 ready status=1000 owner=   # idle\n0.25 busy status=1002\n", &s, &error))
        << error;
    EXPECT_FALSE(s.loop);
    ASSERT_EQ(s.steps.size(), 2u);
    // Seconds in the text become whole milliseconds: 5 gives 5000 and 0.25 gives 250.
    EXPECT_EQ(s.steps[0].durationMs, 5000);
    EXPECT_EQ(s.steps[0].label, "ready");
    // "owner=" stays as an assignment with an empty value, which clears the owner.
    EXPECT_EQ(s.steps[0].assignments, (std::vector<std::string>{"status=1000", "owner="}));
    EXPECT_EQ(s.steps[1].durationMs, 250);
}

TEST(Scenario, ReportsTheLineOfAFault) {
    // "5 status=1" fails like a bare "5", because a word with "=" is not taken as a label. A text
    // without steps has no line to name.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"loop\n5 ready statuss=1\n", "line 2: no such setting: statuss"},
        {"x ready\n", "line 1: expected a duration in seconds, \"loop\" or \"once\": x"},
        {"5\n", "line 1: a step needs a label after its duration"},
        {"5 status=1\n", "line 1: a step needs a label after its duration"},
        {"# nothing\n", "no steps"},
        {"-1 back\n", "line 1: expected a duration in seconds, \"loop\" or \"once\": -1"},
    };
    for (const Case& c : cases) {
        orbsim::Scenario s;
        std::string error;
        EXPECT_FALSE(orbsim::ParseScenario(c.text, &s, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
