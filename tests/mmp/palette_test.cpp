/*
 * Checks how images of 8-bit colours are reduced to palettes of at most 256 entries with 6 bits
 * per component, and how pixels are mapped to the nearest entry. Small helpers build images and
 * tables, and the tests then run them through GeneratePalette, EncodePalette8 and
 * NearestPaletteIndex. The recurring method is comparison: the plain search over the entries
 * serves as the reference for the cube, a lookup kept in the table and guarded by cubeValid. The
 * last group works one level lower, on the colour tree that shares out the entries when an image
 * has more than 256 cells.
 */
#include "mmp/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "mmp/colour_tree.h"

namespace texorel {
namespace {

using Rgb = std::array<std::uint8_t, 3>;  // R, G, B

// Returns an all-zero buffer, so pixels a test doesn't set are black with alpha 0. Four bytes are
// reserved per pixel even though bitsPerPixel is 24.
ImageBuffer MakeImage(std::uint32_t width, std::uint32_t height) {
    ImageBuffer image;
    image.bitsPerPixel = 24;
    image.width = width;
    image.height = height;
    // Widening the width first makes the whole product a size_t, so it can't wrap in 32 bits.
    image.pixels.assign(std::size_t{width} * height * 4, 0);
    return image;
}

// Takes i as a running pixel number, row after row, not as coordinates. The kRed, kGreen, kBlue
// and kAlpha offsets translate from the R, G, B order of Rgb to the order in memory.
void SetPixel(ImageBuffer& image, std::size_t i, Rgb rgb, std::uint8_t alpha = 255) {
    image.pixels[4 * i + kRed] = rgb[0];
    image.pixels[4 * i + kGreen] = rgb[1];
    image.pixels[4 * i + kBlue] = rgb[2];
    image.pixels[4 * i + kAlpha] = alpha;
}

Rgb PixelRgb(const ImageBuffer& image, std::size_t i) {
    return {image.pixels[4 * i + kRed], image.pixels[4 * i + kGreen], image.pixels[4 * i + kBlue]};
}

// Drops the two low bits of each component, which gives the 6-bit form held in a table's palette:
// 201, 14, 99 becomes 50, 3, 24.
Rgb Reduced(Rgb rgb) {
    return {static_cast<std::uint8_t>(rgb[0] >> 2), static_cast<std::uint8_t>(rgb[1] >> 2),
            static_cast<std::uint8_t>(rgb[2] >> 2)};
}

// An 8-bit colour of the 6-bit cell, with the two low bits of each component set to low.
Rgb InCell(int r6, int g6, int b6, int low = 0) {
    // Inverse of Reduced as long as low stays in 0..3: 25 with low 3 gives 103, and 103 >> 2 is 25
    // again. A larger low would spill into the next cell.
    return {static_cast<std::uint8_t>(r6 * 4 + low), static_cast<std::uint8_t>(g6 * 4 + low),
            static_cast<std::uint8_t>(b6 * 4 + low)};
}

// Pixels of pseudo-random colours over the whole cube: far more than 256 cells.
ImageBuffer NoiseImage(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    // The same seed gives the same image on each run, so failures can be repeated. The state wraps
    // modulo 2^32, and its top byte is used because the low bits of such a generator have short
    // periods. Alpha bytes receive noise too.
    ImageBuffer image = MakeImage(width, height);
    std::uint32_t state = seed;
    for (std::uint8_t& byte : image.pixels) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

// Reference answer for one colour: the final false asks for the search without the cube. The
// matched colour is discarded, so r, g and b need no starting values.
int Direct(PaletteTable& table, Rgb rgb) {
    std::uint8_t r, g, b;
    return NearestPaletteIndex(table, rgb[0], rgb[1], rgb[2], r, g, b, false);
}

// Adds without the duplicate check, so the entry at position i of the list gets index i even when
// two entries fall in one cell.
PaletteTable TableOf(const std::vector<Rgb>& entries) {
    PaletteTable table;
    for (const Rgb& e : entries)
        AddPaletteColour(table, e[0], e[1], e[2], false);
    return table;
}

// Every one of the 262,144 colours through the cube and by the direct search.
void ExpectCubeMatchesDirectSearch(PaletteTable& table) {
    // Forces the first cube lookup to rebuild, so a cube left from earlier use of the table can't
    // be the one tested.
    table.cubeValid = false;
    int mismatches = 0;
    for (int r = 0; r < 64; ++r) {
        for (int g = 0; g < 64; ++g) {
            for (int b = 0; b < 64; ++b) {
                // Varies the low bits from cell to cell, so the comparison also shows that neither
                // path lets them affect the answer.
                const Rgb c = InCell(r, g, b, (r + g + b) & 3);
                std::uint8_t cr = 0, cg = 0, cb = 0, dr = 0, dg = 0, db = 0;
                const int viaCube = NearestPaletteIndex(table, c[0], c[1], c[2], cr, cg, cb, true);
                const int direct = NearestPaletteIndex(table, c[0], c[1], c[2], dr, dg, db, false);
                if (viaCube != direct || Rgb{cr, cg, cb} != Rgb{dr, dg, db}) {
                    // Only the first five mismatches are printed; the total is still counted and
                    // checked at the end, so a broken cube doesn't flood the log.
                    if (++mismatches <= 5) {
                        ADD_FAILURE() << "cell (" << r << ", " << g << ", " << b << "): cube "
                                      << viaCube << ", direct " << direct;
                    }
                }
            }
        }
    }
    // Shows that the lookups above really built the cube; otherwise two direct searches would have
    // been compared with each other.
    EXPECT_TRUE(table.cubeValid);
    EXPECT_EQ(mismatches, 0);
}

TEST(PaletteTest, OneColourImageGivesOneExactEntry) {
    ImageBuffer image = MakeImage(7, 5);
    for (std::size_t i = 0; i < 35; ++i) {
        SetPixel(image, i, {201, 14, 99}, static_cast<std::uint8_t>(i * 7));  // alpha is ignored
    }
    PaletteTable table;
    // A result of 1 means that each cell of the image got its own entry. The other results tested
    // below are 0 for a distributed palette and -1 for no image.
    EXPECT_EQ(GeneratePalette(table, &image), 1);
    EXPECT_EQ(table.colourCount, 1u);

    const Palette8Encoding encoding = EncodePalette8(image);
    EXPECT_EQ(encoding.coloursInUse, 1u);
    EXPECT_EQ(encoding.indices, std::vector<std::uint8_t>(35, 0));
    // The palette is 256 entries of three bytes. Comparing all 768 also checks that unused entries
    // are zero. The one colour reduces as 201 >> 2 = 50, 14 >> 2 = 3 and 99 >> 2 = 24.
    std::array<std::uint8_t, 768> expected{};
    expected[0] = 50;
    expected[1] = 3;
    expected[2] = 24;
    EXPECT_EQ(encoding.palette, expected);
    EXPECT_EQ(table.Bytes(), expected);
}

// Covers the upper end of the range: 255 >> 2 is 63, the largest 6-bit value, in the table, in the
// lookup's outputs and in the encoded bytes.
TEST(PaletteTest, WhiteBecomesTheTopCell) {
    ImageBuffer image = MakeImage(1, 1);
    SetPixel(image, 0, {255, 255, 255});
    PaletteTable table;
    ASSERT_EQ(GeneratePalette(table, &image), 1);
    EXPECT_EQ(table.palette[0], (Rgb{63, 63, 63}));
    std::uint8_t r = 0, g = 0, b = 0;
    EXPECT_EQ(NearestPaletteIndex(table, 255, 255, 255, r, g, b, true), 0);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{63, 63, 63}));
    const auto bytes = EncodePalette8(image).palette;
    EXPECT_EQ((Rgb{bytes[0], bytes[1], bytes[2]}), (Rgb{63, 63, 63}));
}

// 256 distinct cells, in scrambled pixel order and with varying low bits.
ImageBuffer Image256Cells(std::uint32_t extraPixels) {
    // The extra pixels at the end stay black. Cell (0, 0, 0) is already produced by i = 0, so they
    // add no new cell until a test recolours them.
    ImageBuffer image = MakeImage(256 + extraPixels, 1);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // 167 is odd, so multiplying by it modulo 256 visits each value of p exactly once, in
        // scrambled order.
        const std::uint32_t p = (i * 167) & 255;
        // Splits p into 2 bits for red and 3 each for green and blue, 4 * 8 * 8 = 256 cells. The
        // factors 21 and 9 stretch them over 0..63, and the largest component is 63 * 4 + 3 = 255.
        // For i = 1, p is 167, which gives red 63 * 4 + 1 = 253, green 36 and blue 180.
        SetPixel(image, i,
                 {static_cast<std::uint8_t>((p & 3) * 21 * 4 + (i & 3)),
                  static_cast<std::uint8_t>(((p >> 2) & 7) * 9 * 4 + ((i >> 2) & 3)),
                  static_cast<std::uint8_t>((p >> 5) * 9 * 4 + ((i >> 4) & 3))});
    }
    return image;
}

