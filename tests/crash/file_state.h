// Files of the crash harness's trials: fresh copies of the containers, byte-exact comparison
// with the recorded states, and what was left beside them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace crash {

// Copies every named file from one folder into another (which must exist), replacing it.
bool CopyFiles(const std::string& from, const std::string& to,
               const std::vector<std::string>& names);

// Empties a folder (made when missing).
bool ResetFolder(const std::string& folder);

// True when both files exist and hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b);

// Names in a folder that are not among `expected`.
std::vector<std::string> ExtraFiles(const std::string& folder,
                                    const std::vector<std::string>& expected);

// One acceptable end: for every container, the recorded state it must equal.
struct Outcome {
    std::string label;
    std::vector<std::string> states;  // one state name per container
};

// The recorded states: state name -> folder holding every container in that state.
using StateFolders = std::map<std::string, std::string>;

// The first outcome whose states the trial's containers equal byte for byte; empty when none.
std::string MatchOutcome(const std::string& trialFolder, const std::vector<std::string>& containers,
                         const StateFolders& states, const std::vector<Outcome>& outcomes);

// What a container that matched no outcome holds: not well-formed and why, and how many of the
// images that every outcome keeps (by their bytes after the name) cannot be reached.
struct Damage {
    std::string text;
    std::uint64_t lostImages = 0, lostBytes = 0;
};
Damage DescribeDamage(const std::string& trialFolder, const std::vector<std::string>& containers,
                      const std::vector<std::string>& keptStateFolders);

}  // namespace crash
