/*
 * Runs the preview decoder on files written to a temporary folder. One test follows an eight-bit
 * image from its stored indices and palette to the finished pixels. The other asks for objects
 * that fail in different ways and compares the kind of each reason, then puts the decoder behind a
 * PreviewLoader and repeats a failed request. Both install the image file decoder before they
 * decode anything.
 */
#include "translate/preview_decoder.h"

#include <gtest/gtest.h>

#include "imaging/decode.h"
#include "imaging/view/preview_loader.h"
#include "support/test_support.h"

namespace texorel::translate {
namespace {

const std::function<bool()> kNever = [] { return false; };

TEST(PreviewDecoder, EightBitImageCarriesItsStoredIndicesAndPalette) {
    InstallImageFileDecoder();
    test::TempDir dir;
    test::EntrySpec spec;
    spec.name = "wall";
    spec.kind = 1;
    spec.width = 3;
    spec.height = 2;
    spec.pixels = {0, 1, 2, 2, 1, 7};
    spec.palette.assign(768, 0);
    // 768 bytes are 256 entries of three, so entry 7 starts at byte 21. The stored components come
    // out four times as large: 63, 10 and 1 turn into 252, 40 and 4, which are FC, 28 and 04 in
    // the checks below.
    spec.palette[3 * 7] = 63, spec.palette[3 * 7 + 1] = 10, spec.palette[3 * 7 + 2] = 1;
    const std::string file = dir.File("a.mmp");
    test::WriteBytes(file, test::MmpBytes({spec}));
    const view::DecodedObject object = PreviewDecoder()(file + "::wall", kNever);
    ASSERT_TRUE(object.ok()) << object.code;
    EXPECT_TRUE(object.hasInfo);
    EXPECT_EQ(object.info.width, 3);
    ASSERT_TRUE(object.palette);
    EXPECT_EQ(object.palette->indices, (std::vector<std::uint8_t>{0, 1, 2, 2, 1, 7}));
    // Alpha is the top byte and is full, followed by red, green and blue.
    EXPECT_EQ(object.palette->colours[7], 0xFFFC2804u);
    // The pixel with index 7 shows the colour of entry 7.
    const std::uint8_t* p = object.image->Pixel(2, 1);
    EXPECT_EQ(p[kRed], 0xFC);
    EXPECT_EQ(p[kGreen], 0x28);
    EXPECT_EQ(p[kBlue], 0x04);
}

TEST(PreviewDecoder, ObjectsThatCannotBeDecodedGiveTheirReason) {
    InstallImageFileDecoder();
    test::TempDir dir;
    test::WriteBytes(dir.File("cut.mmp"), {9, 0, 0, 0, 1});
    // The two sides multiply to 4,900,000,000 pixels, more than a 32-bit count can hold.
    test::WriteBytes(dir.File("huge.bmp"), test::ClaimedBmp(70000, 70000));
    test::EntrySpec spec;
    spec.name = "x";
    test::WriteBytes(dir.File("ok.mmp"), test::MmpBytes({spec}));
    using Kind = platform::FailureReason::Kind;
    // gone.png is not written at all, hence the system error. ok.mmp is a sound container that
    // lacks the image asked for: the reason stays Unknown, yet the code must still differ from 0.
    const struct {
        std::string path;
        Kind kind;
    } cases[] = {
        {dir.File("cut.mmp::x"), Kind::MalformedMmp},
        {dir.File("huge.bmp"), Kind::TooLarge},
        {dir.File("gone.png"), Kind::SystemError},
        {dir.File("ok.mmp::missing"), Kind::Unknown},
    };
    for (const auto& c : cases) {
        const view::DecodedObject object = PreviewDecoder()(c.path, kNever);
        EXPECT_FALSE(object.ok()) << c.path;
        EXPECT_NE(object.code, 0) << c.path;
        EXPECT_EQ(object.reason.kind, c.kind) << c.path;
    }
    // Through the loader, a failure is not remembered: a mended file is decoded.
    view::PreviewLoader loader(PreviewDecoder());
    EXPECT_FALSE(loader.DecodeNow(dir.File("cut.mmp::x"))->ok());
    // Written under the path that has just failed, so a remembered failure would come back in
    // place of the image.
    test::WriteBytes(dir.File("cut.mmp"), test::MmpBytes({spec}));
    EXPECT_TRUE(loader.DecodeNow(dir.File("cut.mmp::x"))->ok());
}

}  // namespace
}  // namespace texorel::translate
