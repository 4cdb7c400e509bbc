#include "fixture_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "support/test_support.h"

namespace texorel::test {
namespace {

constexpr std::uint32_t k1Indexed = 0x30101, k4Indexed = 0x30402, k8Indexed = 0x30803,
                        k16Rgb = 0x21006, k24Rgb = 0x21808, k32Rgb = 0x22009;
constexpr PixelMatch kExact = PixelMatch::kExact, kJpeg = PixelMatch::kJpeg,
                     kOneLevel = PixelMatch::kOneLevel;

constexpr const char* kBmp16Fault =
    "16-bit BMP channels are widened by a shift alone (5 bits: 31 becomes 248, not 255), so "
    "white decodes as (248, 248, 248); Qt's BMP reader does this and DecodeImageFile passes it on";
constexpr const char* kWebpAlphaFault =
    "an animated WebP without alpha (its VP8X header has no alpha flag) is reported with the "
    "alpha flag and decoded to a 32-bit buffer: Qt's WebP reader gives ARGB32 for every "
    "animation, and GetImageInfo and DecodeImageFile take that for alpha";
constexpr const char* kShortBmpFault =
    "a BMP holding fewer pixel bytes than its header claims decodes as success: Qt's BMP reader "
    "stops at the end of the file and leaves the missing rows as the allocation held them "
    "(uninitialised memory), and DecodeImageFile returns 0 with that buffer";

}  // namespace

const std::vector<GoodFixture>& GoodFixtures() {
    static const std::vector<GoodFixture> fixtures = {
        // BMP and baseline JPEG: answered from the header, with the codes of the depth.
        {"bmp1.bmp", 1, 1, 1, k1Indexed, kExact},
        {"bmp4.bmp", 1, 1, 1, k4Indexed, kExact},
        {"bmp8.bmp", 1, 1, 1, k8Indexed, kExact},
        {"bmp16.bmp", 1, 1, 1, k16Rgb, kExact, false, kBmp16Fault},
        {"bmp16_565.bmp", 1, 1, 1, k16Rgb, kExact, false, kBmp16Fault},
        {"bmp24.bmp", 1, 1, 1, k24Rgb, kExact},
        {"bmp24_topdown.bmp", 1, 1, 1, k24Rgb, kExact, true},
        {"bmp32.bmp", 1, 1, 1, k32Rgb, kExact},
        {"jpeg_baseline.jpg", 1, 1, 1, k24Rgb, kJpeg},
        {"jpeg_gray.jpg", 1, 1, 1, k24Rgb, kJpeg},
        // Answered by the reader: progressive, and a JPEG that starts with its tables.
        {"jpeg_progressive.jpg", 1, 1, 1, k24Rgb, kJpeg},
        {"jpeg_no_app.jpg", 1, 1, 1, k24Rgb, kJpeg},
        {"png_rgb.png", 1, 1, 1, 0, kExact},
        {"png_rgba.png", 1, 1, 1, 0, kExact},
        // Palette images keep the indexed code of their depth, transparent entries or not,
        // though the reader decodes them to 8-bit indices or to colours.
        {"png_palette_trns.png", 1, 1, 1, k8Indexed, kExact},
        {"png_palette1_trns.png", 1, 1, 1, k1Indexed, kExact},
        {"png_palette4.png", 1, 1, 1, k4Indexed, kExact},
        {"png_gray.png", 1, 1, 1, 0, kExact},
        {"png_named_jpg.jpg", 1, 1, 1, 0, kExact},
        // Frames along Time; the GIF reader cannot jump, so frame n is reached by reading the
        // n frames before it. A GIF holds palette indices, whatever its frames decode to.
        {"gif_anim12.gif", 12, 1, 1, k8Indexed, kExact},
        {"gif_partial.gif", 3, 1, 1, k8Indexed, kExact},
        {"gif_transparent.gif", 1, 1, 1, k8Indexed, kExact},
        {"webp_anim.webp", 4, 1, 1, 0, kExact, false, kWebpAlphaFault},
        {"webp_still.webp", 1, 1, 1, 0, kExact},
        // Pages; the last page has alpha. Sizes along Resolution.
        {"tiff_3page.tif", 1, 1, 3, 0, kExact},
        // Random colours under random alpha, stored unassociated (by ImageMagick), associated
        // (premultiplied, so only division recovers them) and as an unspecified extra sample;
        // the same at 16 bits a sample; a palette of 16-bit entries.
        {"tiff_random_rgba.tif", 1, 1, 1, 0, kExact},
        {"tiff_associated.tif", 1, 1, 1, 0, kOneLevel},
        {"tiff_unspecified.tif", 1, 1, 1, 0, kExact},
        {"tiff_rgba16.tif", 1, 1, 1, 0, kOneLevel},
        {"tiff_tiled_rgba.tif", 1, 1, 1, 0, kExact},  // 52 x 28 in tiles of 16 x 16
        {"tiff_palette.tif", 1, 1, 1, 0, kOneLevel},
        // Palette and bilevel pages, uncompressed; the second palette page has its own size.
        {"tiff_palette4.tif", 1, 1, 1, k4Indexed, kExact},
        {"tiff_palette8.tif", 1, 1, 2, k8Indexed, kExact},
        {"tiff_bilevel.tif", 1, 1, 1, k1Indexed, kExact},
        {"ico_2sizes.ico", 1, 2, 1, 0, kExact},
        // Alpha in the other formats whose readers might premultiply: a PNG inside an icon and
        // inside an ICNS file, a 32-bit TGA and a lossless WebP of the random pixels.
        {"ico_png.ico", 1, 1, 1, 0, kExact},
        {"icns_png.icns", 1, 1, 1, 0, kExact},
        {"tga_rgba.tga", 1, 1, 1, 0, kExact},
        {"webp_alpha.webp", 1, 1, 1, 0, kExact},
    };
    return fixtures;
}

const GoodFixture& GoodFixtureNamed(const std::string& file) {
    for (const GoodFixture& fixture : GoodFixtures())
        if (file == fixture.file) return fixture;
    throw std::invalid_argument("no good fixture " + file);
}

std::int32_t FramesDimension(const GoodFixture& fixture) {
    if (fixture.page > 1) return 2;
    if (fixture.resolution > 1) return 1;
    return 0;
}

std::int64_t FrameCount(const GoodFixture& fixture) {
    return std::max({fixture.time, fixture.resolution, fixture.page});
}

std::string FixturePath(const std::string& file) {
    return std::string(TEXOREL_FIXTURES) + "/" + file;
}

std::vector<ExpectedFrame> ExpectedFrames(const std::string& file) {
    static const std::map<std::string, std::vector<ExpectedFrame>> manifest = [] {
        std::map<std::string, std::vector<ExpectedFrame>> frames;
        std::ifstream in(FixturePath("expected.txt"));
        std::string name;
        std::size_t index = 0;
        int alpha = 0;
        ExpectedFrame frame;
        while (in >> name >> index >> frame.width >> frame.height >> alpha) {
            frame.alpha = alpha != 0;
            std::vector<ExpectedFrame>& list = frames[name];
            if (list.size() != index) {
                ADD_FAILURE() << "expected.txt lists frame " << index << " of " << name
                              << " out of order";
                continue;
            }
            list.push_back(frame);
        }
        return frames;
    }();
    const auto found = manifest.find(file);
    if (found == manifest.end()) {
        ADD_FAILURE() << file << " is not in expected.txt; run tests/fixtures/make_fixtures.sh";
        return {};
    }
    std::vector<ExpectedFrame> frames = found->second;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].rgba = ReadBytes(FixturePath(file + "." + std::to_string(i) + ".rgba"));
        const std::size_t size = std::size_t{4} * static_cast<std::size_t>(frames[i].width) *
                                 static_cast<std::size_t>(frames[i].height);
        if (frames[i].rgba.size() != size) {
            ADD_FAILURE() << file << "." << i << ".rgba holds " << frames[i].rgba.size()
                          << " bytes, not " << size;
            return {};
        }
    }
    return frames;
}

