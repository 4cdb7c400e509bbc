#include "mmp/colour_tree.h"

#include <array>
#include <cmath>

namespace texorel {

namespace {

// Spreads the six bits of a component three places apart: bit j goes to bit 3j.
constexpr std::array<std::uint32_t, 64> MakeSpread() {
    std::array<std::uint32_t, 64> spread{};
    for (std::uint32_t v = 0; v < 64; ++v) {
        std::uint32_t s = 0;
        for (std::uint32_t bit = 0; bit < 6; ++bit)
            s |= ((v >> bit) & 1u) << (3 * bit);
        spread[v] = s;
    }
    return spread;
}

constexpr std::array<std::uint32_t, 64> kSpread = MakeSpread();

// The inverse of the spread: the bits 0, 3, ..., 15 of value gathered into six bits.
std::uint32_t Gather(std::uint32_t value) {
    std::uint32_t v = 0;
    for (std::uint32_t bit = 0; bit < 6; ++bit)
        v |= ((value >> (3 * bit)) & 1u) << bit;
    return v;
}

}  // namespace

std::uint32_t LeafOfCell(std::uint32_t cell) {
    const std::uint32_t r = (cell >> 12) & 63, g = (cell >> 6) & 63, b = cell & 63;
    return (kSpread[b] << 2) | (kSpread[g] << 1) | kSpread[r];
}

std::uint32_t CellOfLeaf(std::uint32_t leaf) {
    const std::uint32_t r = Gather(leaf), g = Gather(leaf >> 1), b = Gather(leaf >> 2);
    return (r << 12) | (g << 6) | b;
}

ColourTree BuildColourTree(const std::uint32_t* histogram) {
    ColourTree tree;
    tree.counts.assign(kTreeNodes, 0);
    std::uint64_t* leaves = tree.counts.data() + kTreeLeafBase;
    for (std::uint32_t r = 0; r < 64; ++r) {
        for (std::uint32_t g = 0; g < 64; ++g) {
            const std::uint32_t rg = kSpread[r] | (kSpread[g] << 1);
            const std::uint32_t* row = histogram + (r << 12) + (g << 6);
            for (std::uint32_t b = 0; b < 64; ++b)
                leaves[rg | (kSpread[b] << 2)] = row[b];
        }
    }
    // Every inner node is the sum of its two children; children always have higher numbers.
    for (std::uint32_t i = kTreeLeafBase; i-- > 0;) {
        tree.counts[i] = tree.counts[2 * i + 1] + tree.counts[2 * i + 2];
    }
    return tree;
}

std::uint32_t FirstChildShare(std::uint32_t n, std::uint64_t count, std::uint64_t firstCount) {
    const long double perPixel = static_cast<long double>(n) / static_cast<long double>(count);
    const long double share = std::nearbyintl(perPixel * static_cast<long double>(firstCount));
    // firstCount <= count keeps the share within n; the clamp only guards the subtraction that
    // follows in the caller.
    if (!(share > 0.0L)) return 0;
    if (share >= static_cast<long double>(n)) return n;
    return static_cast<std::uint32_t>(share);
}

void DistributePalette(PaletteTable& table, const ColourTree& tree, std::uint32_t node,
                       std::uint32_t n) {
    if (n == 0) return;
    if (node >= kTreeLeafBase) {
        const std::uint32_t cell = CellOfLeaf(node - kTreeLeafBase);
        const auto r = static_cast<std::uint8_t>(((cell >> 12) & 63) << 2);
        const auto g = static_cast<std::uint8_t>(((cell >> 6) & 63) << 2);
        const auto b = static_cast<std::uint8_t>((cell & 63) << 2);
        AddPaletteColour(table, r, g, b, true);
        return;
    }
    const std::uint64_t count = tree.counts[node];
    if (count == 0) return;
    const std::uint32_t first = FirstChildShare(n, count, tree.counts[2 * node + 1]);
    DistributePalette(table, tree, 2 * node + 1, first);
    DistributePalette(table, tree, 2 * node + 2, n - first);
}

}  // namespace texorel
