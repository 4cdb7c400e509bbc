// extract --format png: the same pixels as the BMP files, with the alpha channel in the PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cli_runner.h"
#include "imaging/decode.h"
#include "mmp/pixels.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;

// Returns the decoded picture, or possibly a null pointer after a failed decode: EXPECT_EQ records
// the failure but does not stop, so callers check the pointer before using it.
std::unique_ptr<ImageBuffer> Decoded(const std::string& path) {
    InstallImageFileDecoder();
    std::unique_ptr<ImageBuffer> image;
    EXPECT_EQ(DecodeImage(path, 0, 0, image), 0) << path;
    return image;
}

// The colour type of a PNG file's header: 2 RGB, 6 RGBA.
int PngColourType(const std::string& path) {
    // The colour type is byte 25: 8 bytes of signature, 8 for the length and type of the first
    // chunk, 4 each for width and height, then the bit depth at 24. Hence the minimum of 26 bytes;
    // a file that is shorter or lacks the letters PNG gives -1, which equals no colour type.
    const Bytes bytes = ReadBytes(path);
    if (bytes.size() < 26 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return -1;
    return bytes[25];
}

TEST(CliExtractFormat, PngHoldsThePixelsOfTheBmpAndKeepsAlpha) {
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp");
    // Four bytes for each of 3x2 pixels, 24 in all. The cast keeps the low byte, so i = 8 gives
    // 307 and stores 51; the varied values make a swapped channel or a constant alpha visible.
    Bytes rgba;
    for (int i = 0; i < 4 * 3 * 2; ++i)
        rgba.push_back(static_cast<std::uint8_t>(i * 37 + 11));  // alpha bytes 0x6E, 0x02, ...
    // The nine bytes set the first three colours, (0, 7, 14), (21, 28, 35) and (42, 49, 56), which
    // are the ones the three pixels refer to.
    Bytes palette(768, 0);
    for (std::size_t i = 0; i < 9; ++i)
        palette[i] = static_cast<std::uint8_t>(7 * i);
    WriteBytes(mmp,
               MmpBytes({
                   EntrySpec{.name = "alpha", .kind = 5, .width = 3, .height = 2, .pixels = rgba},
                   EntrySpec{.name = "rgb", .kind = 4, .width = 5, .height = 3},
                   EntrySpec{.name = "pal",
                             .kind = 1,
                             .width = 3,
                             .height = 1,
                             .pixels = {0, 1, 2},
                             .palette = palette,
                             .coloursInUse = 3},
               }));
    const std::string bmps = dir.File("bmp"), pngs = dir.File("png");
    fs::create_directories(bmps);
    fs::create_directories(pngs);
    const CliRun bmp = RunCli({"extract", mmp, "-o", bmps});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    const CliRun png = RunCli({"extract", mmp, "-o", pngs, "--format", "png"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "3 of 3 images unpacked, 0 images renamed\n");

    // Only the image with an alpha channel may become RGBA. The palette image is written as plain
    // RGB and not as an indexed PNG, which would have colour type 3.
    const struct {
        const char* name;
        int colourType;
    } cases[] = {{"alpha", 6}, {"rgb", 2}, {"pal", 2}};
    for (const auto& c : cases) {
        const std::string pngFile = pngs + "/" + c.name + ".png";
        EXPECT_FALSE(fs::exists(pngs + "/" + c.name + ".bmp")) << c.name;
        EXPECT_EQ(PngColourType(pngFile), c.colourType) << c.name;
        const std::unique_ptr<ImageBuffer> fromBmp = Decoded(bmps + "/" + c.name + ".bmp");
        const std::unique_ptr<ImageBuffer> fromPng = Decoded(pngFile);
        ASSERT_TRUE(fromBmp && fromPng) << c.name;
        EXPECT_EQ(fromPng->width, fromBmp->width) << c.name;
        EXPECT_EQ(fromPng->height, fromBmp->height) << c.name;
        EXPECT_EQ(fromPng->bitsPerPixel, c.colourType == 6 ? 32u : 24u) << c.name;
        // The sizes are asserted first because the loop below uses one index for both buffers.
        ASSERT_EQ(fromPng->pixels.size(), fromBmp->pixels.size()) << c.name;
        for (std::size_t i = 0; i < fromPng->pixels.size(); ++i) {
            // A decoded pixel takes four bytes even where bitsPerPixel is 24, so i % 4 is the
            // channel within the pixel.
            if (i % 4 == kAlpha) continue;  // the BMP reader takes no alpha; checked below
            ASSERT_EQ(fromPng->pixels[i], fromBmp->pixels[i]) << c.name << " byte " << i;
        }
    }
    // The alpha bytes are the stored ones, not made opaque or premultiplied.
    const std::unique_ptr<ImageBuffer> alpha = Decoded(pngs + "/alpha.png");
    ASSERT_TRUE(alpha);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) {
            // Rows hold three pixels of four bytes: pixel (2, 1) starts at (1 * 3 + 2) * 4 = 20
            // and has its alpha at byte 23. The decoded buffer has its own channel order, so it is
            // read through kRed and kAlpha.
            const std::uint8_t* stored = rgba.data() + (y * 3 + x) * 4;  // R, G, B, A
            const std::uint8_t* pixel = alpha->Pixel(x, y);
            EXPECT_EQ(pixel[kRed], stored[0]);
            EXPECT_EQ(pixel[kAlpha], stored[3]) << x << "," << y;
        }
}

TEST(CliExtractFormat, AlphaPicturesTakeTheFormatAndOtherFormatsAreRefused) {
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp");
    WriteBytes(mmp, MmpBytes({EntrySpec{.name = "a", .kind = 5, .width = 2, .height = 2}}));
    // Here the format is joined with an equals sign, while the test above passes it as a separate
    // word; both spellings must work.
    const CliRun run = RunCli({"extract", mmp, "-o", dir.path(), "--format=png", "--alpha"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The alpha channel becomes a picture of its own, named with "(mask)". It is plain RGB,
    // although the image it comes from has kind 5.
    EXPECT_EQ(PngColourType(dir.File("a(mask).png")), 2);
    EXPECT_FALSE(fs::exists(dir.File("a(mask).bmp")));
    EXPECT_TRUE(IsUsageError(RunCli({"extract", mmp, "-o", dir.path(), "--format", "jpeg"})));
}

}  // namespace
}  // namespace texorel::test
