// What the bench programs share: wall-clock timing and running other programs.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace texorel::bench {

double Seconds(std::chrono::steady_clock::duration d);

// Best wall-clock time of `runs` calls of work, in seconds; ok becomes false when a call returns
// false.
double BestOf(int runs, const std::function<bool()>& work, bool& ok);

// Runs a program (searched on PATH when it has no slash) and gives its standard output; nothing
// when it cannot be run or does not exit with status 0.
std::optional<std::string> Capture(const std::vector<std::string>& args);

}  // namespace texorel::bench
