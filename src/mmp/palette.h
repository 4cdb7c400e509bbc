// Palettes for the 8-bit coding kind. All colour work is on 6-bit components (the 8-bit value
// shifted right by 2): a cube of 64 x 64 x 64 cells. An image that uses at most 256 cells gets
// exactly those cells; a larger one gets 256 entries distributed over a fixed binary
// subdivision of the cube, weighted by pixel counts, and every pixel the nearest entry.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mmp/image_buffer.h"

namespace texorel {

constexpr std::uint32_t kColourCells = 64 * 64 * 64;  // 262,144

struct PaletteTable {
    // Entries in index order, each R, G, B as 6-bit values; entries beyond colourCount are 0.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    std::uint32_t colourCount = 0;  // entries in use, 0..256
    bool cubeValid = false;         // the lookup cube matches the current palette
    // For every 6-bit colour the index of its nearest entry, addressed B * 4096 + G * 64 + R.
    // Allocated the first time it is filled.
    std::vector<std::uint8_t> cube;

    // The 768 palette bytes as they are stored after the indices of an entry.
    std::array<std::uint8_t, 768> Bytes() const;
};

// 0 palette made by distribution; 1 exact palette (at most 256 cells used); -1 no image, or
// width or height 0.
int GeneratePalette(PaletteTable& table, const ImageBuffer* image);

// Components are 8-bit and reduced to 6 bits. 0 added or already present (with the duplicate
// check); 1 palette full.
int AddPaletteColour(PaletteTable& table, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     bool checkDuplicates);

// The entry nearest to an 8-bit colour by squared distance over 6-bit components, ties to the
// lowest index; its 6-bit components go to the outputs. An empty palette gives 255 and leaves
// the outputs alone. With useCube the lookup cube is filled first when it is not valid.
int NearestPaletteIndex(PaletteTable& table, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t& outR, std::uint8_t& outG, std::uint8_t& outB, bool useCube);

// Index of the first entry equal to the 8-bit colour reduced to 6 bits; -1 when there is none.
int ExactPaletteIndex(const PaletteTable& table, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// What the writer stores for an 8-bit entry: one index per pixel in buffer order, the palette
// and the number of entries in use (which enters the checksum).
struct Palette8Encoding {
    std::vector<std::uint8_t> indices;
    std::array<std::uint8_t, 768> palette{};
    std::uint32_t coloursInUse = 0;
};

// GeneratePalette on a fresh table, then every pixel's index: the nearest entry for a
// distributed palette (through the cube when the image has more than 262,144 pixels), the exact
// entry for an exact one. The image must have a width and a height.
Palette8Encoding EncodePalette8(const ImageBuffer& image);

// The same on a table supplied by the caller, which afterwards holds the palette and, when the
// image was large enough to need it, the filled lookup cube.
Palette8Encoding EncodePalette8(const ImageBuffer& image, PaletteTable& table);

}  // namespace texorel
