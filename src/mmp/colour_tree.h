// The colour tree behind a distributed palette: a fixed binary subdivision of the 6-bit colour
// cube, weighted by the pixel counts of a histogram. The root covers the whole cube and splits
// blue, its children green, theirs red, and so on; every split halves a 64, 32, ... wide range,
// so the tree is complete (18 levels of splits, 262,144 leaves of one cell each) and is stored
// implicitly: node 0 is the root and the children of node i are 2i + 1 (the lower half) and
// 2i + 2. Leaf number L (left to right) sits at node kTreeLeafBase + L, and the bits of L from
// the top are blue5 green5 red5 blue4 green4 red4 ... blue0 green0 red0 of its cell.
#pragma once

#include <cstdint>
#include <vector>

#include "mmp/palette.h"

namespace texorel {

constexpr std::uint32_t kTreeLevels = 18;
constexpr std::uint32_t kTreeLeaves = std::uint32_t{1} << kTreeLevels;  // 262,144
constexpr std::uint32_t kTreeNodes = 2 * kTreeLeaves - 1;               // 524,287
constexpr std::uint32_t kTreeLeafBase = kTreeLeaves - 1;                // node of leaf 0
constexpr std::uint32_t kTreeRoot = 0;

struct ColourTree {
    // Pixel count of every node's box, all nodes in one block.
    std::vector<std::uint64_t> counts;
};

// Cell of a colour histogram (R * 4096 + G * 64 + B, 6-bit components) to leaf number, and back.
std::uint32_t LeafOfCell(std::uint32_t cell);
std::uint32_t CellOfLeaf(std::uint32_t leaf);

// The tree over a histogram of kColourCells counters addressed R * 4096 + G * 64 + B.
ColourTree BuildColourTree(const std::uint32_t* histogram);

// Share of n entries given to the first child of a node of the given count: (n / count) *
// firstCount in extended precision, the division first, rounded to nearest with halves to even.
// count must not be 0; the result lies in 0..n.
std::uint32_t FirstChildShare(std::uint32_t n, std::uint64_t count, std::uint64_t firstCount);

// Gives n palette entries to the subtree of node: a leaf adds its colour once (with the duplicate
// check) whatever n is, an empty box adds nothing, any other node passes FirstChildShare to its
// first child and the rest to its second.
void DistributePalette(PaletteTable& table, const ColourTree& tree, std::uint32_t node,
                       std::uint32_t n);

}  // namespace texorel