TEST(PaletteTest, ExactlyTwoHundredFiftySixCellsEachGetTheirOwnEntryInRedGreenBlueOrder) {
    const ImageBuffer image = Image256Cells(0);
    PaletteTable table;
    ASSERT_EQ(GeneratePalette(table, &image), 1);
    ASSERT_EQ(table.colourCount, 256u);
    for (std::size_t i = 1; i < 256; ++i) {
        const auto& a = table.palette[i - 1];
        const auto& b = table.palette[i];
        // Packs the three 6-bit components into one number with red most significant. A strict
        // comparison proves both the order and that no two entries are equal.
        EXPECT_LT(a[0] * 4096 + a[1] * 64 + a[2], b[0] * 4096 + b[1] * 64 + b[2]) << "entry " << i;
    }

    const Palette8Encoding encoding = EncodePalette8(image);
    EXPECT_EQ(encoding.coloursInUse, 256u);
    EXPECT_EQ(encoding.palette, table.Bytes());
    ASSERT_EQ(encoding.indices.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        // Each pixel must lead back to its own reduced colour, so this holds whatever order the
        // pixels come in.
        EXPECT_EQ(table.palette[encoding.indices[i]], Reduced(PixelRgb(image, i))) << "pixel " << i;
    }
    EXPECT_EQ(std::set<std::uint8_t>(encoding.indices.begin(), encoding.indices.end()).size(),
              256u);
}

