/*
 * Tests the three parts of the preview: scaling by area, the bounded cache of decoded objects and
 * the loader that decodes on request. The scaler is compared with a slow reference average and
 * with values worked out by hand. The cache is filled past its bound to see which entries go. The
 * loader gets decoders written here, one that blocks until released and one that counts its calls,
 * so the tests can tell which requests were really decoded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/view/area_scaler.h"
#include "imaging/view/decoded_cache.h"
#include "imaging/view/preview_loader.h"
#include "support/test_support.h"

namespace texorel::view {
namespace {

using namespace std::chrono_literals;

// The average of the source area a cell covers, computed the slow way from sub-pixel samples of
// a scale that divides evenly.
std::vector<double> ReferenceAverage(const ImageBuffer& source, std::uint32_t x, std::uint32_t y,
                                     std::uint32_t fx, std::uint32_t fy) {
    // Colours are summed weighted by alpha and then divided by the alpha sum, so each cell needs
    // at least one pixel that is not fully transparent.
    std::vector<double> sums(4);
    for (std::uint32_t sy = y * fy; sy < (y + 1) * fy; ++sy)
        for (std::uint32_t sx = x * fx; sx < (x + 1) * fx; ++sx) {
            const std::uint8_t* p = source.Pixel(sx, sy);
            const double a = p[kAlpha] / 255.0;
            for (std::size_t c : {kBlue, kGreen, kRed})
                sums[c] += a * p[c];
            sums[kAlpha] += a;
        }
    for (std::size_t c : {kBlue, kGreen, kRed})
        sums[c] /= sums[kAlpha];
    // The alpha sum runs from 0 to fx * fy; dividing by the pixel count and multiplying by 255
    // brings it back to byte range.
    sums[kAlpha] = 255.0 * sums[kAlpha] / (fx * fy);
    return sums;
}

TEST(AreaScaler, EvenShrinkMatchesTheAverageOfEachBlock) {
    const ImageBuffer source = test::PatternImage(32, 12, 8);
    const std::unique_ptr<ImageBuffer> out = AreaScale(source, 4, 2);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 4u);
    ASSERT_EQ(out->height, 2u);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            // 12 / 4 and 8 / 2 make blocks of 3 x 4 pixels. Rounding to a whole byte may be off by
            // 0.5, hence the tolerance of 0.51.
            const std::vector<double> want = ReferenceAverage(source, x, y, 3, 4);
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(out->Pixel(x, y)[c], want[c], 0.51) << x << "," << y << " c" << c;
        }
}

TEST(AreaScaler, UnevenShrinkWeighsPartlyCoveredPixels) {
    // A 3 x 1 row of 0, 90, 255 into 2 x 1: cells cover 1.5 source pixels each.
    ImageBuffer source = test::PatternImage(24, 3, 1);
    const std::uint8_t values[] = {0, 90, 255};
    for (std::uint32_t x = 0; x < 3; ++x)
        source.Pixel(x, 0)[kRed] = values[x];
    const std::unique_ptr<ImageBuffer> out = AreaScale(source, 2, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Pixel(0, 0)[kRed], 30);   // (0 + 0.5 * 90) / 1.5
    EXPECT_EQ(out->Pixel(1, 0)[kRed], 200);  // (0.5 * 90 + 255) / 1.5
    EXPECT_EQ(out->Pixel(0, 0)[kAlpha], 255);
}

TEST(AreaScaler, TransparentPixelsDoNotDarkenColours) {
    ImageBuffer source = *ImageBuffer::Create(32, 2, 1);
    std::uint8_t* red = source.Pixel(0, 0);
    red[kRed] = 200, red[kAlpha] = 255;  // its neighbour is transparent black
    const std::unique_ptr<ImageBuffer> out = AreaScale(source, 1, 1);
    // Weighted by alpha, the black pixel adds nothing: 200 * 1 / 1. A plain average would give
    // 100.
    EXPECT_EQ(out->Pixel(0, 0)[kRed], 200);
    // Half of 255 is 127.5, rounded up.
    EXPECT_EQ(out->Pixel(0, 0)[kAlpha], 128);
}

TEST(AreaScaler, FitNeverGivesMorePixelsThanAsked) {
    struct Case {
        std::uint32_t w, h, boxW, boxH, wantW, wantH;
    };
    // 100 x 10 shrinks by 0.3 to 30 x 3, and 10 x 10 is not enlarged. 5000 x 1 would come to a
    // height far below one pixel, yet keeps 1. A box with a zero side gives 0 x 0.
    for (const Case c :
         {Case{4096, 4096, 800, 600, 600, 600}, Case{100, 10, 30, 30, 30, 3},
          Case{10, 10, 64, 64, 10, 10}, Case{5000, 1, 7, 7, 7, 1}, Case{3, 2, 0, 5, 0, 0}}) {
        const FitSize size = FitInto(c.w, c.h, c.boxW, c.boxH);
        EXPECT_EQ(size.width, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.wantH) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(ScaleToFit(test::PatternImage(24, 4, 4), 0, 3));
}

// Only the width varies, to make objects of different weight: 4096 has sixteen times the pixels of
// 256.
std::shared_ptr<const DecodedObject> ObjectOfBytes(std::uint32_t width) {
    auto object = std::make_shared<DecodedObject>();
    object->image = ImageBuffer::Create(24, width, 256);
    return object;
}

TEST(DecodedCache, HoldsItsBoundAndDropsTheLeastRecentlyUsed) {
    // Measured rather than computed, so the bound is exactly three objects whatever one of them
    // takes.
    const std::uint64_t one = ObjectOfBytes(256)->Bytes();
    DecodedCache cache(one * 3);
    const auto key = [](const std::string& path) { return ObjectKey{path, 1, 1}; };
    for (const char* path : {"a", "b", "c"})
        cache.Put(key(path), ObjectOfBytes(256));
    // Finding an entry also renews it. That leaves "b" as the oldest, so it is the one dropped
    // when "d" arrives.
    ASSERT_TRUE(cache.Find(key("a")));  // now the most recently used
    cache.Put(key("d"), ObjectOfBytes(256));
    EXPECT_LE(cache.Bytes(), one * 3);
    EXPECT_TRUE(cache.Find(key("a")));
    EXPECT_FALSE(cache.Find(key("b")));
    EXPECT_TRUE(cache.Find(key("d")));
    // A file changed since has another key; its old pixels are gone once it is decoded again.
    EXPECT_FALSE(cache.Find(ObjectKey{"a", 2, 1}));
    cache.Put(ObjectKey{"a", 2, 1}, ObjectOfBytes(256));
    EXPECT_FALSE(cache.Find(key("a")));
    // The new "a" took the place of the old one, so "c" and "d" are still there.
    EXPECT_EQ(cache.Count(), 3u);
    // An object beyond the whole bound is not kept, and pushes nothing out.
    cache.Put(key("huge"), ObjectOfBytes(4096));
    EXPECT_FALSE(cache.Find(key("huge")));
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_LE(cache.Bytes(), one * 3);
}

// A decoder that holds every object until released, and records what it decoded.
struct SlowDecoder {
    // Guards `released` and `decoded`. The one condition variable serves both ways: it tells the
    // test that a decode has begun, and the decoder that it may finish.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> decoded;

    // The returned function holds `this`, so the SlowDecoder must outlive the loader that uses it.
    ObjectDecoder Decoder() {
        return [this](std::string_view path, const std::function<bool()>&) {
            std::unique_lock lock(mutex);
            decoded.emplace_back(path);
            changed.notify_all();
            // Waiting gives up the mutex, which lets the test read `decoded` and set `released`
            // meanwhile.
            changed.wait(lock, [&] { return released; });
            DecodedObject object;
            object.image = ImageBuffer::Create(24, 2, 2);
            return object;
        };
    }
};

TEST(PreviewLoader, TheNewestRequestWinsAndSkippedOnesAreNeverDecoded) {
    SlowDecoder slow;
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::uint64_t> answers;
    {
        // Lives in an inner scope, so it is destroyed before the objects its callbacks refer to.
        PreviewLoader loader(slow.Decoder());
        const auto done = [&](std::uint64_t generation, std::shared_ptr<const DecodedObject>) {
            const std::lock_guard lock(mutex);
            answers.push_back(generation);
            answered.notify_all();
        };
        loader.Request("first", done);
        {
            std::unique_lock lock(slow.mutex);
            // The first decode must have begun before the rows are requested. Otherwise a row
            // could replace "first" while it still waited, and the two decodes expected below
            // would not come about.
            ASSERT_TRUE(slow.changed.wait_for(lock, 10s, [&] { return !slow.decoded.empty(); }));
        }
        std::uint64_t last = 0;
        for (int row = 0; row < 1000; ++row)
            last = loader.Request("row" + std::to_string(row), done);
        {
            const std::lock_guard lock(slow.mutex);
            // Stays true, so the decode of the last row passes straight through.
            slow.released = true;
        }
        slow.changed.notify_all();
        std::unique_lock lock(mutex);
        ASSERT_TRUE(answered.wait_for(lock, 10s, [&] { return !answers.empty(); }));
        // One answer only, for the newest generation: "first" was decoded but overtaken, and rows
        // 0 to 998 were replaced while waiting.
        EXPECT_EQ(answers, std::vector<std::uint64_t>{last});
        EXPECT_TRUE(loader.IsCurrent(last));
        EXPECT_EQ(loader.DecodesStarted(), 2u);
    }
    EXPECT_EQ(slow.decoded, (std::vector<std::string>{"first", "row999"}));
}

TEST(PreviewLoader, AnUnchangedFileComesFromTheCache) {
    test::TempDir dir;
    const std::string path = dir.File("a.bmp");
    test::WriteBytes(path, {1, 2, 3});
    int decodes = 0;
    // Ignores the file's content, so the three bytes need not be a real BMP; only the number of
    // calls matters.
    PreviewLoader loader([&](std::string_view, const std::function<bool()>&) {
        ++decodes;
        DecodedObject object;
        object.image = ImageBuffer::Create(24, 2, 2);
        return object;
    });
    EXPECT_TRUE(loader.DecodeNow(path)->ok());
    EXPECT_TRUE(loader.DecodeNow(path)->ok());
    EXPECT_EQ(decodes, 1);
    // Going from 3 to 4 bytes makes the change visible even if both writes carry the same time
    // stamp.
    test::WriteBytes(path, {1, 2, 3, 4});  // another size: decoded again
    EXPECT_TRUE(loader.DecodeNow(path)->ok());
    EXPECT_EQ(decodes, 2);
}

}  // namespace
}  // namespace texorel::view
