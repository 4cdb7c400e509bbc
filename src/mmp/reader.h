// Reading and checking MMP files. Both the check and the directory read keep a one-file cache,
// keyed by the path and by the file's modification time, size, device and inode; after its own
// edits the engine tells them what it wrote, and a change made by anyone else shows in the key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mmp/format.h"

namespace texorel {

// 0 well-formed; -1 malformed (or an empty path); -2 the file cannot be opened. A file that could
// not be opened is remembered as not well-formed while it stays unchanged (-1 when asked again).
int ValidateMmp(std::string_view path);

// The directory, or a code: -1 malformed or unreadable content, -2 the file cannot be opened or
// its check said so.
struct MmpDirectoryResult {
    int code = 0;
    MmpDirectory directory;
    bool ok() const { return code == 0; }
};
MmpDirectoryResult ReadMmpDirectory(std::string_view path);

MmpDirectory CopyMmpDirectory(const MmpDirectory& directory);
// Releases the records now rather than when the directory goes out of scope.
void FreeMmpDirectory(MmpDirectory& directory);

// Index of the first record whose name equals `name` byte for byte; -1 when there is none.
int FindMmpEntry(const MmpDirectory& directory, std::string_view name);

// The count field of a well-formed MMP file: >= 0, -1 malformed or unreadable, -2 the file
// cannot be opened.
std::int64_t MmpImageCount(std::string_view path);

// Forgets both cached files.
void DropMmpCaches();

// How often a file was opened to be checked or read since start-up (for tests of the caches).
std::uint64_t MmpFileOpensForTesting();

}  // namespace texorel
