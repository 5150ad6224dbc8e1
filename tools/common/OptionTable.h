// The command line of a tool: one table of its options and commands that reads argv, writes --help and
// --version, and writes every error as "prog: what" on standard error.
//
// Exit status, the same for every tool: kExitSuccess, kExitFailure when the work failed, kExitUsage when
// the command line is wrong (an unknown option or command, a missing or malformed argument). A tool may
// give further codes of its own above kExitUsage, documented in its manual.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbtool {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A decimal integer from min to max (a leading '+' or '-' allowed, nothing after the digits); nullopt
// for any other text.
std::optional<long long> ParseInteger(std::string_view text, long long min, long long max);

class OptionTable {
public:
    // `program` names the tool in messages; `synopsis` holds the usage lines without "usage: prog "
    // (several separated by '\n'); `about` is the paragraph that says what the tool does.
    OptionTable(std::string program, std::string synopsis, std::string about);

    // Options. `names` is "-x", "--name" or "-x, --name". A value option takes the next argument (even
    // one starting with '-'), "--name=value", or for a short name "-xvalue". Given again, a value
    // option keeps the last value, a list option collects them all. `meta` names the value in --help.
    OptionTable& Flag(std::string_view names, std::string help, bool* into);
    OptionTable& Value(std::string_view names, std::string meta, std::string help, std::string* into);
    OptionTable& List(std::string_view names, std::string meta, std::string help,
                      std::vector<std::string>* into);
    // A whole number from min to max; "NAME: 'TEXT' is not a number from MIN to MAX" otherwise.
    OptionTable& Number(std::string_view names, std::string meta, std::string help, long long min,
                        long long max, long long* into);

    // Commands. With commands the first operand is the command: reading stops there, and the command
    // and every argument after it (options or not) are the operands, to be read by the command. It must
    // be one of the table's, with minArguments to maxArguments arguments after it (-1: any number).
    // `arguments` describes them in --help and in the message for a wrong count.
    OptionTable& Command(std::string name, std::string arguments, std::string help, int minArguments = 0,
                         int maxArguments = -1);

    // Text after the lists in --help: files, environment, exit status.
    OptionTable& Epilogue(std::string text);

    // Reads the arguments after the program name. nullopt: the tool goes on with `operands` (the
    // arguments that are no options, in order). Otherwise the tool ends with the answered status:
    // --help or --version was written (kExitSuccess), or a usage error (kExitUsage).
    std::optional<int> Parse(int argc, const char* const* argv, std::vector<std::string>& operands) const;
    std::optional<int> Parse(const std::vector<std::string>& args, std::vector<std::string>& operands) const;

    // A table for the options of one command, read from the arguments after it: its errors name the
    // command ("prog: add: what"), and its --help writes this table's text.
    OptionTable ForCommand(std::string_view command) const;

    // "prog: what" on standard error; answers kExitFailure.
    int Fail(std::string_view what) const;
    // "prog: what (see prog --help)" on standard error; answers kExitUsage.
    int Misuse(std::string_view what) const;

    // What --help writes.
    std::string HelpText() const;
    const std::string& program() const { return program_; }

private:
    enum class Kind { Flag, Value, List, Number };
    struct Option {
        Kind kind;
        char shortName = 0;
        std::string longName; // without the dashes
        std::string meta;
        std::string help;
        void* into = nullptr;
        long long min = 0;
        long long max = 0;
    };
    struct CommandEntry {
        std::string name;
        std::string arguments;
        std::string help;
        int minArguments = 0;
        int maxArguments = -1;
    };

    OptionTable& Add(Option option, std::string_view names);
    const Option* FindLong(std::string_view name) const;
    const Option* FindShort(char name) const;
    // Stores `value` for `option` (spelled `spelled` on the command line); false with the error written.
    bool Store(const Option& option, std::string_view spelled, const std::string& value) const;
    std::optional<int> CheckCommand(const std::vector<std::string>& operands) const;
    std::string Prefix() const;

    std::string program_;
    std::string synopsis_;
    std::string about_;
    std::string epilogue_;
    std::string context_;    // the command a command table reads the options of
    std::string parentHelp_; // what --help writes for a command table
    std::vector<Option> options_;
    std::vector<CommandEntry> commands_;
};

} // namespace orbtool
