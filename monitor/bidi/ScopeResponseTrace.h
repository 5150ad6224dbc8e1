// Writes what the test of a command answer finds into the trace log, through the caller's scope.
#pragma once

#include "monitor/bidi/CTraceScope.h"
#include "monitor/netcmd/CommandResponseTrace.h"

class ScopeResponseTrace : public CommandResponseTrace {
public:
    // The scope must outlive this object.
    explicit ScopeResponseTrace(const CTraceScope& scope) : scope_(scope) {}

    // Each text is one line of the trace.
    void Line(const char* text) override { TraceLine(scope_, "%s\n", text); }
    void Dump(const host::BYTE* data, int size) override {
        if (size > 0)
            TraceDump(scope_, data, static_cast<host::DWORD>(size));
    }

private:
    const CTraceScope& scope_;
};
