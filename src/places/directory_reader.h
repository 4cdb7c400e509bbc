// One pass over a directory: the names in it and the attributes the listing filters use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace texorel::places {

struct DirectoryItem {
    std::string name;
    std::uint32_t attributes = 0;  // attributes.h: directory or normal, hidden for dot files
};

// True when a name can be part of an object path: it holds no "\" (no program path could write
// it), no "::" and does not end in ":" (either would be read as the start of an inner part).
bool IsListableName(std::string_view name);

// The entries of a directory (a program path or a native one), in the order the file system
// gives them. ".." comes first unless the directory is a drive root; "." is left out, and so are
// names that are not listable. Symbolic links count as what they point to; a link that points
// nowhere is an entry that is no directory. Nothing when the directory cannot be opened.
std::optional<std::vector<DirectoryItem>> ReadDirectory(std::string_view directory);

// True when the directory can be opened for reading (so that entering it shows its entries).
bool CanReadDirectory(std::string_view directory);

}  // namespace texorel::places
