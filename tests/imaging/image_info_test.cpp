// GetImageCount, GetImageInfo and GetObjectInfo on every fixture, against what the independent
// decoder found in them, and on images inside an MMP file.
#include "imaging/image_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>

#include "fixture_catalog.h"
#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "support/test_support.h"

namespace texorel {
namespace {

using test::ExpectedFrame;
using test::FaultNote;
using test::FixturePath;
using test::GoodFixture;

// Set in 0x6200A, the code expected of the "glass" image below, and clear in 0x21808.
constexpr std::uint32_t kAlphaFlag = 0x40000;
// Indexed by the dimension number: 0 is Time, 1 Resolution, 2 Page.
constexpr const char* kDimensionWords[] = {"Time", "Resolution", "Page"};

// Dimension 0 and frame 3 give "Time0000000003". The dimension must be 0 to 2, as it indexes the
// word table unchecked. Ten digits and the terminator fit the buffer with room to spare.
std::string FrameName(std::int32_t dimension, std::int64_t frame) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(frame));
    return std::string(kDimensionWords[dimension]) + digits;
}

// Whatever is neither 0 nor 1 counts as Page, the same rule GetImageCount is held to below.
std::int64_t CountAlong(const GoodFixture& fixture, std::int32_t dimension) {
    return dimension == 0 ? fixture.time : dimension == 1 ? fixture.resolution : fixture.page;
}

// The facts GetImageInfo must report for a frame the independent decoder described.
void ExpectFrameFacts(const ImageInfo& info, const GoodFixture& fixture, const ExpectedFrame& frame,
                      std::int64_t count, const std::string& what) {
    // Callers run this in loops, so the trace puts the file and frame into each failure message.
    SCOPED_TRACE(what);
    EXPECT_EQ(info.width, frame.width);
    // A top-down BMP stores its height negative; the header's value is reported as stored.
    EXPECT_EQ(info.height, fixture.topDown ? -frame.height : frame.height);
    EXPECT_EQ(info.count, count);
    // A format of 0 in the catalogue means no exact code is demanded. Then two properties are
    // checked instead: a depth is present, and the alpha flag agrees with the decoder.
    if (fixture.format != 0) {
        EXPECT_EQ(info.pixelFormat, fixture.format)
            << std::hex << info.pixelFormat << FaultNote(fixture.fault);
    } else {
        // The second byte holds the bits per pixel: 0x21808 & 0xFF00 is 0x1800, that is 24.
        EXPECT_NE(info.pixelFormat & 0xFF00u, 0u)
            << "no bits per pixel in " << std::hex << info.pixelFormat;
        EXPECT_EQ((info.pixelFormat & kAlphaFlag) != 0, frame.alpha)
            << "code " << std::hex << info.pixelFormat << FaultNote(fixture.fault);
    }
}

TEST(ImageInfoFixtures, CountsAlongEveryDimension) {
    for (const GoodFixture& fixture : test::GoodFixtures()) {
        SCOPED_TRACE(fixture.file);
        const std::string path = FixturePath(fixture.file);
        EXPECT_EQ(GetImageCount(path, 0), fixture.time);
        EXPECT_EQ(GetImageCount(path, 1), fixture.resolution);
        EXPECT_EQ(GetImageCount(path, 2), fixture.page);
        EXPECT_EQ(GetImageCount(path, 7), fixture.page);  // every value above 2 is Page
        // Ties the catalogue to the decoder's list. The frame loops below stop at the shorter of
        // the two, so a missing frame would go unnoticed there but fails here.
        EXPECT_EQ(static_cast<std::int64_t>(test::ExpectedFrames(fixture.file).size()),
                  test::FrameCount(fixture))
            << "frames the independent decoder found";
    }
    // A missing file has its own code, -2; a malformed container gives -1.
    EXPECT_EQ(GetImageCount(FixturePath("missing.png"), 0), -2);
}

