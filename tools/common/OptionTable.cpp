// Reads a tool's command line through its option table, and writes its --help, --version and errors.
#include "tools/common/OptionTable.h"

#include <charconv>
#include <cstdio>

namespace orbtool {

namespace {

// Help lines: the names in a column of this width after two blanks, then the text.
constexpr std::size_t kNameColumn = 28;

void Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// "  NAMES   help", the help's own lines below one another; names too wide stand on a line of their own.
std::string HelpLine(const std::string& names, const std::string& help) {
    std::string line = "  " + names;
    const std::string indent(2 + kNameColumn, ' ');
    if (names.size() < kNameColumn)
        line += std::string(kNameColumn - names.size(), ' ');
    else
        line += "\n" + indent;
    for (char c : help) {
        line += c;
        if (c == '\n')
            line += indent;
    }
    return line + "\n";
}

} // namespace

std::optional<long long> ParseInteger(std::string_view text, long long min, long long max) {
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

OptionTable::OptionTable(std::string program, std::string synopsis, std::string about)
    : program_(std::move(program)), synopsis_(std::move(synopsis)), about_(std::move(about)) {}

OptionTable& OptionTable::Add(Option option, std::string_view names) {
    // "-x", "--name" or "-x, --name".
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        if (name.starts_with("--"))
            option.longName = name.substr(2);
        else if (name.size() == 2 && name[0] == '-')
            option.shortName = name[1];
    }
    options_.push_back(std::move(option));
    return *this;
}

OptionTable& OptionTable::Flag(std::string_view names, std::string help, bool* into) {
    return Add(Option{Kind::Flag, 0, {}, {}, std::move(help), into}, names);
}

OptionTable& OptionTable::Value(std::string_view names, std::string meta, std::string help,
                                std::string* into) {
    return Add(Option{Kind::Value, 0, {}, std::move(meta), std::move(help), into}, names);
}

OptionTable& OptionTable::List(std::string_view names, std::string meta, std::string help,
                               std::vector<std::string>* into) {
    return Add(Option{Kind::List, 0, {}, std::move(meta), std::move(help), into}, names);
}

OptionTable& OptionTable::Number(std::string_view names, std::string meta, std::string help, long long min,
                                 long long max, long long* into) {
    return Add(Option{Kind::Number, 0, {}, std::move(meta), std::move(help), into, min, max}, names);
}

OptionTable& OptionTable::Command(std::string name, std::string arguments, std::string help, int minArguments,
                                  int maxArguments) {
    commands_.push_back(
        CommandEntry{std::move(name), std::move(arguments), std::move(help), minArguments, maxArguments});
    return *this;
}

OptionTable& OptionTable::Epilogue(std::string text) {
    epilogue_ = std::move(text);
    return *this;
}

const OptionTable::Option* OptionTable::FindLong(std::string_view name) const {
    for (const Option& option : options_)
        if (!option.longName.empty() && option.longName == name)
            return &option;
    return nullptr;
}

const OptionTable::Option* OptionTable::FindShort(char name) const {
    for (const Option& option : options_)
        if (option.shortName != 0 && option.shortName == name)
            return &option;
    return nullptr;
}

bool OptionTable::Store(const Option& option, std::string_view spelled, const std::string& value) const {
    switch (option.kind) {
    case Kind::Flag:
        *static_cast<bool*>(option.into) = true;
        return true;
    case Kind::Value:
        *static_cast<std::string*>(option.into) = value;
        return true;
    case Kind::List:
        static_cast<std::vector<std::string>*>(option.into)->push_back(value);
        return true;
    case Kind::Number:
        if (auto number = ParseInteger(value, option.min, option.max)) {
            *static_cast<long long*>(option.into) = *number;
            return true;
        }
        Misuse(std::string(spelled) + ": '" + value + "' is not a number from " + std::to_string(option.min) +
               " to " + std::to_string(option.max));
        return false;
    }
    return false;
}

std::optional<int> OptionTable::Parse(int argc, const char* const* argv,
                                      std::vector<std::string>& operands) const {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Parse(args, operands);
}

std::optional<int> OptionTable::Parse(const std::vector<std::string>& args,
                                      std::vector<std::string>& operands) const {
    operands.clear();
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            operands.push_back(arg);
            if (!commands_.empty()) {
                // The command reads everything after it.
                operands.insert(operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                args.end());
                break;
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = nullptr;
        std::string spelled = arg;
        std::optional<std::string> attached;
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            spelled = arg.substr(0, equals);
            if (equals != std::string::npos)
                attached = arg.substr(equals + 1);
            if (spelled == "--help" || spelled == "--version") {
                if (attached)
                    return Misuse(spelled + " takes no value");
                if (spelled == "--help")
                    Write(stdout, HelpText());
                else
                    Write(stdout, program_ + " (ORB suite) " ORB_TOOLS_VERSION "\n");
                return kExitSuccess;
            }
            option = FindLong(spelled.substr(2));
        } else {
            spelled = arg.substr(0, 2);
            if (arg.size() > 2)
                attached = arg.substr(2);
            if (arg == "-h") {
                Write(stdout, HelpText());
                return kExitSuccess;
            }
            option = FindShort(arg[1]);
        }
        if (option == nullptr || (option->kind == Kind::Flag && attached && !arg.starts_with("--")))
            return Misuse("unknown option '" + arg + "'");
        if (option->kind == Kind::Flag) {
            if (attached)
                return Misuse(spelled + " takes no value");
            Store(*option, spelled, {});
            continue;
        }
        if (!attached) {
            if (i + 1 >= args.size())
                return Misuse(spelled + " needs a value (" + option->meta + ")");
            attached = args[++i];
        }
        if (!Store(*option, spelled, *attached))
            return kExitUsage;
    }
    return commands_.empty() ? std::nullopt : CheckCommand(operands);
}

