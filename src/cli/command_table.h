// The table of commands with their usage and help texts, and the dispatch from the first word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"

namespace texorel::cli {

struct CommandSpec {
    std::string_view name;
    std::string_view synopsis;     // the arguments after the command name
    std::string_view summary;      // one line for the overall help
    std::string_view description;  // the paragraph of the command's help
    std::vector<OptionSpec> options;
    std::size_t minOperands = 0;
    std::size_t maxOperands = 0;
    int (*run)(const ParsedArguments&) = nullptr;
};

const std::vector<CommandSpec>& Commands();

// Runs the command line (the words after the program name) and gives the exit status.
int RunCli(const std::vector<std::string>& words);

}  // namespace texorel::cli