// One cell over the limit switches GeneratePalette from one entry per cell to distribution,
// reported by 0. The test fixes no particular entries, only the bounds of the count and that each
// pixel gets the index the direct search finds.
TEST(PaletteTest, TwoHundredFiftySevenCellsAreDistributed) {
    ImageBuffer image = Image256Cells(1);
    SetPixel(image, 256, InCell(1, 1, 1));  // not among the 256 cells above
    PaletteTable table;
    EXPECT_EQ(GeneratePalette(table, &image), 0);
    EXPECT_FALSE(table.cubeValid);
    EXPECT_GT(table.colourCount, 0u);
    EXPECT_LE(table.colourCount, 256u);

    const Palette8Encoding encoding = EncodePalette8(image);
    ASSERT_EQ(encoding.indices.size(), 257u);
    for (std::size_t i = 0; i < 257; ++i) {
        EXPECT_EQ(encoding.indices[i], Direct(table, PixelRgb(image, i))) << "pixel " << i;
    }
}

TEST(PaletteTest, ColoursDifferingInTheTwoLowBitsShareAnIndex) {
    ImageBuffer image = MakeImage(4, 1);
    SetPixel(image, 0, {100, 200, 36});
    SetPixel(image, 1, {103, 203, 39});
    SetPixel(image, 2, {101, 202, 37});
    SetPixel(image, 3, {104, 200, 36});  // the next red cell
    const Palette8Encoding encoding = EncodePalette8(image);
    EXPECT_EQ(encoding.coloursInUse, 2u);
    // The first three pixels reduce to (25, 50, 9) and the last to (26, 50, 9), since 104 >> 2 is
    // 26. The lower red value sorts first and takes index 0.
    EXPECT_EQ(encoding.indices, (std::vector<std::uint8_t>{0, 0, 0, 1}));

    PaletteTable table = TableOf({{0, 0, 0}, {100, 200, 36}, {255, 255, 255}});
    // The same four variants of the cell must give entry 1 with the direct search, with the cube
    // and with the exact lookup.
    for (bool useCube : {false, true}) {
        for (int low = 0; low < 4; ++low) {
            const Rgb c = InCell(25, 50, 9, low);
            std::uint8_t r, g, b;
            EXPECT_EQ(NearestPaletteIndex(table, c[0], c[1], c[2], r, g, b, useCube), 1);
            EXPECT_EQ(ExactPaletteIndex(table, c[0], c[1], c[2]), 1);
        }
    }
}

