// Containers for the bench programs, written with plain writes rather than through the encoder,
// so that building a gigabyte of images takes seconds. Every entry carries its right checksum and
// bodySize, so the files are valid containers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace texorel::bench {

struct RawEntry {
    std::string name;
    std::uint32_t kind = 5;  // 4 or 5
    std::uint32_t side = 1;  // width and height
    std::uint64_t DataLength() const { return std::uint64_t{side} * side * (kind == 4 ? 3 : 4); }
};

// The pixel bytes of entry `index`: a xorshift stream, so that no two entries are alike.
void FillPixels(std::vector<std::uint8_t>& data, std::uint32_t index);

// Tag, checksum, bodySize, name length, name, kind, width and height of an entry whose pixel
// data is `pixels`, stored under `name`.
std::vector<std::uint8_t> EntryHead(const RawEntry& entry, const std::string& name,
                                    const std::vector<std::uint8_t>& pixels);

// Writes the count and the entries, entry i with the pixels FillPixels gives for i.
bool WriteRawContainer(const std::string& path, const std::vector<RawEntry>& entries);

}  // namespace texorel::bench
