// emfgen: writes an enhanced metafile from a readable page description (see EmfCompiler.h).
#include "tools/emfgen/EmfCompiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kUsage = "usage: emfgen -o OUTPUT.emf DESCRIPTION\n";

// Returns the exit code as well, so main can report and leave in one statement.
int Fail(const std::string& what) {
    std::fprintf(stderr, "emfgen: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 4 || std::strcmp(argv[1], "-o") != 0) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in)
        return Fail(std::string(argv[3]) + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const emfgen::CompileResult result = emfgen::CompileDescription(text.str());
    // Empty bytes mean failure, since a compiled description holds at least its header and end
    // record. The output is opened only after this test, so a faulty description leaves an
    // existing file untouched.
    if (result.bytes.empty())
        return Fail(std::string(argv[3]) + ": " + result.error);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(result.bytes.data()),
              static_cast<std::streamsize>(result.bytes.size()));
    // Closing flushes the buffered bytes, so an error that shows up only then is still caught by
    // the test below.
    out.close();
    if (!out)
        return Fail(std::string(argv[2]) + ": cannot be written");
    return 0;
}
