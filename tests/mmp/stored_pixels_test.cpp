// BMP files written straight from the stored pixels of MMP entries, against the decoded path.
#include <gtest/gtest.h>

#include <filesystem>

#include "mmp/bmp_writer.h"
#include "mmp/pixels.h"
#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;
using test::EntrySpec;
using test::MmpBytes;

// Bytes that differ from pixel to pixel and component to component, every value from 0 to 255.
Bytes Noise(std::size_t length, std::uint32_t seed) {
    Bytes bytes(length);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// Every kind at widths around the eight pixels the R, G, B rows are turned in at once, with
// and without pad bytes, over several rows so that the bottom-up order shows.
TEST(StoredPixels, WriteTheFileTheDecodedBufferGives) {
    test::TempDir dir;
    std::vector<EntrySpec> entries;
    std::uint32_t seed = 1;
    for (const std::uint32_t kind : {1u, 4u, 5u}) {
        for (const std::uint32_t width : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 16u, 17u, 23u}) {
            for (const std::uint32_t height : {0u, 1u, 3u}) {
                EntrySpec entry{.name = std::to_string(entries.size()),
                                .kind = kind,
                                .width = width,
                                .height = height};
                const std::size_t perPixel = kind == 1 ? 1 : kind == 4 ? 3 : 4;
                entry.pixels = Noise(std::size_t{width} * height * perPixel, ++seed);
                // Components above 63 too: times 4 they keep their low eight bits.
                if (kind == 1) entry.palette = Noise(768, ++seed);
                entries.push_back(entry);
            }
        }
    }
    const std::string path = dir.File("all.mmp");
    test::WriteBytes(path, MmpBytes(entries));

    StoredPixels stored;  // one object for all, as a run of unpacking uses it
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntrySpec& entry = entries[i];
        SCOPED_TRACE("kind " + std::to_string(entry.kind) + ", " + std::to_string(entry.width) +
                     " x " + std::to_string(entry.height));
        const auto index = static_cast<std::int32_t>(i);
        std::unique_ptr<ImageBuffer> decoded;
        ASSERT_EQ(DecodeImage(path, index, 0, decoded), 0);
        ASSERT_EQ(WriteBmp(*decoded, dir.File("decoded.bmp")), 0);
        ASSERT_EQ(ReadStoredPixels(path, index, stored), 0);
        EXPECT_EQ(stored.kind, entry.kind);
        ASSERT_EQ(WriteBmp(stored, dir.File("stored.bmp")), 0);
        const Bytes expected = test::ReadBytes(dir.File("decoded.bmp"));
        ASSERT_EQ(test::ReadBytes(dir.File("stored.bmp")), expected);
        ASSERT_GE(expected.size(), 54u);
        EXPECT_EQ(expected[28], entry.kind == 5 ? 32 : 24);
    }
}

TEST(StoredPixels, PaletteAndChannelOrderOfTheFile) {
    test::TempDir dir;
    Bytes palette(768, 0);
    palette[3 * 2 + 0] = 63;  // entry 2: R 63, G 65 (260 in eight bits: 4), B 1
    palette[3 * 2 + 1] = 65;
    palette[3 * 2 + 2] = 1;
    const std::string path = dir.File("p.mmp");
    test::WriteBytes(
        path,
        MmpBytes(
            {EntrySpec{.name = "p",
                       .kind = 1,
                       .width = 1,
                       .height = 2,
                       .pixels = {2, 0},
                       .palette = palette},
             EntrySpec{
                 .name = "rgb", .kind = 4, .width = 1, .height = 2, .pixels = {1, 2, 3, 4, 5, 6}},
             EntrySpec{.name = "rgba", .kind = 5, .pixels = {1, 2, 3, 4}}}));
    StoredPixels stored;
    const struct {
        std::int32_t index;
        Bytes rows;  // from offset 54: the bottom row first, each padded to four bytes
    } cases[] = {
        {0, {0, 0, 0, 0, 4, 4, 252, 0}},
        {1, {6, 5, 4, 0, 3, 2, 1, 0}},
        {2, {3, 2, 1, 4}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadStoredPixels(path, c.index, stored), 0);
        ASSERT_EQ(WriteBmp(stored, dir.File("o.bmp")), 0);
        const Bytes bmp = test::ReadBytes(dir.File("o.bmp"));
        ASSERT_EQ(bmp.size(), 54 + c.rows.size()) << c.index;
        EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.end()), c.rows) << c.index;
    }
}