std::optional<int> OptionTable::CheckCommand(const std::vector<std::string>& operands) const {
    if (operands.empty())
        return Misuse("a command is needed");
    if (operands[0] == "help") {
        Write(stdout, HelpText());
        return kExitSuccess;
    }
    for (const CommandEntry& command : commands_) {
        if (command.name != operands[0])
            continue;
        const int given = static_cast<int>(operands.size()) - 1;
        if (given < command.minArguments)
            return Misuse(command.name + " needs " + command.arguments);
        if (command.maxArguments >= 0 && given > command.maxArguments)
            return Misuse(command.maxArguments == 0 ? command.name + " takes no arguments"
                                                    : command.name + " takes only " + command.arguments);
        return std::nullopt;
    }
    return Misuse("unknown command '" + operands[0] + "'");
}

OptionTable OptionTable::ForCommand(std::string_view command) const {
    OptionTable table(program_, synopsis_, about_);
    table.context_ = command;
    table.parentHelp_ = HelpText();
    return table;
}

std::string OptionTable::Prefix() const {
    return program_ + ": " + (context_.empty() ? "" : context_ + ": ");
}

int OptionTable::Fail(std::string_view what) const {
    Write(stderr, Prefix() + std::string(what) + "\n");
    return kExitFailure;
}

int OptionTable::Misuse(std::string_view what) const {
    Write(stderr, Prefix() + std::string(what) + " (see " + program_ + " --help)\n");
    return kExitUsage;
}

std::string OptionTable::HelpText() const {
    if (!parentHelp_.empty())
        return parentHelp_;
    std::string text;
    std::string_view lines = synopsis_;
    bool first = true;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        text += (first ? "usage: " : "       ") + program_ + " " + std::string(lines.substr(0, end)) + "\n";
        first = false;
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    }
    text += (first ? "usage: " : "       ") + program_ + " --help | --version\n";
    if (!about_.empty())
        text += "\n" + about_ + "\n";
    if (!commands_.empty()) {
        text += "\nCommands:\n";
        for (const CommandEntry& command : commands_)
            text +=
                HelpLine(command.arguments.empty() ? command.name : command.name + " " + command.arguments,
                         command.help);
    }
    text += "\nOptions:\n";
    for (const Option& option : options_) {
        std::string names;
        if (option.shortName != 0)
            names = std::string("-") + option.shortName;
        if (!option.longName.empty())
            names += (names.empty() ? "--" : ", --") + option.longName;
        if (option.kind != Kind::Flag)
            names += " " + option.meta;
        text += HelpLine(names, option.help);
    }
    text += HelpLine("-h, --help", "write this text and exit");
    text += HelpLine("--version", "write the version and exit");
    if (!epilogue_.empty())
        text += "\n" + epilogue_ + "\n";
    return text;
}

} // namespace orbtool