// Walks each fixture along all three dimensions, then asks for one frame too many and for a
// negative one; both must be refused with 1.
TEST(ImageInfoFixtures, EveryFrameAgreesWithTheIndependentDecoder) {
    for (const GoodFixture& fixture : test::GoodFixtures()) {
        const std::string path = FixturePath(fixture.file);
        const std::vector<ExpectedFrame> frames = test::ExpectedFrames(fixture.file);
        const std::int32_t along = test::FramesDimension(fixture);
        for (std::int32_t dimension = 0; dimension < 3; ++dimension) {
            // Along the format's dimension every frame; in the others only frame 0.
            const std::int64_t count = CountAlong(fixture, dimension);
            // For a file with 12 frames along Time and one along Page, this gives 12 for Time and
            // 1 for Page, and `last` is also the first frame number that must be refused.
            const std::int64_t last = dimension == along ? count : 1;
            // The second bound keeps the index into `frames` valid if the decoder found fewer
            // frames than the catalogue states.
            for (std::int64_t frame = 0; frame < last && frame < std::ssize(frames); ++frame) {
                const std::string what =
                    std::string(fixture.file) + " " + FrameName(dimension, frame);
                ImageInfo info;
                ASSERT_EQ(GetImageInfo(path, static_cast<std::int32_t>(frame), dimension, info), 0)
                    << what;
                // The expected count is that of the dimension asked for, not the number of frames
                // in the file.
                ExpectFrameFacts(info, fixture, frames[static_cast<std::size_t>(frame)], count,
                                 what);
            }
            ImageInfo info;
            EXPECT_EQ(GetImageInfo(path, static_cast<std::int32_t>(last), dimension, info), 1)
                << fixture.file << ": the frame after the last, " << FrameName(dimension, last);
        }
        ImageInfo info;
        EXPECT_EQ(GetImageInfo(path, -1, 0, info), 1) << fixture.file;
    }
}

TEST(ObjectInfoFixtures, PlainAndFramePaths) {
    for (const GoodFixture& fixture : test::GoodFixtures()) {
        const std::string path = FixturePath(fixture.file);
        const std::vector<ExpectedFrame> frames = test::ExpectedFrames(fixture.file);
        // The checks below read frames[0], which an empty list does not have.
        if (frames.empty()) continue;
        ImageInfo info;
        // A plain path and an empty frame part are frame 0 along Time.
        for (const std::string& object : {path, path + "::"}) {
            ASSERT_EQ(GetObjectInfo(object, info), 0) << object;
            // The count is the one along Time even if the file keeps its frames along another
            // dimension.
            ExpectFrameFacts(info, fixture, frames[0], fixture.time, object);
        }
        const std::int32_t along = test::FramesDimension(fixture);
        const std::int64_t count = test::FrameCount(fixture);
        for (std::int64_t frame = 0; frame < count && frame < std::ssize(frames); ++frame) {
            // Along the fixture's own dimension, the name must lead to the same facts as the frame
            // number did in the test above.
            const std::string object = path + "::" + FrameName(along, frame);
            ASSERT_EQ(GetObjectInfo(object, info), 0) << object;
            ExpectFrameFacts(info, fixture, frames[static_cast<std::size_t>(frame)], count, object);
        }
        // Frames are numbered from 0, so the name carrying the count itself is the first one past
        // the end.
        EXPECT_EQ(GetObjectInfo(path + "::" + FrameName(along, count), info), 1)
            << fixture.file << ": the frame after the last";
    }
}

TEST(ObjectInfoFixtures, FrameNamesAreReadByTheirFirstLetterAndTenDigits) {
    const std::string gif = FixturePath("gif_anim12.gif");
    const std::vector<ExpectedFrame> frames = test::ExpectedFrames("gif_anim12.gif");
    ASSERT_EQ(frames.size(), 12u);
    // A case that gives no count leaves it 0, which is never compared because the loop goes on
    // after a refusal. The value 4294967296 is 2 to the 32nd: cut to 32 bits it would become 0 and
    // wrongly name the first frame.
    const struct {
        std::string frame;
        int result;
        std::int64_t count;  // of a successful answer
    } cases[] = {
        {"Time0000000003", 0, 12},
        {"time0000000011", 0, 12},  // the letter without regard to case
        {"Time000000003", 1},       // nine digits
        {"Time00000000x3", 1},
        {"Time-000000003", 1},
        {"Frame000000003", 1},  // no dimension starts with F
        {"Page0000000000", 0, 1},
        {"Page0000000001", 1},  // a GIF is one image along Page
        {"Resolution0000000000", 0, 1},
        {"Time4294967296", 1},  // beyond any frame number
    };
    for (const auto& c : cases) {
        ImageInfo info;
        ASSERT_EQ(GetObjectInfo(gif + "::" + c.frame, info), c.result) << c.frame;
        if (c.result != 0) continue;
        EXPECT_EQ(info.width, 8) << c.frame;
        EXPECT_EQ(info.height, 8) << c.frame;
        EXPECT_EQ(info.count, c.count) << c.frame;
    }
    ImageInfo info;
    EXPECT_EQ(GetObjectInfo("", info), 1);
    // GetObjectInfo answers 1 for a missing file, where GetImageCount answers -2.
    EXPECT_EQ(GetObjectInfo(FixturePath("missing.gif") + "::Time0000000000", info), 1);
}

