// A timeline of printer states, written by people:
//
//     # the demo printer
//     loop                                   (or "once": the last step stays)
//     5    ready      status=1000 activity=1 owner=
//     2.5  printing   status=1002 activity=3 owner=@this
//
// Each step line is its duration in seconds, a one-word label and the settings it changes (those of
// `orbsim set`); a step keeps every setting it does not name from the steps before it. '#' starts a
// comment.
#pragma once

#include <string>
#include <vector>

namespace orbsim {

struct ScenarioStep {
    int durationMs = 0;
    std::string label;
    std::vector<std::string> assignments;
};

struct Scenario {
    bool loop = true;
    std::vector<ScenarioStep> steps;
};

// Parses a scenario text; false with "line N: what" in *error. Assignments are checked against a
// fresh printer, so a misspelt setting is found before the printer starts.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error);

} // namespace orbsim
