// DecodeImageFile on every fixture against the pixels of the independent decoder, the decode
// limit, and damaged files.
#include "imaging/decode.h"

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <optional>

#include "fixture_catalog.h"
#include "mmp/pixels.h"
#include "support/test_support.h"

namespace texorel {
namespace {

using test::ExpectedFrame;
using test::FaultNote;
using test::FixturePath;
using test::GoodFixture;

// Restores the bound on decoded pixels when a test has changed it.
class LimitGuard {
  public:
    // Runs on every way out of a test, also when a failed ASSERT returns early, so a lowered bound
    // cannot reach the tests that follow in the same process.
    ~LimitGuard() { SetMaxDecodedPixels(saved_); }

  private:
    // Read when the guard is constructed, so the guard has to be declared before the first
    // SetMaxDecodedPixels of a test.
    std::uint64_t saved_ = MaxDecodedPixels();
};

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
std::optional<long> StatusKiB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 matches only at the start of the line, and the colon keeps a
        // longer field name with the same beginning from matching. stol skips the blanks before
        // the number and stops at the unit: "VmRSS:   1234 kB" gives 1234.
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return std::nullopt;
}

// How far the peak resident memory rose above the memory in use before `run`, in KiB; nothing
// when the peak cannot be reset here.
template <typename Run>
std::optional<long> PeakGrowthKiB(Run run) {
    {
        std::ofstream reset("/proc/self/clear_refs");
        // On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size;
        // without it, an earlier and larger peak of the process would hide what `run` uses.
        reset << "5";
        // The write stays in the stream's buffer until it is flushed, so a refusal by the kernel
        // shows in the stream state only after this.
        reset.flush();
        if (!reset) return std::nullopt;
    }
    // Taken after the reset and right before `run`, so that the difference covers little besides
    // `run` itself.
    const std::optional<long> before = StatusKiB("VmRSS");
    run();
    const std::optional<long> peak = StatusKiB("VmHWM");
    if (!before || !peak) return std::nullopt;
    return *peak - *before;
}

int Decode(const std::string& file, std::int32_t index, std::int32_t dimension,
           std::unique_ptr<ImageBuffer>& out) {
    return DecodeImageFile(FixturePath(file), index, dimension, out);
}

TEST(DecodeFixtures, EveryFrameMatchesTheIndependentDecoder) {
    for (const GoodFixture& fixture : test::GoodFixtures()) {
        const std::vector<ExpectedFrame> frames = test::ExpectedFrames(fixture.file);
        const std::int32_t along = test::FramesDimension(fixture);
        // Every call opens its own reader: frame 7 of the GIF is reached from the start, as
        // its reader cannot jump.
        for (std::size_t frame = 0; frame < frames.size(); ++frame) {
            const std::string what = std::string(fixture.file) + " frame " + std::to_string(frame);
            std::unique_ptr<ImageBuffer> buffer;
            // ASSERT rather than EXPECT, because the checks below dereference the buffer.
            ASSERT_EQ(Decode(fixture.file, static_cast<std::int32_t>(frame), along, buffer), 0)
                << what;
            ASSERT_TRUE(buffer);
            const ExpectedFrame& expected = frames[frame];
            EXPECT_EQ(buffer->bitsPerPixel, expected.alpha ? 32u : 24u)
                << what << ": an image with alpha gives 32 bits, others 24"
                << FaultNote(fixture.fault);
            EXPECT_EQ(test::ComparePixels(*buffer, expected, fixture.match), "")
                << what << FaultNote(fixture.fault);
        }
        std::unique_ptr<ImageBuffer> buffer;
        // Frames count from 0, so the number of frames is the first index past the end: 12 for a
        // GIF with frames 0 to 11. Code 3 stands for such an index.
        EXPECT_EQ(Decode(fixture.file, static_cast<std::int32_t>(frames.size()), along, buffer), 3)
            << fixture.file << ": the frame after the last";
        EXPECT_FALSE(buffer);
    }
}

TEST(DecodeFixtures, OtherDimensionsHoldOneImage) {
    const struct {
        const char* file;
        std::int32_t dimension;
    } cases[] = {
        {"gif_anim12.gif", 2}, {"gif_anim12.gif", 1}, {"tiff_3page.tif", 0},
        {"ico_2sizes.ico", 2}, {"png_rgb.png", 1},    {"tiff_3page.tif", 1},
    };
    // Index 0 along a dimension that the file has no frames in gives its first image, and index 1
    // is already past the end, however many frames lie along the file's own dimension.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " along " + std::to_string(c.dimension));
        const GoodFixture& fixture = test::GoodFixtureNamed(c.file);
        const ExpectedFrame first = test::ExpectedFrames(c.file).at(0);
        std::unique_ptr<ImageBuffer> buffer;
        ASSERT_EQ(Decode(c.file, 0, c.dimension, buffer), 0);
        EXPECT_EQ(test::ComparePixels(*buffer, first, fixture.match), "");
        EXPECT_EQ(Decode(c.file, 1, c.dimension, buffer), 3);
    }
    // Every dimension above 2 is Page.
    std::unique_ptr<ImageBuffer> buffer;
    // Index 2 is the third page, 5 pixels wide, so the width shows that dimension 9 really walked
    // the pages instead of giving the first image.
    ASSERT_EQ(Decode("tiff_3page.tif", 2, 9, buffer), 0);
    EXPECT_EQ(buffer->width, 5u);
    EXPECT_EQ(Decode("tiff_3page.tif", 3, 9, buffer), 3);
}

