// The one walk through an MMP file that the check, the directory reader and the verifier share.
// It goes entry by entry by the length each entry's kind, width and height give, and requires
// bodySize to say the same, so that every reader and every edit agree on where entries lie.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mmp/format.h"
#include "platform/file.h"

namespace texorel {

enum class MmpFault {
    None,
    ShortCount,        // fewer than 4 bytes
    ShortEntryHeader,  // the 14 bytes of tag, checksum, bodySize and name length are not all there
    BadTag,            // value: the tag found
    ShortImageHeader,  // the name or the kind, width and height are cut short
    BadKind,           // value: the kind found
    BodySizeMismatch,  // value: the bodySize stored
};

struct MmpWalkResult {
    MmpFault fault = MmpFault::None;
    std::uint32_t count = 0;       // the count field, when it could be read
    std::uint64_t entryIndex = 0;  // the entry the fault was found in
    std::uint64_t offset = 0;      // that entry's offset
    std::uint32_t value = 0;       // see MmpFault
    std::uint64_t end = 4;         // where the last entry ends (may lie beyond the file's end)
    bool ok() const { return fault == MmpFault::None; }
};

struct MmpWalkEntry {
    MmpEntry entry;
    std::uint32_t checksum = 0;
    std::uint32_t bodySize = 0;
};

// Walks `count` entries. The name is read only when `readNames` is set. `visit` sees every entry
// whose headers are sound, in file order. The pixel data is never read, so the data of the last
// entry may be missing.
MmpWalkResult WalkMmp(const platform::File& file, std::uint64_t fileSize, bool readNames,
                      const std::function<void(const MmpWalkEntry&)>& visit = {});

// The fault in words, for messages ("entry 3 at offset 1234: unknown coding kind 2").
std::string DescribeMmpFault(const MmpWalkResult& result);

}  // namespace texorel
