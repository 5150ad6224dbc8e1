#include "outside/driver/DisplayList.h"

#include <cstdlib>
#include <sstream>

namespace driver {

std::optional<DisplayList> ParseDisplayList(std::string_view text, std::string& error) {
    DisplayList list;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        DisplayCommand command{DisplayCommand::Kind::kPage, {}, {}, lineNumber};
        const auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return std::nullopt;
        };
        if (word == "page") {
            command.kind = DisplayCommand::Kind::kPage;
        } else if (word == "endpage") {
            command.kind = DisplayCommand::Kind::kEndPage;
        } else if (word == "enddoc") {
            command.kind = DisplayCommand::Kind::kEndDoc;
        } else if (word == "closedoc") {
            command.kind = DisplayCommand::Kind::kCloseDoc;
        } else if (word == "nop") {
            command.kind = DisplayCommand::Kind::kNop;
            std::string value;
            while (words >> value) {
                char* end = nullptr;
                command.values.push_back(static_cast<host::DWORD>(std::strtoll(value.c_str(), &end, 0)));
                if (*end != '\0')
                    return fail("not a number: " + value);
            }
            if (command.values.size() != 3)
                return fail("nop takes three values");
        } else if (word == "reset") {
            command.kind = DisplayCommand::Kind::kReset;
            std::string change;
            while (words >> change) {
                const std::size_t equals = change.find('=');
                if (equals == std::string::npos)
                    return fail("expected KEY=VALUE: " + change);
                command.changes.emplace_back(change.substr(0, equals), change.substr(equals + 1));
            }
        } else {
            return fail("unknown command " + word);
        }
        list.push_back(std::move(command));
    }
    return list;
}

} // namespace driver
