/*
 * Feeds small BMP and JPEG files, built byte by byte, to ProbeImageHeader and SniffImageKind and
 * checks their result codes. BmpHeader and Jpeg make the bytes, a case may alter or cut them, and
 * they go through a file in a temporary directory because both functions take a path. A probe that
 * succeeds returns 0 and its facts are compared; -10 answers content such as a GIF or a
 * progressive JPEG, and -1 a missing or cut file or an unknown BMP depth.
 */
#include "imaging/header_probe.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;

// Sets just the signature, size, plane count and depth; the other header fields stay zero and no
// pixels follow.
Bytes BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits) {
    Bytes b(54, 0);  // not grown from {'B', 'M'}: GCC 12 warns falsely about that
    b[0] = 'B';
    b[1] = 'M';
    // Little-endian, low byte first. The cast to unsigned keeps the two's complement bits: -480 is
    // 0xFFFFFE20, stored as 20 FE FF FF.
    for (int k = 0; k < 4; ++k) {
        b[18 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * k));
        b[22 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * k));
    }
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    b[29] = static_cast<std::uint8_t>(bits >> 8);
    return b;
}

// SOI, an APP0 segment, `middle`, then EOI.
Bytes Jpeg(const Bytes& middle) {
    // The segment length 6 counts its own two bytes and the four letters, so `middle` begins at
    // offset 10, where the next marker is due.
    const Bytes start = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'};
    const Bytes end = {0xFF, 0xD9};
    // Sized once and copied into: GCC 12 warns falsely about growing a short vector here.
    Bytes b(start.size() + middle.size() + end.size());
    auto out = std::copy(start.begin(), start.end(), b.begin());
    out = std::copy(middle.begin(), middle.end(), out);
    std::copy(end.begin(), end.end(), out);
    return b;
}

const Bytes kQuantTable = {0xFF, 0xDB, 0x00, 0x04, 0x00, 0x01};
// Height comes before width in a frame header: 0x0258 is 600 and 0x0320 is 800.
const Bytes kBaselineFrame = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x02, 0x58, 0x03, 0x20, 0x01, 0x01};

TEST(ProbeImageHeader, BmpOfEveryDepth) {
    test::TempDir dir;
    const struct {
        std::uint16_t bits;
        std::uint32_t format;
    } depths[] = {{1, 0x30101},  {4, 0x30402},  {8, 0x30803},
                  {16, 0x21006}, {24, 0x21808}, {32, 0x22009}};
    for (const auto& depth : depths) {
        test::WriteBytes(dir.File("a.bmp"), BmpHeader(640, -480, depth.bits));
        HeaderFacts facts;
        ASSERT_EQ(ProbeImageHeader(dir.File("a.bmp"), facts), 0) << depth.bits;
        EXPECT_EQ(facts.width, 640);
        EXPECT_EQ(facts.height, -480);  // as stored: a top-down BMP
        EXPECT_EQ(facts.pixelFormat, depth.format);
        EXPECT_EQ(facts.count, 1);
    }
    HeaderFacts facts;
    test::WriteBytes(dir.File("a.bmp"), BmpHeader(2, 2, 12));
    EXPECT_EQ(ProbeImageHeader(dir.File("a.bmp"), facts), -1);  // unknown depth
    Bytes cut = BmpHeader(2, 2, 24);
    // Byte 29 is the high half of the depth, so 29 bytes end in the middle of that field.
    cut.resize(29);
    test::WriteBytes(dir.File("a.bmp"), cut);
    EXPECT_EQ(ProbeImageHeader(dir.File("a.bmp"), facts), -1);
}

TEST(ProbeImageHeader, JpegSegmentWalk) {
    Bytes progressive = kBaselineFrame;
    // Byte 1 is the marker code: C0 is a baseline frame, C2 a progressive one.
    progressive[1] = 0xC2;
    Bytes noEnd = Jpeg(kBaselineFrame);
    noEnd.pop_back();
    Bytes notApp = Jpeg(kBaselineFrame);
    // Byte 3 is the code of the first marker after SOI; DB makes that segment a quantization
    // table.
    notApp[3] = 0xDB;
    const struct {
        const char* what;
        Bytes bytes;
        int expected;
    } cases[] = {
        {"no frame header", Jpeg(kQuantTable), -10},
        {"progressive", Jpeg(progressive), -10},
        {"no end marker", noEnd, -10},
        {"no application segment first", notApp, -10},
        {"a segment running past the end", Jpeg({0xFF, 0xDB, 0xFF, 0xF0}), -10},
        {"a byte other than FF where a marker belongs", Jpeg({0x12, 0x34, 0x00, 0x02}), -10},
        {"empty segments up to the end", Jpeg({0xFF, 0xE1, 0x00, 0x00, 0xFF, 0xE2, 0x00, 0x00}),
         -10},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a'}, -10},
        {"3 bytes", {'B', 'M', 0}, -1},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        test::WriteBytes(dir.File("x.jpg"), c.bytes);
        HeaderFacts facts;
        EXPECT_EQ(ProbeImageHeader(dir.File("x.jpg"), facts), c.expected) << c.what;
    }
    // The table goes first, so the walk has to step over a segment to reach the frame.
    Bytes baseline = kQuantTable;
    baseline.insert(baseline.end(), kBaselineFrame.begin(), kBaselineFrame.end());
    test::WriteBytes(dir.File("b.jpg"), Jpeg(baseline));
    HeaderFacts facts;
    ASSERT_EQ(ProbeImageHeader(dir.File("b.jpg"), facts), 0);
    EXPECT_EQ(facts.width, 800);
    EXPECT_EQ(facts.height, 600);
    EXPECT_EQ(facts.pixelFormat, 0x21808u);
    EXPECT_EQ(ProbeImageHeader(dir.File("missing.jpg"), facts), -1);
}

TEST(SniffImageKind, BmpAndJpegNeedNoDecoder) {
    test::TempDir dir;
    // Four bytes are needed even for BMP, whose signature is two: 'B', 'M', 0 gives -1.
    const struct {
        Bytes bytes;
        int expected;
    } cases[] = {
        {{'B', 'M', 0, 0}, 1},
        {{0xFF, 0xD8, 0xFF, 0xE1}, 1},
        {{0xFF, 0xD8, 0xFF, 0xDB}, -10},
        {{0x89, 'P', 'N', 'G'}, -10},
        {{'B', 'M', 0}, -1},
    };
    for (const auto& c : cases) {
        test::WriteBytes(dir.File("f"), c.bytes);
        EXPECT_EQ(SniffImageKind(dir.File("f")), c.expected);
    }
    EXPECT_EQ(SniffImageKind(dir.File("missing")), -1);
}

}  // namespace
}  // namespace texorel
