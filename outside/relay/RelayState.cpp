// The sharing agent's running and installed state, kept where the communication library reads it.
#include "outside/relay/RelayState.h"

#include "outside/twapi/TwSettings.h"

#include "host/kernel/Thread.h"
#include "host/kernel/Wait.h"
#include "host/registry/UniqueKey.h"

namespace relay {

namespace {

constexpr long kSharedWorkingType = 3;

bool WriteText(const char* name, const std::string& value) {
    host::UniqueKey key;
    const std::string path = std::string(twapi::kSettingsKey) + "\\" + kAgentSubkey;
    if (host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                              nullptr, key.put(), nullptr) != host::ERROR_SUCCESS)
        return false;
    return host::RegSetValueExA(key.get(), name, 0, host::REG_SZ,
                                reinterpret_cast<const host::BYTE*>(value.c_str()),
                                static_cast<host::DWORD>(value.size() + 1)) == host::ERROR_SUCCESS;
}

} // namespace

bool IsAgentRunning() {
    return twapi::ReadSetting(kAgentSubkey, "WorkingType", 0) == kSharedWorkingType &&
           twapi::ReadSetting(kAgentSubkey, "AgentData", 0) == 1;
}

void SetAgentRunning(bool running) {
    // WorkingType is written first both ways, so a reader that comes between the two writes of a
    // start or a stop sees the agent as not running.
    twapi::WriteSetting(kAgentSubkey, "WorkingType", running ? kSharedWorkingType : 0);
    twapi::WriteSetting(kAgentSubkey, "AgentData", running ? 1 : 0);
}

bool IsInstalled() {
    return twapi::ReadSetting(kAgentSubkey, "Installed", 0) == 1;
}

void SetInstalled(bool installed) {
    twapi::WriteSetting(kAgentSubkey, "Installed", installed ? 1 : 0);
}

ExportCall::ExportCall(const char* exportName, const char* driverName) {
    // The log is read and written back whole with one line added; a null driver name leaves
    // "StartRelay:" with nothing after the colon.
    const std::string calls = twapi::ReadTextSetting(kAgentSubkey, "Calls");
    WriteText("Calls", calls + exportName + ":" + (driverName != nullptr ? driverName : "") + "\n");
    twapi::WriteSetting(kAgentSubkey, "CallerThread", static_cast<long>(host::GetCurrentThreadId()));
    // InCall is set before the delay, so an observer can catch the call in progress and finds
    // CallerThread already written.
    twapi::WriteSetting(kAgentSubkey, "InCall", 1);
    if (const long delay = twapi::ReadSetting(kAgentSubkey, "DelayMs", 0); delay > 0)
        host::Sleep(static_cast<host::DWORD>(delay));
    // FailCall is read after the delay, so a value set while the call waits still counts.
    fail_ = twapi::ReadTextSetting(kAgentSubkey, "FailCall") == exportName;
}

ExportCall::~ExportCall() {
    // The exports hold this object as a local, so InCall is cleared on their failure returns too.
    twapi::WriteSetting(kAgentSubkey, "InCall", 0);
}

} // namespace relay
