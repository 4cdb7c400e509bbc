// Drive letters over a Linux file system: program paths keep the form "C:\dir\file" and are
// turned into native paths only when a file is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace texorel::platform {

struct Drive {
    char letter = 0;   // upper-case 'A'..'Z'
    std::string root;  // native directory, without a trailing '/' (except "/")
};

// The drives in letter order. Built from TEXOREL_DRIVES ("C=/path/one;D=/path/two") when it is
// set, otherwise: C the home directory, D the root, then E, F ... for every other mounted real
// file system in mount-table order.
const std::vector<Drive>& Drives();

// Builds a map from the TEXOREL_DRIVES text, or from the defaults when the text is empty. The
// mount table is read from the given file (normally /proc/self/mounts).
std::vector<Drive> BuildDriveMap(std::string_view drivesVariable, std::string_view home,
                                 const std::string& mountTable);

// Re-reads the environment and the mount table; later calls of Drives() see the new map.
void ReloadDrives();

// True when the path starts with a letter, a colon and a backslash.
bool IsProgramPath(std::string_view path);

// A program path as a native path. Paths that are not of the program form are returned as they
// are. Nothing for a drive letter that is not mapped.
std::optional<std::string> NativePath(std::string_view path);

// A native absolute path as a program path on the drive whose root holds it (the longest root
// wins). Nothing when no drive holds it or a name in it holds a backslash.
std::optional<std::string> ProgramPath(std::string_view nativePath);

}  // namespace texorel::platform
