// What every container command does before it changes anything: take a path from the command
// line, read the container's directory, check the image names it is given. Each helper reports
// what went wrong itself ("FILE: ...") and tells the caller only whether to go on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mmp/format.h"

namespace texorel::cli {

// A native path as the engine must see it. The engine takes a path that starts with a letter, a
// colon and a backslash as a drive path; on the command line such a word is a file in the current
// folder, so it gets a "./" in front.
std::string NativeArgument(std::string_view argument);

// False (and a message) when the path does not end in ".mmp": the editing operations work only on
// such paths.
bool RequireMmpPath(std::string_view path);

// The directory of a container, or nothing after a message naming the file and the fault.
// `missingHint` is added to the message when the file does not exist.
std::optional<MmpDirectory> ReadContainer(std::string_view path, std::string_view missingHint = {});

// The checksum every entry stores, in file order (the directory does not hold them); nothing
// after a message when the file cannot be read or walked.
std::optional<std::vector<std::uint32_t>> ReadChecksums(std::string_view path);

// The names in Windows-1251, each once, in the order given; nothing after a message (reported for
// `path`) for every name that cannot be stored.
std::optional<std::vector<std::string>> EncodeNames(std::string_view path,
                                                    const std::vector<std::string>& utf8Names);

// True when all the names are in the directory; otherwise a message for every missing one, and
// one saying that `nothingDone` ("nothing was deleted").
bool RequireNames(std::string_view path, const MmpDirectory& directory,
                  const std::vector<std::string>& names, std::string_view nothingDone);

}  // namespace texorel::cli