TEST(PaletteTest, TiesGoToTheLowerIndex) {
    // The cell (11, 10, 10) is at squared distance 1 from (10, 10, 10) and (12, 10, 10), and the
    // cell (11, 11, 10) at 2 from both; the third entry is farther from either.
    const std::vector<Rgb> a = {InCell(10, 10, 10), InCell(12, 10, 10), InCell(40, 40, 40)};
    // The same entries in reverse, so the expected winner changes colour. A rule based on colour
    // rather than on index would pass one list and fail the other.
    const std::vector<Rgb> b = {InCell(40, 40, 40), InCell(12, 10, 10), InCell(10, 10, 10)};
    struct Case {
        std::vector<Rgb> entries;
        Rgb pixel;
        int index;
    };
    const Case cases[] = {{a, InCell(11, 10, 10, 3), 0},
                          {b, InCell(11, 10, 10, 3), 1},
                          {a, InCell(11, 11, 10), 0},
                          {b, InCell(11, 11, 10), 1}};
    for (const Case& c : cases) {
        for (bool useCube : {false, true}) {
            PaletteTable table = TableOf(c.entries);
            std::uint8_t r = 0, g = 0, bl = 0;
            EXPECT_EQ(
                NearestPaletteIndex(table, c.pixel[0], c.pixel[1], c.pixel[2], r, g, bl, useCube),
                c.index)
                << "cube " << useCube;
            // The outputs must describe the entry that won, in 6-bit form, not the pixel that was
            // looked up.
            EXPECT_EQ((Rgb{r, g, bl}), Reduced(c.entries[c.index]));
        }
    }
}

// 255 is also a valid index of a full palette, so the return value alone doesn't tell an empty
// table; colourCount does. ExactPaletteIndex has a distinct -1 for no match.
TEST(PaletteTest, EmptyPaletteGives255AndLeavesTheOutputsAlone) {
    for (bool useCube : {false, true}) {
        PaletteTable table;
        std::uint8_t r = 7, g = 8, b = 9;
        EXPECT_EQ(NearestPaletteIndex(table, 10, 20, 30, r, g, b, useCube), 255);
        EXPECT_EQ((Rgb{r, g, b}), (Rgb{7, 8, 9}));
    }
    EXPECT_EQ(ExactPaletteIndex(PaletteTable{}, 10, 20, 30), -1);
}

TEST(PaletteTest, ExactIndexIsTheFirstEqualEntry) {
    const PaletteTable table = TableOf({{8, 8, 8}, {40, 80, 120}, {43, 81, 122}});
    // 42, 83, 121 reduces to (10, 20, 30), as do entries 1 and 2, and the lower index is returned.
    EXPECT_EQ(ExactPaletteIndex(table, 42, 83, 121), 1);  // entries 1 and 2 are one cell
    // Blue 12 is cell 3 while entry 0 has 2, so a near neighbour doesn't count as exact.
    EXPECT_EQ(ExactPaletteIndex(table, 8, 8, 12), -1);
}

TEST(PaletteTest, MissingOrEmptyImageGivesMinusOneWithTheCountCleared) {
    const ImageBuffer wide = MakeImage(5, 0);
    const ImageBuffer tall = MakeImage(0, 5);
    // The cast gives the list one element type; a bare nullptr beside the two pointers would not
    // let it be deduced.
    for (const ImageBuffer* image : {static_cast<const ImageBuffer*>(nullptr), &wide, &tall}) {
        PaletteTable table = TableOf({{1, 2, 3}, {200, 100, 50}});
        std::uint8_t r, g, b;
        // Fills the cube first, so the check after GeneratePalette can see the flag go from true
        // to false.
        NearestPaletteIndex(table, 0, 0, 0, r, g, b, true);
        ASSERT_TRUE(table.cubeValid);
        EXPECT_EQ(GeneratePalette(table, image), -1);
        EXPECT_EQ(table.colourCount, 0u);
        EXPECT_FALSE(table.cubeValid);
    }
    const Palette8Encoding encoding = EncodePalette8(wide);
    EXPECT_TRUE(encoding.indices.empty());
    EXPECT_EQ(encoding.coloursInUse, 0u);
}

