// A fault in a resource script, with the place it was found.
#pragma once

#include <string>

namespace orbrc {

struct SourcePlace {
    std::string file;
    int line = 0;
};

// Thrown inside the compiler only; Compile() turns it into its result and message.
struct CompileError {
    SourcePlace place;
    std::string message;

    std::string Text() const { return place.file + ":" + std::to_string(place.line) + ": " + message; }
};

} // namespace orbrc
