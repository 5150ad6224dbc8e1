// The sharing agent's state as its control library keeps it: in the agent subkey of the communication
// library's settings, where that library reads the agent record it reports ("WorkingType", "AgentData").
#pragma once

#include <string>

namespace relay {

inline constexpr const char* kAgentSubkey = "Agent";

// The agent runs (shared printers are monitored) when WorkingType is 3 and AgentData 1.
bool IsAgentRunning();
void SetAgentRunning(bool running);
bool IsInstalled();
void SetInstalled(bool installed);

// One export being called: appends its name and the driver name to "Calls" (lines "Name:driver"),
// keeps the calling thread in "CallerThread", holds "InCall" at 1 while it runs, and waits "DelayMs"
// first. Answers false when "FailCall" names this export: then the call changes nothing.
class ExportCall {
public:
    ExportCall(const char* exportName, const char* driverName);
    ~ExportCall();
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;
    bool ShouldFail() const { return fail_; }

private:
    bool fail_ = false;
};

} // namespace relay