TEST(ObjectInfoFixtures, ProgramPathsOnAMappedDrive) {
    ::setenv("TEXOREL_DRIVES", ("T=" + std::string(TEXOREL_FIXTURES)).c_str(), 1);
    // The variable is set first and the drives reloaded after it, so that T: leads to the fixture
    // directory in the calls below.
    platform::ReloadDrives();
    ImageInfo info;
    // The checks here are EXPECT, not ASSERT: a failed ASSERT would leave the function before the
    // variable is removed, and T: would stay mapped for later tests.
    EXPECT_EQ(GetObjectInfo("T:\\gif_anim12.gif::Time0000000003", info), 0);
    EXPECT_EQ(info.count, 12);
    EXPECT_EQ(GetObjectInfo("T:\\tiff_3page.tif::Page0000000002", info), 0);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 9);
    EXPECT_EQ(GetObjectInfo("T:\\bmp8.bmp", info), 0);
    EXPECT_EQ(info.pixelFormat, 0x30803u);
    EXPECT_EQ(GetObjectInfo("Q:\\bmp8.bmp", info), 1);  // a drive that is not mapped
    ::unsetenv("TEXOREL_DRIVES");
    // A second reload, after the variable is gone, drops T: again.
    platform::ReloadDrives();
}

TEST(ImageInfoFixtures, BrokenFilesGiveFailureCodes) {
    for (const test::BrokenFixture& broken : test::BrokenFixtures()) {
        SCOPED_TRACE(broken.file);
        const std::string path = FixturePath(broken.file);
        // The count is optional in the catalogue; without it just the lower limit below is
        // checked.
        if (broken.count) {
            EXPECT_EQ(GetImageCount(path, broken.dimension), *broken.count);
        }
        // -2 is the lowest code GetImageCount may give, whatever the damage and the dimension.
        for (std::int32_t dimension = 0; dimension < 3; ++dimension)
            EXPECT_GE(GetImageCount(path, dimension), -2);
        ImageInfo info;
        ASSERT_EQ(GetImageInfo(path, 0, broken.dimension, info), broken.info);
        // A refused file has no facts to compare.
        if (broken.info != 0) continue;
        // Where the entry names an intact fixture, the first frame must have that fixture's size.
        // Otherwise the entry carries the expected size itself.
        if (broken.intactOf) {
            const std::vector<ExpectedFrame> frames = test::ExpectedFrames(broken.intactOf);
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(info.width, frames[0].width);
            EXPECT_EQ(info.height, frames[0].height);
        } else {
            EXPECT_EQ(info.width, broken.width);
            EXPECT_EQ(info.height, broken.height);
        }
        EXPECT_EQ(GetObjectInfo(path, info), 0);  // a plain path: frame 0 along Time
    }
}

// An MMP file with one image of each kind, the second named in Cyrillic.
class MmpObjectInfo : public ::testing::Test {
  protected:
    // Writes the same container twice, under a lower-case and an upper-case extension, so that the
    // tests can demand that both are recognised. The three kinds 1, 4 and 5 lead to three
    // different pixel formats.
    void SetUp() override {
        const std::vector<test::EntrySpec> entries = {
            {.name = "stone", .kind = 1, .width = 4, .height = 3},
            {.name = platform::Utf8ToCp1251("Камень"), .kind = 4, .width = 5, .height = 2},
            {.name = "glass", .kind = 5, .width = 2, .height = 6},
        };
        test::WriteBytes(mmp_, test::MmpBytes(entries));
        test::WriteBytes(upper_, test::MmpBytes(entries));
    }
    // Must stay above the two paths: members are initialised in order of declaration, and both
    // paths are made from it.
    test::TempDir dir_;
    const std::string mmp_ = dir_.File("tex.mmp");
    const std::string upper_ = dir_.File("TEX2.MMP");
};