// Goes from 256 entries to one. Bytes() covers the whole palette, so any colour left behind the
// single new entry would show up.
TEST(PaletteTest, ReusedTableKeepsNoEntriesOfTheEarlierImage) {
    const ImageBuffer many = Image256Cells(0);
    ImageBuffer one = MakeImage(1, 1);
    SetPixel(one, 0, {4, 8, 12});
    PaletteTable table;
    ASSERT_EQ(GeneratePalette(table, &many), 1);
    ASSERT_EQ(GeneratePalette(table, &one), 1);
    std::array<std::uint8_t, 768> expected{};
    expected[0] = 1;
    expected[1] = 2;
    expected[2] = 3;
    EXPECT_EQ(table.Bytes(), expected);
}

// Traces the return values: 0 when the colour is in the table afterwards, whether added or found,
// and 1 when there is no room. Found takes precedence over full, but only if the duplicate check
// is asked for.
TEST(PaletteTest, AddPaletteColourReducesChecksDuplicatesAndStopsAt256) {
    PaletteTable table;
    EXPECT_EQ(AddPaletteColour(table, 255, 3, 128, true), 0);
    EXPECT_EQ(table.palette[0], (Rgb{63, 0, 32}));
    EXPECT_EQ(AddPaletteColour(table, 252, 0, 131, true), 0);  // the same cell: nothing added
    EXPECT_EQ(table.colourCount, 1u);
    EXPECT_EQ(AddPaletteColour(table, 252, 0, 131, false), 0);  // without the check it is added
    EXPECT_EQ(table.colourCount, 2u);

    // Two entries exist already, so the 254 values from 2 to 255 fill the table exactly.
    for (int i = 2; i < 256; ++i) {
        ASSERT_EQ(AddPaletteColour(table, static_cast<std::uint8_t>(i), 100, 100, false), 0);
    }
    ASSERT_EQ(table.colourCount, 256u);
    // A copy of the entries, to show that refused additions change nothing.
    const auto before = table.palette;
    EXPECT_EQ(AddPaletteColour(table, 1, 1, 1, false), 1);
    EXPECT_EQ(AddPaletteColour(table, 1, 1, 1, true), 1);
    EXPECT_EQ(AddPaletteColour(table, 255, 3, 128, true), 0);  // present: not a failure
    EXPECT_EQ(table.colourCount, 256u);
    EXPECT_EQ(table.palette, before);
}

TEST(PaletteTest, EveryPaletteChangeInvalidatesTheCube) {
    PaletteTable table = TableOf({InCell(0, 0, 0), InCell(63, 63, 63)});
    std::uint8_t r, g, b;
    // Looks up through the cube, which rebuilds it when the flag is false. The outputs are shared
    // by all calls and not examined.
    auto lookUp = [&](Rgb c) {
        return NearestPaletteIndex(table, c[0], c[1], c[2], r, g, b, true);
    };

    // Cell 30 is at squared distance 3 * 30 * 30 = 2700 from entry 0 and 3 * 33 * 33 = 3267 from
    // entry 1.
    EXPECT_EQ(lookUp(InCell(30, 30, 30)), 0);
    EXPECT_TRUE(table.cubeValid);
    EXPECT_EQ(AddPaletteColour(table, 0, 0, 0, true), 0);  // already present: no change
    EXPECT_TRUE(table.cubeValid);
    AddPaletteColour(table, 120, 120, 120, true);
    EXPECT_FALSE(table.cubeValid);
    EXPECT_EQ(lookUp(InCell(30, 30, 30)), 2);  // the cube was rebuilt with the new entry

    // The duplicate check has to be off here: with it the second identical colour would not be
    // added, the count would stop growing and the loop would not end.
    while (table.colourCount < 256)
        AddPaletteColour(table, 4, 4, 4, false);
    lookUp(InCell(1, 1, 1));
    ASSERT_TRUE(table.cubeValid);
    // The table is full and this colour absent, so the call fails, and yet the flag is cleared. A
    // refused addition costs a rebuild at the next cube lookup.
    EXPECT_EQ(AddPaletteColour(table, 8, 8, 8, true), 1);
    EXPECT_FALSE(table.cubeValid);

    lookUp(InCell(1, 1, 1));
    ASSERT_TRUE(table.cubeValid);
    const ImageBuffer image = NoiseImage(32, 32, 5);
    EXPECT_EQ(GeneratePalette(table, &image), 0);
    EXPECT_FALSE(table.cubeValid);
}

