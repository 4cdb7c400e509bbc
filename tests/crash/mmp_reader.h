// A reader of MMP containers for the crash harness, written apart from the engine so that a
// fault shared by the engine's own walker cannot hide itself: it parses a container held in
// memory and tells whether every counted entry is complete and sound, and what each one holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crash {

struct ReadEntry {
    std::string name;
    std::uint32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t offset = 0;       // of the entry's tag
    std::uint64_t length = 0;       // 14 + name + body
    std::uint64_t entryHash = 0;    // every byte of the entry, name included
    std::uint64_t payloadHash = 0;  // the bytes after the name: what survives a rename
    bool checksumMatches = false;
};

struct ReadContainer {
    bool wellFormed = false;
    std::string problem;             // why it is not, empty when it is
    std::uint32_t count = 0;         // as stored
    std::vector<ReadEntry> entries;  // the entries that could be read, in file order
    std::uint64_t trailing = 0;      // bytes after the last entry
};

// Strict: the count must be readable, every counted entry must lie wholly inside the file, carry
// the tag 2, a known kind, a body size that agrees with kind, width and height, and a checksum
// that matches its data. Never reads outside `bytes` and never allocates by a stored size.
ReadContainer ParseContainer(std::string_view bytes);

// The same for a file; a file that cannot be read is reported as not well-formed.
ReadContainer ReadContainerFile(const std::string& path);

std::uint64_t HashBytes(const void* data, std::size_t length);

}  // namespace crash