TEST_F(MmpObjectInfo, ImagesByNameAndByIndex) {
    // In the order of the entries in the file, because the position here also serves as the frame
    // number. The names are UTF-8, while the file stores the second one in code page 1251, so a
    // lookup has to bridge the two.
    const struct {
        std::string name;
        std::int32_t width, height;
        std::uint32_t format;
    } images[] = {
        {"stone", 4, 3, 0x30803},
        {"Камень", 5, 2, 0x21808},
        {"glass", 2, 6, 0x6200A},
    };
    for (std::size_t i = 0; i < std::size(images); ++i) {
        const auto& image = images[i];
        for (const std::string& file : {mmp_, upper_}) {
            ImageInfo info;
            ASSERT_EQ(GetObjectInfo(file + "::" + image.name, info), 0) << file << image.name;
            EXPECT_EQ(info.width, image.width);
            EXPECT_EQ(info.height, image.height);
            EXPECT_EQ(info.pixelFormat, image.format) << std::hex << info.pixelFormat;
            // An image asked for by name stands alone and counts 1; the same image asked for by
            // number reports all 3 in the container.
            EXPECT_EQ(info.count, 1);
        }
        ImageInfo info;
        ASSERT_EQ(GetImageInfo(mmp_, static_cast<std::int32_t>(i), 0, info), 0) << i;
        EXPECT_EQ(info.width, image.width);
        EXPECT_EQ(info.height, image.height);
        EXPECT_EQ(info.pixelFormat, image.format);
        EXPECT_EQ(info.count, 3);
    }
    ImageInfo info;
    ASSERT_EQ(GetObjectInfo(mmp_ + "::", info), 0);  // the first image
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.pixelFormat, 0x30803u);
    EXPECT_EQ(GetObjectInfo(mmp_, info), 0);  // the file itself: its first image, and the count
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(GetObjectInfo(mmp_ + "::Stone", info), 1);  // names compare byte for byte
    EXPECT_EQ(GetObjectInfo(mmp_ + "::missing", info), 1);
    // Numbers run from 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(GetImageInfo(mmp_, 3, 0, info), 1);
    for (std::int32_t dimension = 0; dimension < 3; ++dimension)
        EXPECT_EQ(GetImageCount(mmp_, dimension), 3);
    // All images at once, as one by one.
    const std::vector<ImageInfo> all = GetFramesInfo(mmp_, 0);
    // Stops the test on a wrong size, since the loop uses the same index for `images`.
    ASSERT_EQ(all.size(), std::size(images));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].width, images[i].width);
        EXPECT_EQ(all[i].pixelFormat, images[i].format);
        EXPECT_EQ(all[i].count, 3);
    }
}

TEST_F(MmpObjectInfo, MalformedAndMissingContainers) {
    const std::string bad = dir_.File("bad.mmp");
    // Kind 2 is expected to make the whole container unreadable: the count is -1, and neither the
    // entry's name nor the empty name finds an image.
    test::WriteBytes(bad, test::MmpBytes({{.name = "a", .kind = 2, .width = 1, .height = 1}}));
    const std::string empty = dir_.File("empty.mmp");
    test::WriteBytes(empty, test::MmpBytes({}));
    ImageInfo info;
    EXPECT_EQ(GetImageCount(bad, 0), -1);
    EXPECT_EQ(GetImageInfo(bad, 0, 0, info), 1);
    EXPECT_EQ(GetObjectInfo(bad + "::a", info), 1);
    EXPECT_EQ(GetObjectInfo(bad + "::", info), 1);
    // A container without entries is valid and counts 0, unlike the malformed one, but it has no
    // first image for the empty name to give.
    EXPECT_EQ(GetImageCount(empty, 0), 0);
    EXPECT_EQ(GetObjectInfo(empty + "::", info), 1);
    EXPECT_EQ(GetImageCount(dir_.File("none.mmp"), 0), -2);
    EXPECT_EQ(GetObjectInfo(dir_.File("none.mmp") + "::a", info), 1);
}

}  // namespace
}  // namespace texorel
