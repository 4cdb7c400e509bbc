/*
 * Runs the info command on real files and compares its tab-separated lines: object, width, height,
 * pixel format and count. An object is either a file or a file followed by "::" and the name of an
 * image or frame in it. Objects that cannot be described go to standard error with a reason and
 * make the status 1, without stopping the others.
 */
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// Asks for one container in four ways to show how the last column differs: with "::" it is 1 for
// the single image, while the bare path gives the container's 2 images. In both cases the size is
// that of the first image. The upper-case .MMP has to be recognised too.
TEST(CliInfo, OneTabSeparatedLinePerObject) {
    TempDir dir;
    const std::string bmp = dir.File("wall.bmp"), mmp = dir.File("pack.MMP");
    ASSERT_EQ(WriteBmp(PatternImage(24, 7, 5), bmp), 0);
    WriteBytes(mmp, MmpBytes({EntrySpec{.name = "\xCA\xE0\xEC\xE5\xED\xFC",
                                        .kind = 5,
                                        .width = 3,
                                        .height = 2},  // "Камень" in Windows-1251
                              EntrySpec{.name = "pal", .kind = 1, .width = 4, .height = 4}}));
    const std::string gif = std::string(TEXOREL_FIXTURES) + "/gif_anim12.gif";
    const CliRun run = RunCli(
        {"info", bmp, mmp + "::", mmp + "::pal", mmp + "::Камень", mmp, gif + "::Time0000000003"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, bmp + "\t7\t5\t0x21808\t1\n" +                       //
                           mmp + "::\t3\t2\t0x6200A\t1\n" +                 // the first image
                           mmp + "::pal\t4\t4\t0x30803\t1\n" +              //
                           mmp + "::Камень\t3\t2\t0x6200A\t1\n" +           //
                           mmp + "\t3\t2\t0x6200A\t2\n" +                   // the container's count
                           gif + "::Time0000000003\t8\t8\t0x30803\t12\n");  // 8-bit indexed
    EXPECT_EQ(run.err, "");
}

TEST(CliInfo, ObjectsThatCannotBeDescribedAreNamedWithTheReason) {
    TempDir dir;
    // t.png holds plain text, so its reason must come from the content and not from the extension.
    const std::string bmp = dir.File("a.bmp"), mmp = dir.File("c.mmp"), text = dir.File("t.png");
    ASSERT_EQ(WriteBmp(PatternImage(24, 2, 2), bmp), 0);
    WriteBytes(mmp, MmpBytes({EntrySpec{.name = "one"}}));
    WriteBytes(text, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    const struct {
        std::string object, words;
    } cases[] = {
        {dir.File("missing.png"), "does not exist"},
        {text, "not an image"},
        {mmp + "::two", "no image named \"two\""},
        {bmp + "::Time0000000001", "no frame"},
        {bmp + "::Frame", "no frame"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(FailsWith(RunCli({"info", c.object}), c.object, c.words));

    // The others are still described, and the status says something failed.
    const CliRun mixed = RunCli({"info", bmp, dir.File("missing.png")});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, bmp + "\t2\t2\t0x21808\t1\n");
    // No object at all is a usage error, unlike an object that cannot be described.
    EXPECT_TRUE(IsUsageError(RunCli({"info"})));
}

}  // namespace
}  // namespace texorel::test
