// orbrc: compiles a resource script into a resource file.
#include "tools/orbrc/ScriptCompiler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr const char* kUsage =
    R"(usage: orbrc [-I dir]... [-D name[=value]]... [--depfile file] -o output script.rc

Compiles a resource script (string tables, dialogs, bitmaps, icons, RCDATA, WAVE and user-defined
types, accelerators, version information) into a resource file: a resource-only library as it
stands, or the section .orbrsrc of a program or library.

  -I dir          look for #include files and named files in dir too
  -D name=value   define a macro, as #define would
  --depfile file  write the files the script read, for the build
  -o output       the resource file to write
  --help          this text

Exit status: 0 when the resource file was written; 1 on any error, with "orbrc: file:line: what"
on standard error.
)";

// Returns the exit status, so that main can report and leave in one statement.
int Fail(const std::string& message) {
    std::cerr << "orbrc: " << message << "\n";
    return 1;
}

std::string EscapeForMake(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '$')
            escaped += c == '$' ? '$' : '\\';
        escaped += c;
    }
    return escaped;
}

// Writes under path + ".tmp" in the same directory, then renames that over path, so path itself is
// not touched when the stream reports an error.
bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    orbrc::CompileOptions options;
    std::string output;
    std::string depfile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and advances i so that the loop skips it. At the end of the line
        // it gives an empty string; for -o the check after the loop then rejects that.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string{}; };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "-I") {
            options.includeDirectories.push_back(value());
        } else if (arg.starts_with("-I") && arg.size() > 2) {
            options.includeDirectories.push_back(arg.substr(2));
        } else if (arg == "-D" || (arg.starts_with("-D") && arg.size() > 2)) {
            std::string definition = arg == "-D" ? value() : arg.substr(2);
            std::size_t equals = definition.find('=');
            // The first = splits, so "A=b=c" defines A as b=c and "A=" defines it as empty.
            // Without one, substr(0, npos) is the whole text and the value is 1. A repeated name
            // takes the last value given.
            options.defines[definition.substr(0, equals)] =
                equals == std::string::npos ? "1" : definition.substr(equals + 1);
        } else if (arg == "-o") {
            output = value();
        } else if (arg == "--depfile") {
            depfile = value();
        } else if (arg.starts_with("-")) {
            // Comes after the known options, so a script path that begins with a dash is refused
            // here too.
            return Fail("unknown option " + arg + " (see --help)");
        } else if (options.script.empty()) {
            options.script = arg;
        } else {
            return Fail("only one script can be compiled at a time");
        }
    }
    if (options.script.empty() || output.empty())
        return Fail("a script and -o output are needed (see --help)");

    orbrc::CompileResult result = orbrc::CompileScript(options);
    if (!result.ok)
        return Fail(result.error);
    if (!WriteFile(output, result.resourceFile.data(), result.resourceFile.size()))
        return Fail(output + ": cannot write: " + std::strerror(errno));
    if (!depfile.empty()) {
        // Written after the output file, as one rule such as "out.res: ids.h script.rc". The
        // dependencies come from a set, so they are sorted and without duplicates.
        std::string rule = EscapeForMake(output) + ":";
        for (const std::string& dependency : result.dependencies)
            rule += " " + EscapeForMake(dependency);
        rule += "\n";
        if (!WriteFile(depfile, rule.data(), rule.size()))
            return Fail(depfile + ": cannot write: " + std::strerror(errno));
    }
    return 0;
}
