// The diagnostic trace: scopes that write indented, time-stamped entries into "C:\ORB3.LOG".
#pragma once

#include "host/base/WinTypes.h"

// Switches categories on: bit c enables category c (0 user-interface thread, 1 status thread).
void SetTraceMask(host::DWORD mask);
host::DWORD GetTraceMask();

// One traced call. Active only when the mask enabled its category at construction; an inactive
// scope writes nothing and costs a test.
class CTraceScope {
public:
    static constexpr host::DWORD kCategories = 5;

    // Opens the scope: an empty line, "---" and the name (when given), then indents what follows.
    // A category of 5 or more is taken as 0.
    CTraceScope(const char* name, host::DWORD category);
    // Closes the scope with "---" at the indentation of its opening.
    ~CTraceScope();
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

    host::DWORD m_dwCategory;
    host::BOOL m_bActive;
};

// Writes one printf-formatted entry through the scope; answers the scope's active flag.
int TraceLine(const CTraceScope& scope, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes a hex dump of `length` bytes (offsets, hex columns and a text column).
void TraceDump(const CTraceScope& scope, const void* data, host::DWORD length);
