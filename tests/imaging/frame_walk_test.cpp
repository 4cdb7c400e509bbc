// The frames of files whose reader cannot jump: decoding them one after the other with one kept
// reader, in any order, and what is remembered of a file once it changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture_catalog.h"
#include "imaging/decode.h"
#include "imaging/image_info.h"
#include "imaging/keep_frame_readers.h"
#include "support/test_support.h"

namespace texorel {
namespace {

namespace fs = std::filesystem;
using test::ExpectedFrame;
using test::FixturePath;

// Decodes `frame` of `path` and compares it with frame `expected` of the independent decoder's
// frames of `fixture`.
void ExpectFrame(const std::string& path, int frame, const std::string& fixture, int expected) {
    SCOPED_TRACE(path + " frame " + std::to_string(frame));
    const std::vector<ExpectedFrame> frames = test::ExpectedFrames(fixture);
    ASSERT_LT(static_cast<std::size_t>(expected), frames.size());
    std::unique_ptr<ImageBuffer> buffer;
    ASSERT_EQ(DecodeImageFile(path, frame, 0, buffer), 0);
    EXPECT_EQ(test::ComparePixels(*buffer, frames[static_cast<std::size_t>(expected)],
                                  test::GoodFixtureNamed(fixture).match),
              "");
}

TEST(KeptFrameReaders, EveryFrameComesRightInAnyOrder) {
    const struct {
        const char* file;
        std::vector<int> order;
    } cases[] = {
        // Forward one by one, forward with gaps, backwards, the same frame twice, the last.
        {"gif_anim12.gif", {0, 1, 2, 3, 5, 9, 4, 4, 0, 11, 6}},
        {"gif_partial.gif", {0, 2, 1, 2}},
        {"webp_anim.webp", {1, 2, 0, 3}},
        {"tiff_3page.tif", {0, 2, 1}},
    };
    const KeepFrameReaders keep;
    for (const auto& c : cases) {
        const test::GoodFixture& fixture = test::GoodFixtureNamed(c.file);
        const std::int32_t along = test::FramesDimension(fixture);
        for (int frame : c.order) {
            if (along == 0) {
                ExpectFrame(FixturePath(c.file), frame, c.file, frame);
                continue;
            }
            std::unique_ptr<ImageBuffer> buffer;
            ASSERT_EQ(DecodeImageFile(FixturePath(c.file), frame, along, buffer), 0);
            EXPECT_EQ(test::ComparePixels(
                          *buffer, test::ExpectedFrames(c.file)[static_cast<std::size_t>(frame)],
                          fixture.match),
                      "")
                << c.file << " frame " << frame;
        }
    }
    // Another file between two frames of one, and the frame after the last.
    ExpectFrame(FixturePath("gif_anim12.gif"), 7, "gif_anim12.gif", 7);
    ExpectFrame(FixturePath("gif_partial.gif"), 1, "gif_partial.gif", 1);
    ExpectFrame(FixturePath("gif_anim12.gif"), 8, "gif_anim12.gif", 8);
    std::unique_ptr<ImageBuffer> buffer;
    EXPECT_EQ(DecodeImageFile(FixturePath("gif_anim12.gif"), 12, 0, buffer), 3);
}

// A file that changes after its frames were read is read again: by the decoder that kept its
// reader, and by the information that remembered its frames.
TEST(KeptFrameReaders, AChangedFileIsReadAgain) {
    test::TempDir dir;
    const std::string gif = dir.File("anim.gif");
    fs::copy_file(FixturePath("gif_anim12.gif"), gif);
    const KeepFrameReaders keep;
    ExpectFrame(gif, 0, "gif_anim12.gif", 0);
    ImageInfo info;
    ASSERT_EQ(GetImageInfo(gif, 11, 0, info), 0);
    EXPECT_EQ(GetImageCount(gif, 0), 12);

    // Rewritten in place: the same file, other frames.
    test::WriteBytes(gif, test::ReadBytes(FixturePath("gif_partial.gif")));
    ExpectFrame(gif, 1, "gif_partial.gif", 1);
    EXPECT_EQ(GetImageCount(gif, 0), 3);
    EXPECT_EQ(GetImageInfo(gif, 11, 0, info), 1);
    ASSERT_EQ(GetImageInfo(gif, 2, 0, info), 0);
    EXPECT_EQ(info.width, 10);
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(GetFramesInfo(gif, 0).size(), 3u);

    // Replaced by another file under the same name.
    const std::string other = dir.File("other.gif");
    fs::copy_file(FixturePath("gif_anim12.gif"), other);
    fs::rename(other, gif);
    ExpectFrame(gif, 2, "gif_anim12.gif", 2);
    EXPECT_EQ(GetFramesInfo(gif, 0).size(), 12u);
}

TEST(FramesInfo, OneEntryForEveryFrameThatCanBeRead) {
    const struct {
        const char* file;
        std::int32_t dimension;
        std::size_t frames;
        std::uint32_t format;  // of every frame; 0: not checked
    } cases[] = {
        {"gif_anim12.gif", 0, 12, 0x30803},
        {"gif_anim12.gif", 2, 1, 0x30803},
        {"tiff_palette8.tif", 2, 2, 0x30803},
        {"bmp4.bmp", 0, 1, 0x30402},
        {"bad_gif_truncated.gif", 0, 3, 0x30803},  // the frames before the cut
        {"bad_text.gif", 0, 0, 0},
        {"missing.gif", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<ImageInfo> frames = GetFramesInfo(FixturePath(c.file), c.dimension);
        ASSERT_EQ(frames.size(), c.frames);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ImageInfo one;
            ASSERT_EQ(
                GetImageInfo(FixturePath(c.file), static_cast<std::int32_t>(i), c.dimension, one),
                0);
            EXPECT_EQ(frames[i].width, one.width);
            EXPECT_EQ(frames[i].height, one.height);
            EXPECT_EQ(frames[i].count, one.count);
            EXPECT_EQ(frames[i].pixelFormat, c.format) << std::hex << frames[i].pixelFormat;
        }
    }
}

}  // namespace
}  // namespace texorel
