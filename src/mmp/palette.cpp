#include "mmp/palette.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "mmp/colour_tree.h"

namespace texorel {

namespace {

constexpr std::uint32_t kMaxEntries = 256;

// Entries in use, never more than the palette holds even when the count was set from outside.
std::uint32_t EntriesInUse(const PaletteTable& table) {
    return std::min(table.colourCount, kMaxEntries);
}

// Lookup-cube address of 6-bit components.
std::uint32_t CubeAddress(std::uint32_t r6, std::uint32_t g6, std::uint32_t b6) {
    return (b6 << 12) | (g6 << 6) | r6;
}

// Lookup-cube address of a B, G, R, A pixel.
std::uint32_t CubeAddressOfPixel(const std::uint8_t* pixel) {
    return CubeAddress(pixel[kRed] >> 2, pixel[kGreen] >> 2, pixel[kBlue] >> 2);
}

// The direct search: every entry in index order, kept only when strictly nearer than the best so
// far, so that ties go to the lowest index.
std::uint32_t DirectNearest(const PaletteTable& table, int r6, int g6, int b6) {
    const std::uint32_t count = EntriesInUse(table);
    int best = 200000;
    std::uint32_t index = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto& entry = table.palette[i];
        const int dr = r6 - entry[0], dg = g6 - entry[1], db = b6 - entry[2];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            index = i;
        }
    }
    return index;
}

// The lookup cube is filled box by box. For a box, take any entry and let M be the largest squared
// distance from it to a cell of the box. The nearest entry of every cell of the box is then at
// most M away, so only entries whose smallest squared distance to the box is at most M can be
// nearest, and that includes every entry tied for nearest. Keeping those candidates in index order
// and searching them with a strict comparison gives exactly the index of the direct search; M is
// taken as the smallest over the entries at hand. The boxes are nested: the cube is split into
// 8 x 8 x 8 boxes, each sifted from all entries, and those into 4 x 4 x 4 blocks sifted from the
// candidates of their box (an entry that can be nearest in a block can be nearest in its box, and
// M over fewer entries is still a valid bound), and the 64 cells of a block are searched together.
// Distances fit 16 bits (at most 3 * 63 * 63), which lets the compiler work on wide vector lanes.
constexpr int kBoxSide = 8;
constexpr int kBlockSide = 4;
constexpr int kBlockCells = kBlockSide * kBlockSide * kBlockSide;
constexpr std::int16_t kFarAway = std::numeric_limits<std::int16_t>::max();  // above any distance
// Per-axis distance of the unused entries: their sums (30,000) stay within 16 bits, exceed every
// real distance and so never make a candidate nor lower a bound.
constexpr std::int16_t kUnusedAxis = 10000;

// For boxes of one side: per axis (R, G, B), box coordinate and entry, the squared distance along
// that axis from the entry to the nearest and to the farthest value of the box's range.
template <int Side>
struct AxisDistances {
    static constexpr int kBoxes = 64 / Side;
    std::int16_t nearSq[3][kBoxes][kMaxEntries];
    std::int16_t farSq[3][kBoxes][kMaxEntries];

    void Fill(const PaletteTable& table, std::uint32_t count) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int q = 0; q < kBoxes; ++q) {
                const int lo = q * Side, hi = lo + Side - 1;
                for (std::uint32_t i = 0; i < kMaxEntries; ++i) {
                    if (i >= count) {
                        nearSq[axis][q][i] = farSq[axis][q][i] = kUnusedAxis;
                        continue;
                    }
                    const int v = table.palette[i][axis];
                    const int nearest = std::max(lo - v, 0) + std::max(v - hi, 0);
                    const int farthest = std::max(v - lo, hi - v);
                    nearSq[axis][q][i] = static_cast<std::int16_t>(nearest * nearest);
                    farSq[axis][q][i] = static_cast<std::int16_t>(farthest * farthest);
                }
            }
        }
    }
};

struct CubeFillWork {
    AxisDistances<kBoxSide> boxes;
    AxisDistances<kBlockSide> blocks;
    std::int16_t entry[3][kMaxEntries];  // components of the entries
    std::uint8_t boxCandidates[kMaxEntries];
    std::uint8_t blockCandidates[kMaxEntries];
};

