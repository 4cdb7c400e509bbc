// The masks a user types to mark rows by name: "*.png", "wall*", several separated by ";", and
// masks for directories written with a trailing "\" ("*\", "maps\"). Names match without regard
// to letter case, as the panels compare names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace texorel::places {

struct NameMask {
    std::string pattern;       // "*" any run of characters, "?" one character
    bool directories = false;  // typed with a trailing "\" (or "/"): for directories only
};

// The masks of a typed text: split at ";", blanks around each mask dropped, empty masks left out.
// A mask ending in "\" or "/" is a directory mask without that ending.
std::vector<NameMask> ParseNameMasks(std::string_view text);

// True when the whole name matches the pattern, ignoring letter case (Unicode case folding of
// UTF-8 texts). As in the file masks of two-panel managers, a pattern ending in ".*" also matches
// a name without any dot: "*.*" matches every name and "wall.*" matches "wall".
bool MatchesNameMask(std::string_view name, std::string_view pattern);

// True when one mask of the list for the kind of object (directory or not) matches the name.
bool MatchesNameMasks(std::string_view name, bool directory, const std::vector<NameMask>& masks);

}  // namespace texorel::places
