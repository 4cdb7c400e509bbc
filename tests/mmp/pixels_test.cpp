/*
 * Checks the way from stored pixels to an ImageBuffer and out again: decoding entries of small
 * files written to a temporary directory, converting and masking alpha in memory, and writing BMP
 * files whose bytes are read back. Buffers hold B, G, R, A for each pixel, while the stored
 * entries use R, G, B, so many expected values are the input with red and blue swapped. The
 * decoder for image files is a shared setting, so the test that installs one removes it again.
 */
#include "mmp/pixels.h"

#include <gtest/gtest.h>

#include "mmp/bmp_writer.h"
#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;
using test::EntrySpec;
using test::MmpBytes;

TEST(DecodeImage, ConvertsEachKind) {
    test::TempDir dir;
    Bytes palette(768, 0);
    // Three bytes per entry, so entry 7 starts at byte 21. Components are 6-bit and come out
    // multiplied by 4: 63 becomes 252, 1 becomes 4 and 32 becomes 128.
    palette[3 * 7 + 0] = 63;  // entry 7: R 63, G 1, B 32
    palette[3 * 7 + 1] = 1;
    palette[3 * 7 + 2] = 32;
    const std::string path = dir.File("k.mmp");
    test::WriteBytes(path,
                     MmpBytes({EntrySpec{.name = "p",
                                         .kind = 1,
                                         .width = 2,
                                         .height = 1,
                                         .pixels = {7, 0},
                                         .palette = palette},
                               EntrySpec{.name = "rgb", .kind = 4, .pixels = {10, 20, 30}},
                               EntrySpec{.name = "rgba", .kind = 5, .pixels = {10, 20, 30, 40}}}));
    std::unique_ptr<ImageBuffer> out;
    ASSERT_EQ(DecodeImage(path, 0, 0, out), 0);
    EXPECT_EQ(out->bitsPerPixel, 24u);
    // Index 7 gives B 128, G 4, R 252 and index 0 gives black; alpha is 255 for both because a
    // palette entry carries none.
    EXPECT_EQ(out->pixels, (Bytes{128, 4, 252, 255, 0, 0, 0, 255}));
    ASSERT_EQ(DecodeImage(path, 1, 0, out), 0);
    EXPECT_EQ(out->bitsPerPixel, 24u);
    EXPECT_EQ(out->pixels, (Bytes{30, 20, 10, 255}));
    ASSERT_EQ(DecodeImage(path, 2, 2, out), 0);  // the dimension matters for image files only
    EXPECT_EQ(out->bitsPerPixel, 32u);
    EXPECT_EQ(out->pixels, (Bytes{30, 20, 10, 40}));
}

TEST(DecodeImage, ResultCodes) {
    test::TempDir dir;
    const std::string path = dir.File("c.mmp");
    test::WriteBytes(path, MmpBytes({EntrySpec{.name = "a"}}));
    Bytes cut = MmpBytes({EntrySpec{.name = "a"}, EntrySpec{.name = "b", .width = 9, .height = 9}});
    // Removes the last byte, which damages entry 1 but leaves entry 0 whole.
    cut.resize(cut.size() - 1);
    test::WriteBytes(dir.File("cut.mmp"), cut);
    test::WriteBytes(dir.File("bad.mmp"), {2, 0, 0, 0});
    test::WriteBytes(dir.File("picture.png"), {1, 2, 3, 4});

    // Starts out non-null and is refilled after each case, so finding it empty proves that the
    // failing call cleared it.
    std::unique_ptr<ImageBuffer> out = std::make_unique<ImageBuffer>();
    const struct {
        std::string path;
        std::int32_t index, dimension;
        int expected;
    } cases[] = {
        {path, 1, 0, 3},   // index equal to the count
        {path, -1, 0, 1},  // negative index
        {path, 0, -1, 1},  // negative dimension
        {dir.File("bad.mmp"), 0, 0, 1},
        {dir.File("missing.mmp"), 0, 0, 2},
        {dir.File("cut.mmp"), 1, 0, 1},      // pixels cut short: refused before any allocation
        {dir.File("picture.png"), 0, 0, 1},  // no decoder for image files installed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeImage(c.path, c.index, c.dimension, out), c.expected) << c.path << c.index;
        EXPECT_FALSE(out);
        out = std::make_unique<ImageBuffer>();
    }
    // The file with the cut second entry still yields its first one, so the damage is confined to
    // the entry asked for.
    EXPECT_EQ(DecodeImage(dir.File("cut.mmp"), 0, 0, out), 0);
}

TEST(DecodeImage, ImageFilesGoToTheInstalledDecoder) {
    std::string seen;
    SetImageFileDecoder([&seen](std::string_view path, std::int32_t index, std::int32_t dimension,
                                std::unique_ptr<ImageBuffer>& out) {
        seen = std::string(path) + "/" + std::to_string(index) + "/" + std::to_string(dimension);
        // Leaves a buffer in out even when the result is 3, which lets the last check show that
        // DecodeImage discards it.
        out = ImageBuffer::Create(24, 1, 1);
        return index == 0 ? 0 : 3;
    });
    std::unique_ptr<ImageBuffer> out;
    EXPECT_EQ(DecodeImage("a.gif", 0, 1, out), 0);
    EXPECT_EQ(seen, "a.gif/0/1");
    EXPECT_TRUE(out);
    EXPECT_EQ(DecodeImage("a.gif", 4, 0, out), 3);
    EXPECT_FALSE(out);  // whatever the decoder left is dropped on failure
    // The installed decoder refers to the local string seen, which dies with this test, and
    // ResultCodes relies on no decoder being set.
    SetImageFileDecoder({});
}