// Nearest candidate of every cell of the block whose lowest cell is (loR, loG, loB), written
// into the cube.
void FillBlock(const CubeFillWork& work, std::uint32_t candidateCount, int loR, int loG, int loB,
               std::uint8_t* cube) {
    // Offsets of the cells of a block: R fastest, then G, then B, as in the cube.
    static constexpr auto kOffsets = [] {
        std::array<std::array<std::int16_t, kBlockCells>, 3> offsets{};
        for (int j = 0; j < kBlockCells; ++j) {
            offsets[0][j] = static_cast<std::int16_t>(j % kBlockSide);
            offsets[1][j] = static_cast<std::int16_t>((j / kBlockSide) % kBlockSide);
            offsets[2][j] = static_cast<std::int16_t>(j / (kBlockSide * kBlockSide));
        }
        return offsets;
    }();
    const std::int16_t* cellR = kOffsets[0].data();
    const std::int16_t* cellG = kOffsets[1].data();
    const std::int16_t* cellB = kOffsets[2].data();

    std::int16_t best[kBlockCells], index[kBlockCells];
    std::fill(std::begin(best), std::end(best), kFarAway);
    std::fill(std::begin(index), std::end(index), std::int16_t{0});
    for (std::uint32_t c = 0; c < candidateCount; ++c) {
        const std::uint8_t e = work.blockCandidates[c];
        const auto er = static_cast<std::int16_t>(work.entry[0][e] - loR);
        const auto eg = static_cast<std::int16_t>(work.entry[1][e] - loG);
        const auto eb = static_cast<std::int16_t>(work.entry[2][e] - loB);
        const auto entryIndex = static_cast<std::int16_t>(e);
        for (int j = 0; j < kBlockCells; ++j) {
            const auto dr = static_cast<std::int16_t>(cellR[j] - er);
            const auto dg = static_cast<std::int16_t>(cellG[j] - eg);
            const auto db = static_cast<std::int16_t>(cellB[j] - eb);
            const auto distance = static_cast<std::int16_t>(dr * dr + dg * dg + db * db);
            const bool nearer = distance < best[j];
            best[j] = nearer ? distance : best[j];
            index[j] = nearer ? entryIndex : index[j];
        }
    }
    // Each run of kBlockSide cells along R is contiguous in the cube.
    for (int row = 0; row < kBlockSide * kBlockSide; ++row) {
        std::uint8_t* out = cube + CubeAddress(static_cast<std::uint32_t>(loR),
                                               static_cast<std::uint32_t>(loG + row % kBlockSide),
                                               static_cast<std::uint32_t>(loB + row / kBlockSide));
        for (int x = 0; x < kBlockSide; ++x) {
            out[x] = static_cast<std::uint8_t>(index[row * kBlockSide + x]);
        }
    }
}

