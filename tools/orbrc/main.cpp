// orbrc: compiles a resource script into a resource file.
#include "tools/orbrc/ScriptCompiler.h"

#include "tools/common/OptionTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Turns the command line into compile options, compiles the script and writes the result, then a
// make rule naming the files read if a depfile was asked for. Both outputs go through WriteFile,
// and the depfile comes last, so a failed compile or a failed resource write leaves without
// touching it. Wrong usage ends in table.Misuse, later failures in table.Fail.
std::string EscapeForMake(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '$')
            escaped += c == '$' ? '$' : '\\';
        escaped += c;
    }
    return escaped;
}

// Writes to a neighbouring ".tmp" name and renames that over path, so a failed write leaves an
// earlier file at path as it was.
bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::string temporary = path + ".tmp";
    {
        // The enclosing block ends the stream's life before the rename, which closes the file and
        // flushes what it still buffers.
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
    std::vector<std::string> definitions;
    orbtool::OptionTable table(
        "orbrc", "[-I DIR]... [-D NAME[=VALUE]]... [--depfile FILE] -o OUTPUT SCRIPT.rc",
        "Compiles a resource script (string tables, dialogs, bitmaps, icons, RCDATA, WAVE and user-defined\n"
        "types, accelerators, version information) into a resource file: a resource-only library as it\n"
        "stands, or the section .orbrsrc of a program or library.");
    table.List("-I", "DIR", "look for #include files and named files in DIR too", &options.includeDirectories)
        .List("-D", "NAME=VALUE", "define a macro, as #define would (VALUE 1 when not given)", &definitions)
        .Value("--depfile", "FILE", "write the files the script read, for the build", &depfile)
        .Value("-o", "OUTPUT", "the resource file to write", &output)
        .Epilogue(
            "Exit status: 0 when the resource file was written; 1 when the script has an error (written\n"
            "as \"orbrc: file:line: what\") or a file cannot be written; 2 for a wrong command line.");
    std::vector<std::string> operands;
    // A set result means that the run ends here with that status, as for --help or an unknown
    // option.
    if (auto exit = table.Parse(argc, argv, operands))
        return *exit;
    if (operands.size() > 1)
        return table.Misuse("only one script can be compiled at a time");
    if (operands.empty() || output.empty())
        return table.Misuse("a script and -o OUTPUT are needed");
    options.script = operands[0];
    for (const std::string& definition : definitions) {
        // Only the first equals sign splits: "A=B=C" defines A as "B=C", "A=" defines it as empty,
        // and a bare "A" gives 1.
        const std::size_t equals = definition.find('=');
        options.defines[definition.substr(0, equals)] =
            equals == std::string::npos ? "1" : definition.substr(equals + 1);
    }

    orbrc::CompileResult result = orbrc::CompileScript(options);
    if (!result.ok)
        return table.Fail(result.error);
    if (!WriteFile(output, result.resourceFile.data(), result.resourceFile.size()))
        return table.Fail(output + ": cannot write: " + std::strerror(errno));
    if (!depfile.empty()) {
        // The rule has the form "out.res: ids.h script.rc", with each path escaped on its own so
        // that the separating spaces stay plain.
        std::string rule = EscapeForMake(output) + ":";
        for (const std::string& dependency : result.dependencies)
            rule += " " + EscapeForMake(dependency);
        rule += "\n";
        if (!WriteFile(depfile, rule.data(), rule.size()))
            return table.Fail(depfile + ": cannot write: " + std::strerror(errno));
    }
    return orbtool::kExitSuccess;
}