TEST(PaletteTest, CubeGivesTheDirectSearchForEveryColour) {
    // Distributed palettes of random images.
    for (std::uint32_t seed : {1u, 77u}) {
        const ImageBuffer image = NoiseImage(64, 64, seed);
        PaletteTable table;
        ASSERT_EQ(GeneratePalette(table, &image), 0);
        SCOPED_TRACE(testing::Message() << "noise " << seed << ", " << table.colourCount);
        ExpectCubeMatchesDirectSearch(table);
    }
    // A distributed palette crowded into one corner of the cube.
    {
        ImageBuffer image = MakeImage(64, 64);
        // 4096 pixels, each in a cell of its own, with all components in 0..15. Most of the cube
        // then lies far from the entries.
        for (std::size_t i = 0; i < 4096; ++i) {
            SetPixel(image, i,
                     InCell(static_cast<int>(i % 16), static_cast<int>(i / 16 % 16),
                            static_cast<int>(i / 256)));
        }
        PaletteTable table;
        ASSERT_EQ(GeneratePalette(table, &image), 0);
        SCOPED_TRACE("corner");
        ExpectCubeMatchesDirectSearch(table);
    }
    // A lattice of step 12 in scrambled order, plus duplicates of some of its points: cells
    // halfway between lattice values are equally near to up to eight entries, duplicates are
    // always tied, and index 255 is in use.
    {
        const int values[] = {2, 14, 26, 38, 50, 62};
        std::vector<Rgb> entries;
        for (int k = 0; k < 216; ++k) {
            // 97 shares no factor with 216, so p runs through all 216 lattice points once; its
            // base-6 digits choose the value on each axis.
            const int p = (k * 97) % 216;
            entries.push_back(InCell(values[p % 6], values[p / 6 % 6], values[p / 36]));
        }
        // 53 is coprime to 216 as well, so these are 40 different points, and 216 + 40 fills the
        // table to 256.
        for (int k = 0; k < 40; ++k)
            entries.push_back(entries[(k * 53) % 216]);
        PaletteTable table = TableOf(entries);
        ASSERT_EQ(table.colourCount, 256u);
        SCOPED_TRACE("lattice");
        ExpectCubeMatchesDirectSearch(table);
    }
    // One and two entries.
    {
        PaletteTable one = TableOf({InCell(5, 60, 33)});
        SCOPED_TRACE("one entry");
        ExpectCubeMatchesDirectSearch(one);
        PaletteTable two = TableOf({InCell(63, 0, 0), InCell(0, 0, 63)});
        SCOPED_TRACE("two entries");
        ExpectCubeMatchesDirectSearch(two);
    }
}

TEST(PaletteTest, CubeIsUsedOnlyAbove262144Pixels) {
    struct Case {
        std::uint32_t width, height;
        bool cube;
    };
    // 100 x 100 searches per colour cell, 512 x 512 fills a cube of its own, 513 x 512 the table's.
    for (const Case c : {Case{100, 100, false}, Case{512, 512, false}, Case{513, 512, true}}) {
        const ImageBuffer image = NoiseImage(c.width, c.height, c.width);
        PaletteTable table;
        const Palette8Encoding encoding = EncodePalette8(image, table);
        EXPECT_EQ(table.cubeValid, c.cube) << c.width << " x " << c.height;
        EXPECT_EQ(encoding.palette, table.Bytes());
        EXPECT_EQ(encoding.coloursInUse, table.colourCount);
        ASSERT_EQ(encoding.indices.size(), image.PixelCount());
        // The nearest entry depends only on the cell, so one search per cell is enough even for
        // 262,656 pixels; -1 marks a cell not searched yet.
        std::vector<int> direct(kColourCells, -1);  // each cell searched once
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < encoding.indices.size(); ++i) {
            const Rgb rgb = PixelRgb(image, i);
            // A reference into the cache, so the assignment on the next line is kept for later
            // pixels of the same cell.
            int& expected = direct[(rgb[0] >> 2) * 4096 + (rgb[1] >> 2) * 64 + (rgb[2] >> 2)];
            if (expected < 0) expected = Direct(table, rgb);
            if (encoding.indices[i] != expected) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u) << c.width << " x " << c.height;
    }
}