void FillCube(PaletteTable& table) {
    const std::uint32_t count = EntriesInUse(table);
    table.cube.resize(kColourCells);
    std::uint8_t* cube = table.cube.data();
    auto work = std::make_unique<CubeFillWork>();
    work->boxes.Fill(table, count);
    work->blocks.Fill(table, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            work->entry[axis][i] = table.palette[i][axis];
        }
    }

    constexpr int kBlocksPerBox = kBoxSide / kBlockSide;
    for (int qb = 0; qb < 64 / kBoxSide; ++qb) {
        for (int qg = 0; qg < 64 / kBoxSide; ++qg) {
            for (int qr = 0; qr < 64 / kBoxSide; ++qr) {
                // Candidates of the box among all entries (the unused ones never qualify).
                const std::int16_t* farR = work->boxes.farSq[0][qr];
                const std::int16_t* farG = work->boxes.farSq[1][qg];
                const std::int16_t* farB = work->boxes.farSq[2][qb];
                std::int16_t bound = kFarAway;
                for (std::uint32_t i = 0; i < kMaxEntries; ++i) {
                    bound = std::min(bound, static_cast<std::int16_t>(farR[i] + farG[i] + farB[i]));
                }
                const std::int16_t* nearR = work->boxes.nearSq[0][qr];
                const std::int16_t* nearG = work->boxes.nearSq[1][qg];
                const std::int16_t* nearB = work->boxes.nearSq[2][qb];
                std::uint32_t boxCount = 0;
                for (std::uint32_t i = 0; i < kMaxEntries; ++i) {
                    work->boxCandidates[boxCount] = static_cast<std::uint8_t>(i);
                    boxCount += nearR[i] + nearG[i] + nearB[i] <= bound ? 1 : 0;
                }

                for (int db = 0; db < kBlocksPerBox; ++db) {
                    for (int dg = 0; dg < kBlocksPerBox; ++dg) {
                        for (int dr = 0; dr < kBlocksPerBox; ++dr) {
                            // Candidates of the block among those of its box.
                            const int br = qr * kBlocksPerBox + dr;
                            const int bg = qg * kBlocksPerBox + dg;
                            const int bb = qb * kBlocksPerBox + db;
                            const std::int16_t* bFarR = work->blocks.farSq[0][br];
                            const std::int16_t* bFarG = work->blocks.farSq[1][bg];
                            const std::int16_t* bFarB = work->blocks.farSq[2][bb];
                            int blockBound = kFarAway;
                            for (std::uint32_t k = 0; k < boxCount; ++k) {
                                const std::uint8_t e = work->boxCandidates[k];
                                blockBound = std::min(blockBound, bFarR[e] + bFarG[e] + bFarB[e]);
                            }
                            const std::int16_t* bNearR = work->blocks.nearSq[0][br];
                            const std::int16_t* bNearG = work->blocks.nearSq[1][bg];
                            const std::int16_t* bNearB = work->blocks.nearSq[2][bb];
                            std::uint32_t blockCount = 0;
                            for (std::uint32_t k = 0; k < boxCount; ++k) {
                                const std::uint8_t e = work->boxCandidates[k];
                                work->blockCandidates[blockCount] = e;
                                blockCount += bNearR[e] + bNearG[e] + bNearB[e] <= blockBound;
                            }
                            FillBlock(*work, blockCount, br * kBlockSide, bg * kBlockSide,
                                      bb * kBlockSide, cube);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

std::array<std::uint8_t, 768> PaletteTable::Bytes() const {
    std::array<std::uint8_t, 768> bytes{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        bytes[3 * i] = palette[i][0];
        bytes[3 * i + 1] = palette[i][1];
        bytes[3 * i + 2] = palette[i][2];
    }
    return bytes;
}

int GeneratePalette(PaletteTable& table, const ImageBuffer* image) {
    table.colourCount = 0;
    table.cubeValid = false;
    // A reused table must not carry entries of an earlier image beyond the new count: they would
    // be written into the entry's palette.
    table.palette = {};
    if (image == nullptr || image->width == 0 || image->height == 0) return -1;

    // Histogram addressed R * 4096 + G * 64 + B over 6-bit components; alpha is ignored.
    std::vector<std::uint32_t> histogram(kColourCells, 0);
    const std::uint8_t* pixel = image->pixels.data();
    const std::uint64_t pixelCount = image->PixelCount();
    for (std::uint64_t i = 0; i < pixelCount; ++i, pixel += 4) {
        const std::uint32_t cell = (std::uint32_t{pixel[kRed]} >> 2 << 12) |
                                   (std::uint32_t{pixel[kGreen]} >> 2 << 6) |
                                   (std::uint32_t{pixel[kBlue]} >> 2);
        ++histogram[cell];
    }

    const auto usedCells = static_cast<std::uint32_t>(
        std::count_if(histogram.begin(), histogram.end(), [](std::uint32_t c) { return c != 0; }));

    int result;
    if (usedCells <= kMaxEntries) {
        // Exact palette in histogram order: by red, then green, then blue.
        for (std::uint32_t cell = 0; cell < kColourCells; ++cell) {
            if (histogram[cell] == 0) continue;
            AddPaletteColour(table, static_cast<std::uint8_t>(((cell >> 12) & 63) << 2),
                             static_cast<std::uint8_t>(((cell >> 6) & 63) << 2),
                             static_cast<std::uint8_t>((cell & 63) << 2), false);
        }
        result = 1;
    } else {
        const ColourTree tree = BuildColourTree(histogram.data());
        DistributePalette(table, tree, kTreeRoot, kMaxEntries);
        result = 0;
    }
    table.cubeValid = false;
    return result;
}

int AddPaletteColour(PaletteTable& table, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     bool checkDuplicates) {
    const std::array<std::uint8_t, 3> colour{static_cast<std::uint8_t>(r >> 2),
                                             static_cast<std::uint8_t>(g >> 2),
                                             static_cast<std::uint8_t>(b >> 2)};
    const std::uint32_t count = EntriesInUse(table);
    if (checkDuplicates) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (table.palette[i] == colour) return 0;
        }
    }
    if (count >= kMaxEntries) {
        table.cubeValid = false;
        return 1;
    }
    table.palette[count] = colour;
    table.colourCount = count + 1;
    table.cubeValid = false;
    return 0;
}

int NearestPaletteIndex(PaletteTable& table, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t& outR, std::uint8_t& outG, std::uint8_t& outB, bool useCube) {
    if (EntriesInUse(table) == 0) return 255;
    std::uint32_t index;
    if (useCube) {
        if (!table.cubeValid || table.cube.size() != kColourCells) {
            FillCube(table);
            table.cubeValid = true;
        }
        index = table.cube[CubeAddress(r >> 2, g >> 2, b >> 2)];
    } else {
        index = DirectNearest(table, r >> 2, g >> 2, b >> 2);
    }
    outR = table.palette[index][0];
    outG = table.palette[index][1];
    outB = table.palette[index][2];
    return static_cast<int>(index);
}

int ExactPaletteIndex(const PaletteTable& table, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::array<std::uint8_t, 3> colour{static_cast<std::uint8_t>(r >> 2),
                                             static_cast<std::uint8_t>(g >> 2),
                                             static_cast<std::uint8_t>(b >> 2)};
    const std::uint32_t count = EntriesInUse(table);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (table.palette[i] == colour) return static_cast<int>(i);
    }
    return -1;
}

Palette8Encoding EncodePalette8(const ImageBuffer& image, PaletteTable& table) {
    Palette8Encoding encoding;
    const int result = GeneratePalette(table, &image);
    const std::uint64_t pixelCount = result < 0 ? 0 : image.PixelCount();
    encoding.indices.resize(pixelCount);
    std::uint8_t* out = encoding.indices.data();
    const std::uint8_t* pixel = image.pixels.data();

    if (result == 0 && pixelCount > kColourCells) {
        // Large image: the first search fills the lookup cube, every pixel is then a lookup.
        std::uint8_t r6, g6, b6;
        NearestPaletteIndex(table, pixel[kRed], pixel[kGreen], pixel[kBlue], r6, g6, b6, true);
        const std::uint8_t* cube = table.cube.data();
        for (std::uint64_t i = 0; i < pixelCount; ++i, pixel += 4) {
            out[i] = cube[CubeAddressOfPixel(pixel)];
        }
    } else if (result == 0) {
        // Smaller images are mapped without the table's cube. Their pixels still get exactly the
        // index of the direct search: through a cube of their own once the image is large
        // enough for a fill to be cheaper than a search per cell, otherwise by searching once
        // per colour cell that occurs and remembering the answer.
        constexpr std::uint64_t kOwnCubeFrom = 16384;
        std::vector<std::int16_t> known;
        PaletteTable own;
        if (pixelCount >= kOwnCubeFrom) {
            own = table;
            FillCube(own);
        } else {
            known.assign(kColourCells, -1);
        }
        for (std::uint64_t i = 0; i < pixelCount; ++i, pixel += 4) {
            const std::uint32_t cell = CubeAddressOfPixel(pixel);
            if (!own.cube.empty()) {
                out[i] = own.cube[cell];
                continue;
            }
            std::int16_t& index = known[cell];
            if (index < 0)
                index = static_cast<std::int16_t>(
                    DirectNearest(table, pixel[kRed] >> 2, pixel[kGreen] >> 2, pixel[kBlue] >> 2));
            out[i] = static_cast<std::uint8_t>(index);
        }
    } else if (result == 1) {
        // Cell to the first equal entry, 255 where there is none: what ExactPaletteIndex gives
        // for every pixel of the cell, with -1 stored as 255.
        std::vector<std::uint8_t> cellIndex(kColourCells, 255);
        for (std::uint32_t i = EntriesInUse(table); i-- > 0;) {
            const auto& entry = table.palette[i];
            cellIndex[CubeAddress(entry[0], entry[1], entry[2])] = static_cast<std::uint8_t>(i);
        }
        for (std::uint64_t i = 0; i < pixelCount; ++i, pixel += 4) {
            out[i] = cellIndex[CubeAddressOfPixel(pixel)];
        }
    }

    encoding.palette = table.Bytes();
    encoding.coloursInUse = table.colourCount;
    return encoding;
}

Palette8Encoding EncodePalette8(const ImageBuffer& image) {
    PaletteTable table;
    return EncodePalette8(image, table);
}

}  // namespace texorel