TEST(DecodeFixtures, ArgumentsAndMissingFiles) {
    // Starts out filled, so the check after the first call proves that a failing decode clears the
    // caller's buffer and does not just leave it untouched.
    std::unique_ptr<ImageBuffer> buffer = std::make_unique<ImageBuffer>();
    EXPECT_EQ(Decode("png_rgb.png", -1, 0, buffer), 1);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(Decode("png_rgb.png", 0, -1, buffer), 1);
    // A file that is not there gives 2, apart from the 1 for arguments that are out of range.
    EXPECT_EQ(Decode("missing.png", 0, 0, buffer), 2);
    EXPECT_FALSE(buffer);
}

TEST(DecodeFixtures, BrokenFilesFailWithoutCrashing) {
    for (const test::BrokenFixture& broken : test::BrokenFixtures()) {
        SCOPED_TRACE(broken.file);
        std::vector<ExpectedFrame> intact;
        // Entries without `intactOf` have `intact` 0, so the loop below does not run for them and
        // the empty list is never indexed.
        if (broken.intactOf) intact = test::ExpectedFrames(broken.intactOf);
        for (int frame = 0; frame < broken.intact; ++frame) {
            std::unique_ptr<ImageBuffer> buffer;
            ASSERT_EQ(Decode(broken.file, frame, broken.dimension, buffer), 0) << frame;
            // ExpectedFrames returns an empty list when its files are missing or do not fit; this
            // stops the test before the index below runs past the end.
            ASSERT_LT(static_cast<std::size_t>(frame), intact.size());
            EXPECT_EQ(test::ComparePixels(*buffer, intact[static_cast<std::size_t>(frame)],
                                          test::GoodFixtureNamed(broken.intactOf).match),
                      "")
                << frame;
        }
        std::unique_ptr<ImageBuffer> buffer;
        // `intact` is also the index of the first frame that must fail. The cut GIF decodes frames
        // 0 to 2 and gives 3 for frame 3, while the cut icon still lists its second size and gives
        // 1 for it.
        EXPECT_EQ(Decode(broken.file, broken.intact, broken.dimension, buffer), broken.decode)
            << "frame " << broken.intact << FaultNote(broken.fault);
        if (broken.decode != 0) {
            EXPECT_FALSE(buffer);
        }
        // The other dimensions must not crash either; they hold one image at most.
        for (std::int32_t dimension = 0; dimension < 3; ++dimension) {
            std::unique_ptr<ImageBuffer> other;
            const int code = Decode(broken.file, 1, dimension, other);
            // Along the file's own dimension frame 1 may be one of the intact ones, as in the cut
            // GIF, so its code is left unchecked there.
            if (dimension != broken.dimension) {
                EXPECT_NE(code, 0) << dimension;
            }
        }
    }
}

TEST(DecodeLimit, AHugeClaimIsRefusedWithoutAllocating) {
    std::unique_ptr<ImageBuffer> buffer;
    int code = -1;
    // The BMP claims 4 * 10^18 pixels, far more than 32 bits can count, so its size must be
    // multiplied in 64 bits to be recognised as too large.
    const struct {
        const char* file;
        std::int32_t dimension;
        std::uint32_t width, height;
    } claims[] = {
        {"bad_bmp_huge.bmp", 0, 2'000'000'000, 2'000'000'000},
        {"bad_jpeg_huge.jpg", 0, 65535, 65535},
        {"bad_tiff_huge.tif", 2, 100000, 100000},
    };
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.file);
        const std::optional<long> growth =
            PeakGrowthKiB([&] { code = Decode(claim.file, 0, claim.dimension, buffer); });
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(buffer);
        if (growth) {
            // The limit is 16 MiB; a 4-byte buffer for the 65535 x 65535 JPEG alone would need
            // about 16 GiB.
            EXPECT_LT(*growth, 16 * 1024) << "KiB of peak memory for a file of a few bytes";
        }
        // Has to be read before the next decode, which replaces the stored reason.
        const platform::FailureReason why = LastDecodeFailure();
        EXPECT_EQ(why.kind, platform::FailureReason::Kind::TooLarge);
        EXPECT_EQ(why.width, claim.width);
        EXPECT_EQ(why.height, claim.height);
        EXPECT_EQ(why.limitPixels, kDefaultMaxDecodedPixels);
    }

    // 4000 x 4000 lies inside the limit, but the 70 bytes hold one pixel row at most.
    const std::optional<long> claimGrowth =
        PeakGrowthKiB([&] { code = Decode("bad_bmp_claims_4000.bmp", 0, 0, buffer); });
    const char* fault = nullptr;
    // Looks up the catalog's note so that a failure below carries it; FaultNote turns a null
    // pointer into an empty string.
    for (const test::BrokenFixture& broken : test::BrokenFixtures())
        if (std::string(broken.file) == "bad_bmp_claims_4000.bmp") fault = broken.fault;
    EXPECT_EQ(code, 1) << FaultNote(fault);
    if (claimGrowth) {
        // 4000 x 4000 pixels of 4 bytes are 62,500 KiB, so filling a buffer of the claimed size
        // would clearly exceed these 16,384 KiB.
        EXPECT_LT(*claimGrowth, 16 * 1024)
            << "KiB of peak memory for a 70-byte file" << FaultNote(fault);
    }
}

