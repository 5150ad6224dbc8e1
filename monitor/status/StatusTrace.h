// What the status model writes to the diagnostic trace, so that the model does not depend on how
// the trace log is kept. The start-up wires these to the trace log's scopes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

class StatusTrace {
public:
    // One open trace scope: its lines are indented below the scope's name; closed by its destructor.
    class Scope {
    public:
        virtual ~Scope() = default;
        virtual void Line(std::string_view text) = 0;                // one entry, ending in "\n"
        virtual void Dump(const void* data, std::size_t length) = 0; // a hex dump of the bytes
    };

    virtual ~StatusTrace() = default;
    // Opens a scope named "Class::Operation"; null when tracing is off.
    virtual std::unique_ptr<Scope> Open(const char* name) = 0;
};
