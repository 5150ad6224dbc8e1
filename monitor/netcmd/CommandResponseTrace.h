// Where the test of a command answer tells what it found: the status window passes its trace scope.
#pragma once

#include "host/base/WinTypes.h"

class CommandResponseTrace {
public:
    virtual ~CommandResponseTrace() = default;
    // One line of text, as it stands in the trace.
    virtual void Line(const char* text) = 0;
    // A hex dump of `size` bytes.
    virtual void Dump(const host::BYTE* data, int size) = 0;
};