std::string ComparePixels(const ImageBuffer& decoded, const ExpectedFrame& expected,
                          PixelMatch match) {
    if (decoded.width != static_cast<std::uint32_t>(expected.width) ||
        decoded.height != static_cast<std::uint32_t>(expected.height))
        return "size differs";
    if (decoded.pixels.size() != expected.rgba.size()) return "buffer size differs";
    const bool withAlpha = decoded.bitsPerPixel == 32;
    const int tolerance = match == PixelMatch::kJpeg ? 4 : match == PixelMatch::kOneLevel ? 1 : 0;
    std::size_t differing = 0;
    std::ostringstream first;
    for (std::uint32_t y = 0; y < decoded.height; ++y) {
        for (std::uint32_t x = 0; x < decoded.width; ++x) {
            const std::uint8_t* got = decoded.Pixel(x, y);
            const std::uint8_t* want =
                expected.rgba.data() + (std::size_t{y} * decoded.width + x) * 4;
            const int gotRgba[4] = {got[kRed], got[kGreen], got[kBlue], got[kAlpha]};
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same &= std::abs(gotRgba[c] - want[c]) <= tolerance;
            if (withAlpha) same &= std::abs(gotRgba[3] - want[3]) <= tolerance;
            if (!same && differing++ == 0)
                first << " first at (" << x << ", " << y << "): RGBA " << gotRgba[0] << " "
                      << gotRgba[1] << " " << gotRgba[2] << " " << gotRgba[3] << ", expected "
                      << int{want[0]} << " " << int{want[1]} << " " << int{want[2]} << " "
                      << int{want[3]};
        }
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ;" + first.str();
}

const std::vector<BrokenFixture>& BrokenFixtures() {
    // Header-only answers stand where the header is intact: the size of a BMP, baseline JPEG
    // or PNG whose pixels are damaged is still reported, and decoding fails.
    static const std::vector<BrokenFixture> fixtures = {
        {"bad_bmp_huge.bmp", 0, 1, 0, 2'000'000'000, 2'000'000'000},
        {"bad_bmp_claims_4000.bmp", 0, 1, 0, 4000, 4000, 1, nullptr, 0, kShortBmpFault},
        {"bad_bmp_truncated.bmp", 0, 1, 0, 7, 5, 1, nullptr, 0, kShortBmpFault},
        {"bad_bmp_header_cut.bmp", 0, 1, 1},
        {"bad_bmp_magic.bmp", 0, -2, 1},
        {"bad_bmp_depth7.bmp", 0, 1, 1},
        {"bad_empty.png", 0, -2, 1},
        // JPEG files are one image by their first bytes alone.
        {"bad_jpeg_truncated.jpg", 0, 1, 1},
        {"bad_jpeg_magic.jpg", 0, -2, 1},
        {"bad_jpeg_segment_past_end.jpg", 0, 1, 1},
        {"bad_jpeg_segment_loop.jpg", 0, 1, 1},
        {"bad_jpeg_huge.jpg", 0, 1, 0, 65535, 65535},
        {"bad_png_truncated.png", 0, 1, 0, 16, 12},
        {"bad_png_magic.png", 0, -2, 1},
        {"bad_png_huge.png", 0, std::nullopt, 1},
        // The frames before the cut survive.
        {"bad_gif_truncated.gif", 0, 3, 0, 0, 0, 3, "gif_anim12.gif", 3},
        {"bad_gif_huge_screen.gif", 0, 12, 1},
        {"bad_gif_no_frames.gif", 0, std::nullopt, 1},
        {"bad_text.gif", 0, -2, 1},
        {"bad_tiff_truncated.tif", 2, 1, 0, 0, 0, 3, "tiff_3page.tif", 1},
        {"bad_tiff_magic.tif", 2, -2, 1},
        {"bad_tiff_huge.tif", 2, 1, 0, 100000, 100000},
        // The last page points back at the first: three pages, and the count ends.
        {"bad_tiff_ifd_loop.tif", 2, 3, 0, 0, 0, 3, "tiff_3page.tif", 3},
        // The directory lists both sizes; the second one's pixels are cut off.
        {"bad_ico_truncated.ico", 1, 2, 0, 0, 0, 1, "ico_2sizes.ico", 1},
        {"bad_webp_truncated.webp", 0, -2, 1},
    };
    return fixtures;
}

std::string FaultNote(const char* fault) {
    return fault ? std::string("\n*** KNOWN FAULT of the imaging layer: ") + fault : "";
}

}  // namespace texorel::test
