// ORBRELAY.DLL, a stand-in for the sharing agent's control library: installing registers the agent,
// starting it makes the communication library report it as monitoring shared printers, uninstalling
// stops and removes it. Every export answers 0 for success and -1 for failure.
#include "outside/relay/RelayState.h"

namespace {

constexpr int kFailed = -1;
constexpr int kStateStopped = 0;
constexpr int kStateRunning = 2;

} // namespace

extern "C" {

// InstallRelay: registers the agent for the driver. O - 0, or -1 when made to fail.
int InstallRelay(const char* driverName) {
    relay::ExportCall call("InstallRelay", driverName);
    if (call.ShouldFail())
        return kFailed;
    relay::SetInstalled(true);
    return 0;
}

// StartRelay: with start 1 runs the installed agent, with 0 stops it. O - 0, or -1 when the agent is not
// installed or the call is made to fail.
int StartRelay(const char* driverName, int start) {
    relay::ExportCall call("StartRelay", driverName);
    if (call.ShouldFail() || !relay::IsInstalled())
        return kFailed;
    relay::SetAgentRunning(start != 0);
    return 0;
}

// CheckRelay: *state 2 while the agent runs, 0 otherwise. O - 0, or -1 (state untouched) when there is
// no state to fill or the call is made to fail.
int CheckRelay(const char* driverName, int* state) {
    relay::ExportCall call("CheckRelay", driverName);
    if (call.ShouldFail() || state == nullptr)
        return kFailed;
    *state = relay::IsAgentRunning() ? kStateRunning : kStateStopped;
    return 0;
}

// UninstallRelay: stops the agent and removes it. O - 0, or -1 when made to fail.
int UninstallRelay(const char* driverName) {
    relay::ExportCall call("UninstallRelay", driverName);
    if (call.ShouldFail())
        return kFailed;
    relay::SetAgentRunning(false);
    relay::SetInstalled(false);
    return 0;
}

} // extern "C"