TEST(StoredPixels, ResultCodesAreThoseOfDecodeImage) {
    test::TempDir dir;
    const std::string path = dir.File("c.mmp");
    test::WriteBytes(path, MmpBytes({EntrySpec{.name = "a", .width = 2, .height = 2}}));
    Bytes cut = MmpBytes({EntrySpec{.name = "a"}, EntrySpec{.name = "b", .width = 9, .height = 9}});
    cut.resize(cut.size() - 1);
    test::WriteBytes(dir.File("cut.mmp"), cut);
    test::WriteBytes(dir.File("bad.mmp"), {2, 0, 0, 0});
    const struct {
        std::string path;
        std::int32_t index;
        int expected;
    } cases[] = {
        {path, 1, 3},
        {path, -1, 1},
        {dir.File("bad.mmp"), 0, 1},
        {dir.File("missing.mmp"), 0, 2},
        {dir.File("cut.mmp"), 1, 1},
        {dir.File("cut.mmp"), 0, 0},
    };
    StoredPixels stored;
    for (const auto& c : cases) {
        ASSERT_EQ(ReadStoredPixels(path, 0, stored), 0);  // a block from an earlier read
        std::unique_ptr<ImageBuffer> decoded;
        EXPECT_EQ(DecodeImage(c.path, c.index, 0, decoded), c.expected) << c.path << c.index;
        EXPECT_EQ(ReadStoredPixels(c.path, c.index, stored), c.expected) << c.path << c.index;
        if (c.expected != 0) {
            EXPECT_EQ(stored.kind, 0u);
        }
    }
    // Nothing is written for pixels that hold no image.
    EXPECT_EQ(WriteBmp(stored = StoredPixels{}, dir.File("none.bmp")), -2);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.bmp")));
}

// A file in the way is replaced whole, whether it is longer or shorter than the new one.
TEST(WriteBmp, ReplacesAFileInTheWay) {
    test::TempDir dir;
    const std::string path = dir.File("c.mmp");
    test::WriteBytes(path, MmpBytes({EntrySpec{.name = "a", .width = 3, .height = 2}}));
    StoredPixels stored;
    ASSERT_EQ(ReadStoredPixels(path, 0, stored), 0);
    const std::unique_ptr<ImageBuffer> image = [&] {
        std::unique_ptr<ImageBuffer> decoded;
        EXPECT_EQ(DecodeImage(path, 0, 0, decoded), 0);
        return decoded;
    }();
    ASSERT_TRUE(image);
    ASSERT_EQ(WriteBmp(*image, dir.File("fresh.bmp")), 0);
    const Bytes expected = test::ReadBytes(dir.File("fresh.bmp"));
    for (const std::size_t before : {std::size_t{10}, std::size_t{500}}) {
        test::WriteBytes(dir.File("old.bmp"), Bytes(before, 0xEE));
        ASSERT_EQ(WriteBmp(stored, dir.File("old.bmp")), 0);
        EXPECT_EQ(test::ReadBytes(dir.File("old.bmp")), expected) << before;
        test::WriteBytes(dir.File("old.bmp"), Bytes(before, 0xEE));
        ASSERT_EQ(WriteBmp(*image, dir.File("old.bmp")), 0);
        EXPECT_EQ(test::ReadBytes(dir.File("old.bmp")), expected) << before;
    }
}

}  // namespace
}  // namespace texorel
