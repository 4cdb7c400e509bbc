// The image fixtures of tests/fixtures with the facts the imaging layer must agree on: the
// frame counts along each dimension and the pixel-format codes (here), and the frame sizes,
// alpha and pixels that ImageMagick, the independent decoder, produced (expected.txt and the
// .rgba files that make_fixtures.sh wrote beside the fixtures).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mmp/image_buffer.h"

namespace texorel::test {

// How decoded pixels must match the independent decoder's.
enum class PixelMatch {
    kExact,
    kJpeg,  // a few levels a channel: two JPEG decoders may round their transforms differently
    // One level a channel: the value is rounded from more than 8 bits (16-bit samples, colours
    // divided by associated alpha), which ImageMagick truncates where this decoder rounds.
    kOneLevel,
};

struct GoodFixture {
    const char* file;
    std::int64_t time, resolution, page;  // images along each dimension
    // The code of every frame; 0: a code with the alpha flag exactly when the frame has alpha.
    std::uint32_t format;
    PixelMatch match;
    bool topDown = false;         // a BMP whose header stores a negative height, reported as stored
    const char* fault = nullptr;  // a known fault of the imaging layer that this fixture shows
};

const std::vector<GoodFixture>& GoodFixtures();
const GoodFixture& GoodFixtureNamed(const std::string& file);

// The dimension a fixture has its frames along (Time for single images), and their number.
std::int32_t FramesDimension(const GoodFixture& fixture);
std::int64_t FrameCount(const GoodFixture& fixture);

struct ExpectedFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool alpha = false;
    std::vector<std::uint8_t> rgba;  // 8-bit R, G, B, A, rows top-down
};

// What ImageMagick decoded for each frame of a fixture, in frame order; empty (and a test
// failure) when the expected files are missing or do not fit.
std::vector<ExpectedFrame> ExpectedFrames(const std::string& file);

std::string FixturePath(const std::string& file);

// "" when the buffer holds the expected frame (24-bit buffers: colour only; 32-bit: colour and
// alpha), else the number of differing pixels and the first of them.
std::string ComparePixels(const ImageBuffer& decoded, const ExpectedFrame& expected,
                          PixelMatch match);

// A damaged or hostile file and what every operation must give for it.
struct BrokenFixture {
    const char* file;
    std::int32_t dimension;              // the one its format has frames along
    std::optional<std::int64_t> count;   // GetImageCount along it; nothing: not checked
    int info;                            // GetImageInfo of frame 0
    std::int32_t width = 0, height = 0;  // what a successful info of frame 0 reports
    // The first `intact` frames decode to those of the good fixture `intactOf`; decoding frame
    // `intact` gives `decode`.
    int decode = 1;
    const char* intactOf = nullptr;
    int intact = 0;
    const char* fault = nullptr;
};

const std::vector<BrokenFixture>& BrokenFixtures();

// "" or a line that marks an assertion as showing a known fault of the imaging layer.
std::string FaultNote(const char* fault);

}  // namespace texorel::test
