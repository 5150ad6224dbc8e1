// Building the status model's view of the monitored printer from the process's printer profile.
#include "monitor/startup/StatusEnvironmentFromProfile.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/ResourceLibrary.h"
#include "monitor/startup/TargetEntries.h"

#include <string>

namespace {

// The status model's trace scopes as scopes of the trace log.
class TraceLogScope : public StatusTrace::Scope {
public:
    explicit TraceLogScope(const char* name) : scope_(name, 0) {}
    // The view need not end in a terminator, so its length is passed along with the pointer.
    void Line(std::string_view text) override {
        TraceLine(scope_, "%.*s", static_cast<int>(text.size()), text.data());
    }
    void Dump(const void* data, std::size_t length) override {
        TraceDump(scope_, data, static_cast<host::DWORD>(length));
    }

private:
    CTraceScope scope_;
};

class TraceLog : public StatusTrace {
public:
    // The caller has to accept a null scope, which is the answer while bit 0 of the trace mask is
    // clear.
    std::unique_ptr<Scope> Open(const char* name) override {
        if ((GetTraceMask() & 1u) == 0)
            return nullptr; // category 0 is off: no scope, nothing written
        return std::make_unique<TraceLogScope>(name);
    }
};

} // namespace

std::shared_ptr<StatusEnvironment> MakeStatusEnvironment(const CPrinterProfile& profile) {
    auto environment = std::make_shared<StatusEnvironment>();
    environment->resourceModule = profile.m_hResource;
    char section[host::MAX_PATH] = {};
    if (GetLanguageSection(profile.m_szProfilePath, section, sizeof section) == 0)
        environment->languageSection = section;
    environment->driverKeyPath = profile.m_szDriverKey;
    environment->printerName = profile.m_szPrinterName;
    environment->portName = profile.m_szPortName;
    environment->targetKeyPath = profile.m_szTargetKey;
    // The lambda captures nothing, so it does not depend on the profile's lifetime. FindTarget's
    // code is passed on, and keyPath changes only when that code is 0.
    environment->findTarget = [](const std::string& name, bool networkList, std::string& keyPath) {
        char path[host::MAX_PATH] = {};
        const int found = FindTarget(name.c_str(), networkList ? 1 : 0, path, sizeof path);
        if (found == 0)
            keyPath = path;
        return found;
    };
    environment->trace = std::make_shared<TraceLog>();
    return environment;
}