// Bit k of blue goes to leaf bit 3k + 2, of green to 3k + 1 and of red to 3k, so blue's top bit
// decides the first split and red's lowest bit the last.
TEST(ColourTreeTest, LeavesAreOrderedByInterleavedBitsBlueFirst) {
    // Cell addresses are R * 4096 + G * 64 + B.
    EXPECT_EQ(LeafOfCell(32), 1u << 17);         // blue bit 5
    EXPECT_EQ(LeafOfCell(32 * 64), 1u << 16);    // green bit 5
    EXPECT_EQ(LeafOfCell(32 * 4096), 1u << 15);  // red bit 5
    EXPECT_EQ(LeafOfCell(1), 1u << 2);
    EXPECT_EQ(LeafOfCell(4096), 1u);
    // Leaves in range with none seen twice mean that no two cells share a leaf; the last check
    // confirms CellOfLeaf as the inverse.
    std::vector<bool> seen(kTreeLeaves, false);
    for (std::uint32_t cell = 0; cell < kColourCells; ++cell) {
        const std::uint32_t leaf = LeafOfCell(cell);
        ASSERT_LT(leaf, kTreeLeaves);
        EXPECT_FALSE(seen[leaf]);
        seen[leaf] = true;
        ASSERT_EQ(CellOfLeaf(leaf), cell);
    }
}

// The share is n / count * first, rounded to an integer. Exact halves go to the even neighbour:
// 1/2 gives 0, 3/2 gives 2, and 5/2 = 2.5 gives 2 rather than 3.
TEST(ColourTreeTest, FirstChildShareDividesFirstAndRoundsHalvesToEven) {
    struct Case {
        std::uint32_t n;
        std::uint64_t count, first;
        std::uint32_t share;
    };
    const Case cases[] = {
        {1, 2, 1, 0},         {3, 2, 1, 2},
        {5, 2, 1, 2},         {3, 4, 1, 1},
        {256, 3, 1, 85},      {256, 3, 2, 171},
        {256, 5, 0, 0},       {256, 5, 5, 256},
        {256, 512, 256, 128}, {7, 1000000, 999999, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstChildShare(c.n, c.count, c.first), c.share)
            << c.n << " / " << c.count << " * " << c.first;
    }
    // 64 mantissa bits identify the extended format. Elsewhere long double has another precision
    // and these two results may differ, so they are checked only there.
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        // x87 extended precision: the quotient is rounded before the product, which moves these
        // exact halves (7.5 and 14.5) off the tie.
        EXPECT_EQ(FirstChildShare(10, 28, 21), 7u);
        EXPECT_EQ(FirstChildShare(29, 22, 11), 15u);
    }
}

