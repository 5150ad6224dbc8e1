// Rebuilds orbmon's command-line text from the arguments a shell gave it.
#include "monitor/startup/ShellCommandLine.h"

#include "host/kernel/CommandLine.h"
#include "monitor/startup/CCommandLine.h"

#include <cctype>
#include <string_view>

namespace {

struct Switch {
    bool is = false;
    bool counted = false;
};

// "/P", "/p12", "/MON": a slash, an option's name and optionally its count, nothing else.
Switch AsSwitch(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '/')
        return {};
    std::size_t nameEnd = 1;
    while (nameEnd < argument.size() && !std::isdigit(static_cast<unsigned char>(argument[nameEnd])))
        ++nameEnd;
    for (std::size_t i = nameEnd; i < argument.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(argument[i])))
            return {};
    }
    if (!CCommandLine::IsOptionName(argument.substr(1, nameEnd - 1)))
        return {};
    return {true, nameEnd < argument.size()};
}

} // namespace

std::string RebuildOrbmonCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {};
    std::string text = host::JoinCommandLine({arguments[0]});
    Switch previous;           // the argument before this one
    std::size_t switchEnd = 0; // where the text of that switch ends
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const Switch current = AsSwitch(argument);
        if (current.is) {
            text += ' ' + argument;
            switchEnd = text.size();
            previous = current;
            continue;
        }
        if (argument.find('"') != std::string::npos) {
            if (!previous.is)
                continue; // see the declaration
            // Only a count lets a value hold a quote; a count typed with the switch stands.
            if (!previous.counted)
                text.insert(switchEnd, std::to_string(argument.size()));
        }
        text += " \"" + argument + '"';
        previous = {};
    }
    return text;
}
