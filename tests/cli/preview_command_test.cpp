/*
 * Runs the preview command and reads the PNG it writes back through Qt to check size, alpha and
 * pixels. The failure cases cover sources that cannot be decoded, an output that cannot be written
 * and bad arguments.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// Names the format, so a file that is not a PNG gives a null image whatever its extension. Its
// size is then 0 x 0, which the size checks catch.
QImage ReadPng(const std::string& path) {
    return QImage(QString::fromStdString(path), "PNG");
}

TEST(CliPreview, WritesTheImageFittedWithItsAlphaOrTheAlphaAsGrey) {
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp"), out = dir.File("out.png");
    // 8 x 4 pixels, every pixel's alpha 255 - x.
    WriteBytes(mmp, MmpBytes({EntrySpec{.name = "wall", .kind = 5, .width = 8, .height = 4}}));
    CliRun run = RunCli({"preview", mmp + "::wall", "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    QImage image = ReadPng(out);
    EXPECT_EQ(image.size(), QSize(8, 4));
    EXPECT_TRUE(image.hasAlphaChannel());

    // The longer side is brought to 4 and the ratio kept, so 8 x 4 becomes 4 x 2.
    run = RunCli({"preview", mmp + "::wall", "-o", out, "--size", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    image = ReadPng(out);
    EXPECT_EQ(image.size(), QSize(4, 2));

    const std::string png = dir.File("a.png");
    QImage source(6, 3, QImage::Format_ARGB32);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y)
            source.setPixel(x, y, qRgba(10, 20, 30, 255 - x));
    ASSERT_TRUE(source.save(QString::fromStdString(png), "PNG"));
    run = RunCli({"preview", png, "-o", out, "--alpha"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Converted so that the pixels compare as ARGB whatever format the PNG was saved in. qRgb has
    // full alpha, so the grey picture must be opaque: column 5, with alpha 250, becomes grey 250.
    image = ReadPng(out).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(6, 3));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(image.pixel(x, 1), qRgb(255 - x, 255 - x, 255 - x));
}

TEST(CliPreview, FailuresAreReportedAndWriteNothing) {
    TempDir dir;
    const std::string cut = dir.File("cut.mmp"), out = dir.File("out.png");
    WriteBytes(cut, {5, 0, 0, 0, 1, 2});
    EXPECT_TRUE(
        FailsWith(RunCli({"preview", cut + "::x", "-o", out}), cut + "::x", "cannot be decoded"));
    EXPECT_TRUE(FailsWith(RunCli({"preview", dir.File("gone.png"), "-o", out}),
                          dir.File("gone.png"), "cannot be decoded"));
    // Both runs above were given this output path, and neither may leave anything in it.
    EXPECT_FALSE(ReadBytes(out).size());
    const std::string bmp = dir.File("a.bmp");
    ASSERT_EQ(WriteBmp(PatternImage(24, 2, 2), bmp), 0);
    EXPECT_TRUE(FailsWith(RunCli({"preview", bmp, "-o", dir.File("no/such/dir.png")}),
                          dir.File("no/such/dir.png"), "cannot be written"));
    // Zero, a negative number, a word and a number that is too large are each refused as usage
    // errors.
    for (const char* size : {"0", "-3", "big", "70000"})
        EXPECT_TRUE(IsUsageError(RunCli({"preview", bmp, "-o", out, "--size", size}))) << size;
    // The output path has no default.
    EXPECT_TRUE(IsUsageError(RunCli({"preview", bmp})));
}

}  // namespace
}  // namespace texorel::test
