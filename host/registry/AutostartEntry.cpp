// This file turns a Run value into the text and file name of a freedesktop autostart entry.
#include "host/registry/AutostartEntry.h"

#include "host/base/CodePage.h"
#include "host/kernel/CommandLine.h"
#include "host/kernel/Process.h"
#include "host/registry/KeyName.h"

#include <cstdio>

namespace host::registry {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool HasControlCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool IsUtf8(std::string_view text) {
    if (text.empty())
        return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                               nullptr, 0) > 0;
}

// A value of type string in a desktop entry: only the backslash needs escaping once control characters
// are refused.
std::string StringValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

bool ParseRunCommand(std::string_view commandLine, RunCommand& command) {
    std::size_t start = 0;
    while (start < commandLine.size() && IsBlank(commandLine[start]))
        ++start;
    const std::string_view text = commandLine.substr(start);
    if (text.empty())
        return false;
    std::size_t rest = 0;
    if (text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        command.program = FindProgramFile(std::string(text.substr(1, end - 1)));
        rest = close == std::string_view::npos ? text.size() : close + 1;
    } else {
        // CreateProcess's search for an unquoted path with blanks: the shortest existing one wins.
        for (std::size_t end = 0; end <= text.size(); ++end) {
            if (end < text.size() && !IsBlank(text[end]))
                continue;
            command.program = FindProgramFile(std::string(text.substr(0, end)));
            if (!command.program.empty()) {
                rest = end;
                break;
            }
        }
    }
    if (command.program.empty())
        return false;
    // The C runtime's rules apply to the arguments; a stand-in program name keeps them from being read
    // as one.
    std::vector<std::string> split = SplitCommandLine("x " + std::string(text.substr(rest)));
    command.arguments.assign(split.begin() + 1, split.end());
    return true;
}

std::string QuoteExecArgument(std::string_view utf8) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = utf8.empty() || utf8.find_first_of(kReserved) != std::string_view::npos;
    std::string out;
    if (quote)
        out += '"';
    for (char c : utf8) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    if (quote)
        out += '"';
    return out;
}

std::string AutostartEntryText(std::string_view valueName, const RunCommand& command,
                               const std::vector<std::string>& environment) {
    if (HasControlCharacter(valueName) || HasControlCharacter(command.program) || !IsUtf8(command.program))
        return {};
    std::vector<std::string> words;
    if (!environment.empty()) {
        words.emplace_back("env");
        words.insert(words.end(), environment.begin(), environment.end());
    }
    words.push_back(command.program);
    for (const std::string& argument : command.arguments) {
        if (HasControlCharacter(argument))
            return {};
        words.push_back(AcpToUtf8(argument));
    }
    std::string exec;
    for (const std::string& word : words) {
        if (HasControlCharacter(word) || !IsUtf8(word))
            return {};
        if (!exec.empty())
            exec += ' ';
        exec += QuoteExecArgument(word);
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           StringValue(AcpToUtf8(valueName)) +
           "\n"
           "Comment=Started at login for the Run value of the same name\n"
           "Exec=" +
           StringValue(exec) +
           "\n"
           "TryExec=" +
           StringValue(command.program) +
           "\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string AutostartFileName(std::string_view prefix, std::string_view valueName) {
    static constexpr std::size_t kLongest = 180; // escaped bytes kept; file names may have 255
    const std::string folded = FoldName(valueName);
    std::string escaped;
    for (unsigned char c : folded) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-';
        if (plain) {
            escaped += static_cast<char>(c);
            continue;
        }
        char hex[4];
        std::snprintf(hex, sizeof hex, "_%02X", c);
        escaped += hex;
    }
    if (escaped.size() > kLongest) {
        char hash[10];
        std::snprintf(hash, sizeof hash, "~%08X", StableHash(folded));
        escaped = escaped.substr(0, kLongest) + hash;
    }
    return std::string(prefix) + escaped + ".desktop";
}

std::uint32_t StableHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

} // namespace host::registry