// The second argument alone decides the layout: the same buffer gives three bytes per pixel for 4
// and four for 5, with red and blue swapped in both.
TEST(Pixels, EncodeRgbDropsOrKeepsAlpha) {
    ImageBuffer image;
    image.width = 2;
    image.height = 1;
    image.pixels = {1, 2, 3, 4, 5, 6, 7, 8};  // B, G, R, A
    EXPECT_EQ(EncodeRgb(image, 4), (std::vector<std::uint8_t>{3, 2, 1, 7, 6, 5}));
    EXPECT_EQ(EncodeRgb(image, 5), (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(Pixels, AlphaMaskCoversTheTopLeftOverlapOnly) {
    ImageBuffer target = test::PatternImage(24, 3, 3);
    const ImageBuffer before = target;
    ImageBuffer mask = test::PatternImage(24, 2, 5);  // narrower and taller
    ApplyAlphaMask(&target, &mask);
    EXPECT_EQ(target.bitsPerPixel, 32u);
    for (std::uint32_t y = 0; y < 3; ++y) {
        // The mask is 2 x 5 and the target 3 x 3, so alpha changes only for x < 2. Column 2 keeps
        // its own, and the mask's rows 3 and 4 are ignored.
        for (std::uint32_t x = 0; x < 3; ++x) {
            const std::uint8_t expected =
                x < 2 ? mask.Pixel(x, y)[kRed] : before.Pixel(x, y)[kAlpha];
            EXPECT_EQ(target.Pixel(x, y)[kAlpha], expected) << x << "," << y;
            EXPECT_EQ(target.Pixel(x, y)[kRed], before.Pixel(x, y)[kRed]);
        }
    }
    // A null mask leaves the buffer as it was, whereas an empty one still switches it to 32 bits
    // without altering a pixel.
    ImageBuffer untouched = before;
    ApplyAlphaMask(&untouched, nullptr);
    EXPECT_EQ(untouched.bitsPerPixel, 24u);
    const ImageBuffer empty = test::PatternImage(24, 0, 0);
    ApplyAlphaMask(&untouched, &empty);
    EXPECT_EQ(untouched.bitsPerPixel, 32u);  // marked even when nothing overlaps
    EXPECT_EQ(untouched.pixels, before.pixels);
}

TEST(Pixels, AlphaToGrayShowsTheAlphaChannel) {
    const ImageBuffer source = test::PatternImage(32, 4, 1);  // A = 255 - x
    const std::unique_ptr<ImageBuffer> gray = AlphaToGray(source);
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->bitsPerPixel, 24u);
    // Alpha runs 255, 254, 253, 252 and is repeated in blue, green and red; the result's own alpha
    // is 255 throughout.
    EXPECT_EQ(gray->pixels, (Bytes{255, 255, 255, 255, 254, 254, 254, 255, 253, 253, 253, 255, 252,
                                   252, 252, 255}));
}

TEST(WriteBmp, TwentyFourBitRowsArePaddedAndBottomUp) {
    test::TempDir dir;
    const ImageBuffer image = test::PatternImage(24, 3, 2);
    ASSERT_EQ(WriteBmp(image, dir.File("a.bmp")), 0);
    const Bytes bmp = test::ReadBytes(dir.File("a.bmp"));
    // Three pixels take 9 bytes, padded to 12 as BMP rows must be multiples of four: 54 + 2 * 12 =
    // 78.
    ASSERT_EQ(bmp.size(), 78u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Six 32-bit fields from offset 2: file size, reserved, offset of the pixels, size of the info
    // header, width and height. The positive height means that rows are stored bottom-up.
    const std::uint32_t header[] = {78, 0, 54, 40, 3, 2};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(test::GetU32(bmp, 2 + 4 * i), header[i]) << i;
    // Offset 26 is the plane count, 28 the bits per pixel, 30 the compression (0 for none) and 34
    // the size of the pixel data including padding.
    EXPECT_EQ(bmp[26], 1);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(test::GetU32(bmp, 30), 0u);
    EXPECT_EQ(test::GetU32(bmp, 34), 24u);
    for (std::size_t offset = 38; offset < 54; offset += 4)
        EXPECT_EQ(test::GetU32(bmp, offset), 0u);
    // The first stored row is the bottom one (y = 1): B = x, G = 1, R = x + 1.
    EXPECT_EQ((Bytes(bmp.begin() + 54, bmp.begin() + 63)), (Bytes{0, 1, 1, 1, 1, 2, 2, 1, 3}));
    // The top row starts at 54 + 12 = 66, after the three padding bytes of the first.
    EXPECT_EQ((Bytes(bmp.begin() + 66, bmp.begin() + 75)), (Bytes{0, 0, 0, 1, 0, 1, 2, 0, 2}));
}

TEST(WriteBmp, ThirtyTwoBitKeepsAlpha) {
    test::TempDir dir;
    ImageBuffer image = test::PatternImage(32, 1, 1);
    image.pixels = {1, 2, 3, 4};
    ASSERT_EQ(WriteBmp(image, dir.File("b.bmp")), 0);
    const Bytes bmp = test::ReadBytes(dir.File("b.bmp"));
    // One pixel of four bytes needs no padding: 54 + 4 = 58.
    ASSERT_EQ(bmp.size(), 58u);
    EXPECT_EQ(bmp[28], 32);
    EXPECT_EQ((Bytes(bmp.begin() + 54, bmp.end())), (Bytes{1, 2, 3, 4}));
    // A file that can't be created, here because its directory doesn't exist, is reported as -2.
    EXPECT_EQ(WriteBmp(image, dir.File("no/such/dir/b.bmp")), -2);
}

}  // namespace
}  // namespace texorel
