// Splitting command-line text by the Windows rules, joining arguments back, and GetCommandLineA.
#include "host/kernel/CommandLine.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace host {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The end of the program name that begins at `p`: quotes toggle quoting and are not part of it.
const char* ScanProgramName(const char* p, std::string* name) {
    // With "C:\My App\a.exe" in quotes the blank belongs to the name and the quotes are dropped. A
    // null `name` only finds the end.
    bool quoted = false;
    for (; *p != '\0' && (quoted || !IsBlank(*p)); ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (name != nullptr)
            *name += *p;
    }
    return p;
}

bool NeedsQuotes(const std::string& argument) {
    // An empty argument needs quotes too, as it would otherwise disappear between two blanks.
    return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string::npos;
}

std::vector<std::string> ProcessArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    // Each argument ends with a zero byte, so two in a row mean an empty argument, which is kept.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> arguments;
    const char* p = text.c_str();
    while (IsBlank(*p))
        ++p;
    if (*p == '\0')
        return arguments;
    std::string program;
    p = ScanProgramName(p, &program);
    arguments.push_back(program);
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            return arguments;
        std::string argument;
        bool quoted = false;
        while (*p != '\0' && (quoted || !IsBlank(*p))) {
            // Backslashes are counted first because their meaning depends on whether a quote
            // follows.
            size_t backslashes = 0;
            while (*p == '\\') {
                ++backslashes;
                ++p;
            }
            if (*p == '"') {
                // Three backslashes and a quote give one backslash and a literal quote; two and a
                // quote give one backslash and switch quoting.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else if (quoted && p[1] == '"') {
                    argument += '"';
                    // Steps over the first quote of the pair; the shared step below takes the
                    // second.
                    ++p;
                } else {
                    quoted = !quoted;
                }
                ++p;
                continue;
            }
            argument.append(backslashes, '\\');
            // The backslash loop has moved on, so the end or a separating blank may be here now
            // and must not be taken as a character.
            if (*p == '\0' || (!quoted && IsBlank(*p)))
                break;
            argument += *p++;
        }
        // Added even when empty, so a pair of quotes alone yields an empty argument.
        arguments.push_back(argument);
    }
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i > 0)
            text += ' ';
        if (!NeedsQuotes(argument)) {
            text += argument;
            continue;
        }
        if (i == 0) { // a program name has no escapes; it cannot hold a quote on Windows
            text += '"' + argument + '"';
            continue;
        }
        text += '"';
        size_t backslashes = 0;
        for (char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Before a quote, n backslashes become 2n + 1: one backslash and a quote are written
            // as three and the quote. Before other characters they stay as they are.
            text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            text += c;
        }
        // The closing quote comes next, so trailing backslashes are doubled; a single one would
        // turn it into a literal quote.
        text.append(backslashes * 2, '\\');
        text += '"';
    }
    return text;
}

std::string JoinArgumentsPlain(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {};
    std::string text = JoinCommandLine({arguments[0]});
    for (size_t i = 1; i < arguments.size(); ++i)
        text += ' ' + arguments[i];
    return text;
}

namespace {
std::atomic<CommandLineRebuild> programRebuild{nullptr};
} // namespace

void SetCommandLineRebuild(CommandLineRebuild rebuild) {
    programRebuild = rebuild;
}

LPSTR SkipProgramName(LPCSTR commandLine) {
    const char* p = commandLine;
    while (IsBlank(*p))
        ++p;
    p = ScanProgramName(p, nullptr);
    while (IsBlank(*p))
        ++p;
    return const_cast<LPSTR>(p);
}

std::string CommandLineFromEnvironment(const char* variable, DWORD processId,
                                       const std::vector<std::string>& arguments) {
    if (variable == nullptr)
        return {};
    char* end = nullptr;
    const unsigned long owner = std::strtoul(variable, &end, 10);
    // Requires at least one digit with the colon right behind it. For process 123, "123:prog x"
    // leaves "prog x".
    if (end == variable || *end != ':' || owner != processId)
        return {};
    std::string text = end + 1;
    // A program that replaced itself by exec keeps the process id; its arguments tell it apart.
    if (SplitCommandLine(text) != arguments)
        return {};
    return text;
}

LPSTR GetCommandLineA() {
    static std::string* text = [] {
        const std::vector<std::string> arguments = ProcessArguments();
        std::string exact = CommandLineFromEnvironment(std::getenv(kCommandLineVariable),
                                                       static_cast<DWORD>(getpid()), arguments);
        if (!exact.empty())
            return new std::string(exact); // lives with the process
        const CommandLineRebuild rebuild = programRebuild.load();
        return new std::string(rebuild != nullptr ? rebuild(arguments) : JoinCommandLine(arguments));
    }();
    return text->data();
}

} // namespace host