TEST(ColourTreeTest, DistributesOverTheBlueSplitFirst) {
    // A1 (0, 0, 0) and A2 (1, 0, 0) in the lower blue half, told apart only by the last split
    // (red bit 0); B (0, 0, 32) with count 2 in the upper half.
    std::vector<std::uint32_t> histogram(kColourCells, 0);
    // Indices are cell addresses, so red 1 is at 4096 and blue 32 at 32. The four pixels split
    // evenly at the root, two in each blue half.
    histogram[0] = 1;
    histogram[1 * 4096] = 1;
    histogram[32] = 2;
    const ColourTree tree = BuildColourTree(histogram.data());
    ASSERT_EQ(tree.counts.size(), kTreeNodes);
    EXPECT_EQ(tree.counts[kTreeRoot], 4u);
    EXPECT_EQ(tree.counts[1], 2u);  // blue 0..31
    EXPECT_EQ(tree.counts[2], 2u);  // blue 32..63

    // The palette lists the expected entries in the order they are added, lower half before upper.
    struct Case {
        std::uint32_t n;
        std::vector<Rgb> palette;
    };
    const Rgb a1{0, 0, 0}, a2{1, 0, 0}, b{0, 0, 32};
    const Case cases[] = {
        {1, {b}},            // 1/4 * 2 = 0.5 -> 0 for the lower half
        {2, {a2, b}},        // 1 each; in the lower half 1/2 * 1 = 0.5 -> 0 for A1
        {3, {a1, a2, b}},    // 3/4 * 2 = 1.5 -> 2 for the lower half, 1 for each of A1, A2
        {256, {a1, a2, b}},  // a leaf adds one entry whatever it is given
    };
    for (const Case& c : cases) {
        PaletteTable table;
        DistributePalette(table, tree, kTreeRoot, c.n);
        // Stops here on a wrong count, because the loop below would otherwise compare entries that
        // were never added.
        ASSERT_EQ(table.colourCount, c.palette.size()) << "n = " << c.n;
        for (std::size_t i = 0; i < c.palette.size(); ++i) {
            EXPECT_EQ(table.palette[i], c.palette[i]) << "n = " << c.n << ", entry " << i;
        }
    }
}

TEST(ColourTreeTest, DistributedPaletteOfAKnownImage) {
    // P = (63, 63, 0) 256 times in the lower blue half. In the upper half one pixel of each cell
    // of the box blue 32..35, green 0..7, red 0..7, which is one node ten splits down. The root
    // gives 128 entries to each side; P takes one. The box halves its 128 down to pairs of leaves
    // told apart by red bit 0, where 1/2 * 1 = 0.5 rounds to 0: the odd-red cell of each pair is
    // the one taken, in the order green2 red2 blue1 green1 red1 blue0 green0 of the splits below
    // the box.
    ImageBuffer image = MakeImage(32, 16);
    // Runs on across both loops: 256 pixels of P and 8 * 8 * 4 = 256 of the box fill the 32 x 16
    // image exactly. With P that makes 257 cells, just enough to need distribution.
    std::size_t pixel = 0;
    for (int k = 0; k < 256; ++k)
        SetPixel(image, pixel++, InCell(63, 63, 0, k & 3));
    for (int r = 0; r < 8; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int b = 32; b < 36; ++b)
                SetPixel(image, pixel++, InCell(r, g, b, 2));
        }
    }
    // P comes first because its blue half is the lower one. The seven two-way loops then add 128
    // entries, 129 in all, with the outermost loop standing for the highest split.
    std::vector<Rgb> expected = {{63, 63, 0}};
    for (int g2 = 0; g2 < 2; ++g2)
        for (int r2 = 0; r2 < 2; ++r2)
            for (int b1 = 0; b1 < 2; ++b1)
                for (int g1 = 0; g1 < 2; ++g1)
                    for (int r1 = 0; r1 < 2; ++r1)
                        for (int b0 = 0; b0 < 2; ++b0)
                            for (int g0 = 0; g0 < 2; ++g0) {
                                // Red always ends in 1, since the even-red cell of each pair gets
                                // no entry.
                                expected.push_back({static_cast<std::uint8_t>(r2 * 4 + r1 * 2 + 1),
                                                    static_cast<std::uint8_t>(g2 * 4 + g1 * 2 + g0),
                                                    static_cast<std::uint8_t>(32 + b1 * 2 + b0)});
                            }

    PaletteTable table;
    ASSERT_EQ(GeneratePalette(table, &image), 0);
    ASSERT_EQ(table.colourCount, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table.palette[i], expected[i]) << "entry " << i;
    }
    // The entry just past the last used one is still zero.
    EXPECT_EQ(table.palette[expected.size()], (Rgb{0, 0, 0}));

    const Palette8Encoding encoding = EncodePalette8(image);
    EXPECT_EQ(encoding.coloursInUse, 129u);
    // Half of the box's cells have no entry of their own, so those pixels must take the nearest
    // one, as the direct search does.
    for (std::size_t i = 0; i < 512; ++i) {
        EXPECT_EQ(encoding.indices[i], Direct(table, PixelRgb(image, i))) << "pixel " << i;
    }
    EXPECT_EQ(encoding.indices[0], 0);
}

}  // namespace
}  // namespace texorel
