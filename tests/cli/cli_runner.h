// Runs the built texorel-cli as a child process and captures what it says.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace texorel::test {

struct CliRun {
    int status = -1;        // the exit status; -1 when the child did not exit normally
    bool timedOut = false;  // killed after kCliTimeLimit
    std::string out;
    std::string err;
};

// How long one run may take before it counts as hung and is killed.
inline constexpr std::chrono::seconds kCliTimeLimit{30};

// `arguments` follow the program name. The child runs in `folder` when one is given and reads
// `input` on standard input (nothing: /dev/null).
CliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder = {},
              const std::string& input = {});

// Runs it with standard output and standard error on a new terminal; `out` holds what the
// terminal received (its line discipline turns "\n" into "\r\n"), `err` nothing.
CliRun RunCliOnTerminal(const std::vector<std::string>& arguments);

// A failure as the command line must report it: exit status 1, nothing on standard output, and a
// message on standard error that names `file`, holds `words` (letter case ignored) and shows no
// engine result code (a negative number).
::testing::AssertionResult FailsWith(const CliRun& run, const std::string& file,
                                     const std::string& words);

// A usage error: exit status 2, nothing on standard output, and a message on standard error that
// points to --help.
::testing::AssertionResult IsUsageError(const CliRun& run);

}  // namespace texorel::test