TEST(DecodeLimit, TheBoundCountsPixelsNotSides) {
    LimitGuard guard;
    EXPECT_EQ(MaxDecodedPixels(), std::uint64_t{1} << 28) << "1 GiB of 4-byte pixels";
    EXPECT_EQ(MaxDecodedPixels(), kDefaultMaxDecodedPixels);

    // A long, thin image of few pixels decodes with the default bound.
    test::TempDir dir;
    const std::string wide = dir.File("wide.png");
    // 16384 x 16384 is exactly the default bound of 2^28 pixels. A check on each side would refuse
    // the width of 20000, though the image has only 40,000 pixels.
    QImage image(20000, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(wide), "PNG"));
    std::unique_ptr<ImageBuffer> buffer;
    ASSERT_EQ(DecodeImageFile(wide, 0, 0, buffer), 0);
    EXPECT_EQ(buffer->width, 20000u);
    EXPECT_EQ(buffer->Pixel(19999, 1)[kGreen], 200);

    // Each reader's path, just inside and just beyond a lowered bound: what is refused is
    // reported with its size and the bound.
    const struct {
        const char* file;
        std::int32_t index, dimension;
        std::uint32_t width, height;
    } cases[] = {
        {"png_rgb.png", 0, 0, 16, 12},     {"jpeg_baseline.jpg", 0, 0, 24, 16},
        {"ico_2sizes.ico", 1, 1, 32, 32},  {"tiff_3page.tif", 2, 2, 5, 9},
        {"gif_anim12.gif", 5, 0, 8, 8},    {"bmp24.bmp", 0, 0, 7, 5},
        {"webp_still.webp", 0, 0, 16, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Widened before the multiplication, so the product is computed in 64 bits like the bound
        // itself.
        const std::uint64_t pixels = std::uint64_t{c.width} * c.height;
        // The bound is inclusive: the 16 x 12 PNG decodes with a bound of 192 pixels and is
        // refused with 191.
        SetMaxDecodedPixels(pixels);
        ASSERT_EQ(Decode(c.file, c.index, c.dimension, buffer), 0);
        EXPECT_EQ(buffer->width, c.width);
        // From the second case on, the previous refusal has left TooLarge behind, so this also
        // shows that a successful decode resets the reason.
        EXPECT_EQ(LastDecodeFailure().kind, platform::FailureReason::Kind::Unknown);
        SetMaxDecodedPixels(pixels - 1);
        EXPECT_EQ(Decode(c.file, c.index, c.dimension, buffer), 1);
        // The buffer still held the image of the successful decode above, so the refusal must have
        // emptied it.
        EXPECT_FALSE(buffer);
        const platform::FailureReason why = LastDecodeFailure();
        EXPECT_EQ(why.kind, platform::FailureReason::Kind::TooLarge);
        EXPECT_EQ(why.width, c.width);
        EXPECT_EQ(why.height, c.height);
        EXPECT_EQ(why.limitPixels, pixels - 1);
    }
}

TEST(DecodeImage, ReachesTheFileDecoderOnceInstalled) {
    // Must come before the first DecodeImage here, which reaches files through the installed
    // decoder. The codes 3 and 2 below show that its failures come through unchanged.
    InstallImageFileDecoder();
    const ExpectedFrame expected = test::ExpectedFrames("png_rgba.png").at(0);
    std::unique_ptr<ImageBuffer> buffer;
    ASSERT_EQ(DecodeImage(FixturePath("png_rgba.png"), 0, 0, buffer), 0);
    EXPECT_EQ(buffer->bitsPerPixel, 32u);
    EXPECT_EQ(test::ComparePixels(*buffer, expected, test::PixelMatch::kExact), "");
    EXPECT_EQ(DecodeImage(FixturePath("gif_anim12.gif"), 12, 0, buffer), 3);
    EXPECT_EQ(DecodeImage(FixturePath("missing.gif"), 0, 0, buffer), 2);
}

}  // namespace
}  // namespace texorel
