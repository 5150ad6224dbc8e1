// Parsing a scenario: the people-written timeline of printer states, its labels and its mode.
#include "outside/printer-sim/Scenario.h"

#include "outside/printer-sim/PrinterState.h"

#include <cstdlib>
#include <sstream>

namespace orbsim {

// Clears *scenario first and fills it as it reads, so after a false return it may hold the steps
// before the bad line.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error) {
    *scenario = Scenario();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Used only to test assignments; the settings reach the real printer when SimPrinter applies
    // the step.
    PrinterState check;
    while (std::getline(lines, line)) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        // Cuts at the first '#' anywhere in the line, so no value can contain one.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
            continue;
        // May stand on any line, and the last one wins.
        if (first == "loop" || first == "once") {
            scenario->loop = first == "loop";
            continue;
        }
        char* end = nullptr;
        const double seconds = std::strtod(first.c_str(), &end);
        if (end == first.c_str() || *end != '\0' || seconds < 0 || seconds > 86400) {
            *error = where + "expected a duration in seconds, \"loop\" or \"once\": " + first;
            return false;
        }
        ScenarioStep step;
        // Rounds to the nearest millisecond: 2.5 gives 2500. The limit of 86400 seconds keeps the
        // result at 86400000, which fits an int.
        step.durationMs = static_cast<int>(seconds * 1000 + 0.5);
        // A word with '=' here is an assignment whose step lacks a label.
        if (!(words >> step.label) || step.label.find('=') != std::string::npos) {
            *error = where + "a step needs a label after its duration";
            return false;
        }
        std::string assignment;
        // Words end at white space, so a value with spaces cannot be written in a scenario.
        while (words >> assignment) {
            if (std::string problem = check.Set(assignment); !problem.empty()) {
                *error = where + problem;
                return false;
            }
            step.assignments.push_back(assignment);
        }
        scenario->steps.push_back(std::move(step));
    }
    if (scenario->steps.empty()) {
        *error = "no steps";
        return false;
    }
    return true;
}

} // namespace orbsim
