/*
 * Turns the words after a command name into operands, flags and option values, or into the first
 * usage error met. ParseArguments makes one pass over the words, checking each option against the
 * specs, and afterwards checks that what must be present is there. Callers then query the result
 * through Has, Value or Values, depending on the kind of option.
 */
#include "cli/arguments.h"

#include <algorithm>

namespace texorel::cli {

std::optional<std::string> ParsedArguments::Value(std::string_view option) const {
    const auto found = values.find(option);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// Gives an empty list for an option that was not given.
std::vector<std::string> ParsedArguments::Values(std::string_view option) const {
    const auto found = repeated.find(option);
    return found == repeated.end() ? std::vector<std::string>{} : found->second;
}

std::variant<ParsedArguments, UsageError> ParseArguments(const std::vector<std::string>& words,
                                                         const std::vector<OptionSpec>& options,
                                                         std::size_t minOperands,
                                                         std::size_t maxOperands) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" is shorter than two characters and so counts as an operand.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            parsed.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "-h" || word == "--help") {
            parsed.help = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        // For "--to=DEST.mmp" equals is 4 and the name is "--to"; without "=", npos keeps the
        // whole word.
        const std::string_view name = std::string_view(word).substr(0, equals);
        const auto spec = std::find_if(options.begin(), options.end(),
                                       [name](const OptionSpec& o) { return o.name == name; });
        if (spec == options.end()) return UsageError{"unknown option '" + std::string(name) + "'"};
        // Repeatable options are stored in repeated, which is not tested here, so they may come
        // again.
        if (parsed.Has(name) || parsed.values.count(name))
            return UsageError{"option '" + std::string(name) + "' is given twice"};
        if (spec->valueName.empty()) {
            if (equals != std::string::npos)
                return UsageError{"option '" + std::string(name) + "' takes no value"};
            parsed.flags.emplace(name);
            continue;
        }
        // The next word is taken whatever it looks like: "--to --replace" makes "--replace" the
        // value.
        std::optional<std::string> value;
        if (equals != std::string::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < words.size())
            value = words[++i];
        if (!value || value->empty())
            return UsageError{"option '" + std::string(name) + "' needs a value (" +
                              std::string(spec->valueName) + ")"};
        if (spec->repeatable)
            parsed.repeated[std::string(name)].push_back(std::move(*value));
        else
            parsed.values.emplace(name, std::move(*value));
    }
    // Errors met in the loop are returned even when help was asked for.
    if (parsed.help) return parsed;
    // Looks only in values, so required suits an option that takes a value and is not repeatable.
    for (const OptionSpec& option : options)
        if (option.required && !parsed.values.count(option.name))
            return UsageError{"missing " + std::string(option.name) + " " +
                              std::string(option.valueName)};
    if (parsed.operands.size() < minOperands) return UsageError{"missing arguments"};
    if (parsed.operands.size() > maxOperands) return UsageError{"too many arguments"};
    return parsed;
}

}  // namespace texorel::cli
