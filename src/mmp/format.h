// The MMP container format: a uint32 count followed by `count` entries back to back, all
// little-endian and unpadded. An entry is
//   entryTag u16 (=2) | checksum u32 | bodySize u32 | nameLength u32 | name[nameLength]
//   | kind u32 | width u32 | height u32 | pixel data[D] | palette[768] (kind 1 only)
// where bodySize = 12 + D (+ 768 for kind 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace texorel {

enum class MmpKind : std::uint32_t {
    Palette8 = 1,  // one palette index per pixel, 256 palette entries of 6-bit R, G, B after them
    Rgb24 = 4,     // R, G, B
    Rgba32 = 5,    // R, G, B, straight A
};

constexpr std::uint16_t kMmpEntryTag = 2;
constexpr std::uint64_t kMmpEntryHeaderSize = 14;  // tag, checksum, bodySize, nameLength
constexpr std::uint64_t kMmpImageHeaderSize = 12;  // kind, width, height
constexpr std::uint64_t kMmpPaletteSize = 768;
// Positions in an MMP file are signed 32-bit values in the programs that read it.
constexpr std::uint64_t kMmpMaxFileSize = 0x80000000ull;

bool IsMmpKind(std::uint32_t kind);

// Bytes per pixel of a coding kind; 0 for a value that is not a kind.
std::uint32_t BytesPerPixel(std::uint32_t kind);

// D, the length of the pixel data of a kind and size, computed in 64 bits; nothing for a value
// that is not a kind.
std::optional<std::uint64_t> PixelDataLength(std::uint32_t kind, std::uint32_t width,
                                             std::uint32_t height);

// bodySize as a writer stores it: 12 + D (+ 768 for kind 1); nothing when it is not a kind or
// the value does not fit the 32-bit field.
std::optional<std::uint32_t> BodySizeFor(std::uint32_t kind, std::uint32_t width,
                                         std::uint32_t height);

// The additive checksum: every pixel-data byte (index bytes only for kind 1), plus kind, width
// and height, plus the number of palette entries in use for kind 1. Modulo 2^32.
std::uint32_t MmpChecksum(std::uint32_t kind, std::uint32_t width, std::uint32_t height,
                          const std::uint8_t* pixelData, std::uint64_t length,
                          std::uint32_t coloursInUse);

// One directory record. `kind` 0 on a named record marks it for deletion in a private copy.
struct MmpEntry {
    std::string name;  // the stored bytes (Windows-1251), without terminator
    std::uint32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t offset = 0;  // file offset of the entry's tag

    // 14 + name length + bodySize: the exact extent of the entry in its file.
    std::uint64_t Length() const;
    // File offset of the pixel data.
    std::uint64_t PixelOffset() const {
        return offset + kMmpEntryHeaderSize + name.size() + kMmpImageHeaderSize;
    }
    bool operator==(const MmpEntry&) const = default;
};

// The directory of an MMP file: its entries in file order. It owns its records and frees them
// itself; the all-zero terminator of the record array is the end of `entries`.
struct MmpDirectory {
    std::vector<MmpEntry> entries;

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    const MmpEntry& operator[](std::size_t i) const { return entries[i]; }
    MmpEntry& operator[](std::size_t i) { return entries[i]; }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }
    bool operator==(const MmpDirectory&) const = default;
};

}  // namespace texorel
