// Parsing the words after the command name: options (anywhere among the operands, until "--"),
// and the operands in order.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace texorel::cli {

struct OptionSpec {
    std::string_view name;         // "--replace"
    std::string_view valueName;    // "DEST.mmp" for an option that takes a value; empty for a flag
    std::string_view description;  // one line for the help text
    bool required = false;         // an option with a value that must be given
    bool repeatable = false;       // an option with a value that may be given several times
};

struct ParsedArguments {
    std::vector<std::string> operands;
    std::set<std::string, std::less<>> flags;                // the flags given
    std::map<std::string, std::string, std::less<>> values;  // option name -> value
    // repeatable option name -> its values in the order given
    std::map<std::string, std::vector<std::string>, std::less<>> repeated;
    bool help = false;  // -h or --help

    bool Has(std::string_view flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> Value(std::string_view option) const;
    std::vector<std::string> Values(std::string_view option) const;
};

struct UsageError {
    std::string message;
};

// "-h" and "--help" are known to every command. An option's value follows it as the next word
// or after "=" ("--to=DEST.mmp"). A word that starts with "-" (other than "-" itself) before "--"
// is an option; an unknown one, a flag given a value, an option that is not repeatable given twice,
// a missing or empty value, a missing required option and a number of operands outside
// [minOperands, maxOperands] are usage errors. When help is asked for, none of the last three is
// checked.
std::variant<ParsedArguments, UsageError> ParseArguments(const std::vector<std::string>& words,
                                                         const std::vector<OptionSpec>& options,
                                                         std::size_t minOperands,
                                                         std::size_t maxOperands);

}  // namespace texorel::cli
