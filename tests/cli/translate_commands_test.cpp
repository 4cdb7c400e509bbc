// add and extract: packing files, folders, containers and frames into a container and unpacking
// them to BMP files through the command line, with its answers to problems.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const fs::path kFixtures = TEXOREL_FIXTURES;

// Gives each test an empty folder and a container path inside it. No file exists at that path
// until a test's add makes one, which is what the checks for its absence rely on.
class CliTranslate : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp");

    // Writes a 24-bit pattern image and makes the parent folders first. The ASSERT needs a
    // function returning void, and on failure it leaves this helper alone: the calling test runs
    // on.
    void Bmp(const std::string& path, std::uint32_t width = 3, std::uint32_t height = 2) {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_EQ(WriteBmp(PatternImage(24, width, height), path), 0);
    }
    // Keeps the directory's order, so comparing with a list also checks the order of packing.
    static Strings Names(const std::string& path) {
        Strings names;
        for (const MmpEntry& entry : ReadMmpDirectory(path).directory)
            names.push_back(entry.name);
        return names;
    }
    // A set, because directory_iterator promises no order. It looks one level deep and includes
    // folders, which lets tests spot a stray file next to an expected folder.
    static std::set<std::string> FilesIn(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// Both wall files give the name "wall", so the second becomes "wall(1)" and counts as the one
// renamed image. The frame's name joins file and frame with an underscore, and that does not count
// as renaming.
TEST_F(CliTranslate, AddCreatesTheContainerAndMakesNamesUnique) {
    fs::copy_file(kFixtures / "png_rgb.png", dir.File("wall.png"));
    fs::copy_file(kFixtures / "jpeg_baseline.jpg", dir.File("wall.jpg"));
    fs::copy_file(kFixtures / "gif_anim12.gif", dir.File("anim.gif"));
    CliRun run = RunCli({"add", mmp, dir.File("wall.png"), dir.File("wall.jpg"),
                         dir.File("anim.gif") + "::Time0000000003", "--bits", "24"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3 of 3 images packed, 1 images renamed\n");
    EXPECT_EQ(Names(mmp), (Strings{"wall", "wall(1)", "anim_Time0000000003"}));
    const MmpDirectory directory = ReadMmpDirectory(mmp).directory;
    // --bits 24 is stored as kind 4; the default of 8 bits further down gives kind 1.
    EXPECT_EQ(directory[0].kind, 4u);
    EXPECT_EQ(directory[0].width, 16u);

    // Names taken in another letter case count as taken; the default coding is 8 bits.
    run = RunCli({"add", mmp, "WALL.png"}, dir.path());
    EXPECT_EQ(run.status, 1);  // no such file: the name on disk is wall.png
    // Needs a file system that tells letter case apart, so that this is a second file beside
    // wall.png.
    fs::copy_file(kFixtures / "png_rgb.png", dir.File("WALL.png"));
    run = RunCli({"add", mmp, "WALL.png"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // "WALL" clashes with "wall" and "WALL(1)" with "wall(1)", so 2 is the first free number. The
    // letter case of the source is kept.
    EXPECT_EQ(Names(mmp).back(), "WALL(2)");
    EXPECT_EQ(ReadMmpDirectory(mmp).directory.entries.back().kind, 1u);
}

// A new container appears only with its first image: a write that fails (here: beyond the
// file-size limit, as on a full disk) leaves no file behind, and the next add makes it.
TEST_F(CliTranslate, AFailedAddToANewContainerLeavesNoFile) {
    // 64 x 64 pixels of 3 bytes make 12288 bytes, far beyond the limit of 4000 set below. The file
    // has to be written before the limit is lowered.
    Bmp(dir.File("in/big.bmp"), 64, 64);
    // The whole listing is compared later, so a temporary file left next to the container would be
    // noticed too.
    const std::set<std::string> before = FilesIn(dir.path());
    CliRun run;
    {
        ::signal(SIGXFSZ, SIG_IGN);
        // By default SIGXFSZ ends a process that writes past the limit. Ignored, it lets the write
        // fail with an error the program can report.
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit lowered = saved;
        // Just the soft limit goes down: a process may raise that again up to its hard limit
        // without privileges. Keep ASSERT out of the stretch until the limit is restored, because
        // its early return would leave later writes capped.
        lowered.rlim_cur = 4000;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        run = RunCli({"add", mmp, dir.File("in/big.bmp"), "--bits", "24"});
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(FilesIn(dir.path()), before);
    // The same command without the limit, which shows that the failed run left nothing in the way.
    run = RunCli({"add", mmp, dir.File("in/big.bmp"), "--bits", "24"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(mmp), Strings{"big"});
}

TEST_F(CliTranslate, FoldersAreWalkedAsAsked) {
    Bmp(dir.File("in/a.bmp"));
    Bmp(dir.File("in/sub/b.bmp"));
    std::ofstream(dir.File("in/notes.txt")) << "no image";

    CliRun run = RunCli({"add", mmp, dir.File("in"), "--no-subdirs"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 of 0 images packed, 0 images renamed\n");
    // Subfolders are walked by default, and notes.txt is passed over without counting as an error.
    run = RunCli({"add", mmp, dir.File("in")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(mmp).size(), 2u);

    // With every file taken, the text file is a source that cannot be decoded: the run stops.
    fs::remove(mmp);
    run = RunCli({"add", mmp, dir.File("in"), "--all-files"});
    EXPECT_TRUE(FailsWith(run, dir.File("in/notes.txt"), "error unpacking image"));
    EXPECT_LE(Names(mmp).size(), 1u);  // at most the image walked before the text file
    fs::remove(mmp);
    // With --keep-going the text file still counts as a source, hence 2 of 3, and still makes the
    // status 1, but both images are packed.
    run = RunCli({"add", mmp, dir.File("in"), "--all-files", "--keep-going"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("notes.txt"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "2 of 3 images packed, 0 images renamed\n");
    // Compared as a set so that the test does not depend on the order in which the folder is
    // walked.
    const Strings names = Names(mmp);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"a", "b"}));
}

// A mask's red channel becomes the alpha of the packed image. The test overwrites red alone and
// leaves the pattern in the other channels, so taking alpha from one of those would not give 200
// in general.
TEST_F(CliTranslate, MaskAndAlphaExtraction) {
    Bmp(dir.File("wall.bmp"), 4, 4);
    auto mask = PatternImage(24, 4, 4);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            mask.Pixel(x, y)[kRed] = 200;
    ASSERT_EQ(WriteBmp(mask, dir.File("mask.bmp")), 0);
    Bmp(dir.File("roof.bmp"), 4, 4);
    // The same buffer serves as the second mask with another value, 90, so that masks assigned to
    // the wrong images would show.
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            mask.Pixel(x, y)[kRed] = 90;
    ASSERT_EQ(WriteBmp(mask, dir.File("mask2.bmp")), 0);
    // --mask may be given once for every image.
    CliRun run = RunCli({"add", mmp, "wall.bmp", "roof.bmp", "--bits", "32", "--mask",
                         "./wall.bmp=mask.bmp", "--mask", "roof.bmp=mask2.bmp"},
                        dir.path());
    // The first mask names "./wall.bmp" while the source is "wall.bmp": the two are matched as
    // paths, not as text.
    ASSERT_EQ(run.status, 0) << run.err;
    std::unique_ptr<ImageBuffer> packed;
    // Entry 0 is wall and entry 1 is roof, in the order of the sources.
    ASSERT_EQ(DecodeImage(mmp, 0, 0, packed), 0);
    EXPECT_EQ(packed->Pixel(2, 3)[kAlpha], 200);
    ASSERT_EQ(DecodeImage(mmp, 1, 0, packed), 0);
    EXPECT_EQ(packed->Pixel(1, 1)[kAlpha], 90);

    fs::create_directories(dir.File("out"));
    run = RunCli({"extract", mmp + "::wall", "-o", dir.File("out"), "--alpha"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesIn(dir.File("out")), std::set<std::string>{"wall(mask).bmp"});
    // A 24-bit BMP whose every pixel is the grey 200, 200, 200.
    const Bytes bmp = ReadBytes(dir.File("out/wall(mask).bmp"));
    // 54 bytes of headers, then 4 rows of 4 pixels at 3 bytes. A row of 12 bytes is already a
    // multiple of 4, so BMP adds no padding.
    ASSERT_EQ(bmp.size(), 54u + 4 * 12);
    // Byte 28 is the low byte of the header's bits per pixel.
    EXPECT_EQ(bmp[28], 24);
    for (std::size_t row = 0; row < 4; ++row)
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(bmp[54 + row * 12 + i], 200);
}

// Names inside a container must not lead out of the output folder. Separators and the zero byte
// become underscores, and ".." gets one appended, so each name is a plain file name.
TEST_F(CliTranslate, ExtractKeepsCraftedNamesInTheFolder) {
    // With ".bmp" this makes 304 characters, more than the 255 that common file systems allow for
    // one name.
    const std::string longName(300, 'L');
    std::vector<EntrySpec> entries;
    for (const std::string& name :
         Strings{"../../evil", "a/b", "..", longName, std::string("x\0y", 3), "ok"})
        entries.push_back({.name = name});
    WriteBytes(dir.File("evil.mmp"), MmpBytes(entries));
    // Three folders deep, so that "../../evil" taken literally would land in "deep", still inside
    // the temporary folder, where the listings at the end would show it.
    const std::string out = dir.File("deep/er/out");
    fs::create_directories(out);

    // Without --keep-going the run stops at the name that is too long.
    CliRun run = RunCli({"extract", dir.File("evil.mmp"), "-o", out});
    EXPECT_TRUE(FailsWith(run, dir.File("evil.mmp") + "::" + longName, "too long"));
    // The three names before the long one were already written and stay; "x\0y" and "ok" come
    // after it and are not reached.
    EXPECT_EQ(FilesIn(out), (std::set<std::string>{".._.._evil.bmp", "a_b.bmp", ".._.bmp"}));

    // Extracts into the same folder again. The three files from the first run are written over,
    // not numbered: the run reports no renaming and no "(1)" file appears.
    run = RunCli({"extract", dir.File("evil.mmp"), "-o", out, "--keep-going"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "5 of 6 images unpacked, 0 images renamed\n");
    EXPECT_EQ(FilesIn(out),
              (std::set<std::string>{".._.._evil.bmp", "a_b.bmp", ".._.bmp", "x_y.bmp", "ok.bmp"}));
    EXPECT_EQ(FilesIn(dir.File("deep")), std::set<std::string>{"er"});
    EXPECT_EQ(FilesIn(dir.File("deep/er")), std::set<std::string>{"out"});
    EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"deep", "evil.mmp"}));
}

TEST_F(CliTranslate, AnImageBeyondTheBoundIsReportedWithItsSizeAndTheBound) {
    // 20000 x 20000 is 400000000 pixels, above the default bound of 268435456.
    WriteBytes(dir.File("huge.bmp"), ClaimedBmp(20000, 20000));
    CliRun run = RunCli({"add", mmp, dir.File("huge.bmp")});
    EXPECT_TRUE(FailsWith(run, dir.File("huge.bmp"),
                          "the image is too large: 20000 x 20000 pixels, the limit is 268435456 "
                          "pixels (raise it with --max-pixels)"));

    // The bound counts pixels, not sides; --max-pixels moves it for add and extract alike.
    Bmp(dir.File("long.bmp"), 20000, 2);
    run = RunCli({"add", mmp, dir.File("long.bmp")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(mmp), Strings{"long"});
    run = RunCli({"add", mmp, dir.File("long.bmp"), "--max-pixels", "39999"});
    EXPECT_TRUE(FailsWith(run, dir.File("long.bmp"),
                          "20000 x 2 pixels, the limit is 39999 pixels (raise it with "
                          "--max-pixels)"));
    // The refused add leaves the existing container with the one image it had.
    EXPECT_EQ(Names(mmp), Strings{"long"});
    const std::string out = dir.File("out");
    fs::create_directory(out);
    run = RunCli({"extract", dir.File("long.bmp"), "-o", out, "--max-pixels=39999"});
    EXPECT_TRUE(FailsWith(run, dir.File("long.bmp"), "the limit is 39999 pixels"));
    run = RunCli({"extract", dir.File("long.bmp"), "-o", out, "--max-pixels", "40000"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesIn(out), std::set<std::string>{"long.bmp"});
    // Zero, a negative number, trailing text, an empty value and a number too big for 64 bits are
    // usage errors, not read as some other bound.
    for (const char* bad : {"0", "-5", "12x", "", "99999999999999999999999"})
        EXPECT_TRUE(IsUsageError(RunCli({"add", mmp, dir.File("long.bmp"), "--max-pixels", bad})))
            << bad;
}

// Sources, target and options are checked before any work, so a problem with one of them leaves
// the disk as it was.
TEST_F(CliTranslate, ProblemsBeforeTheRunChangeNothing) {
    Bmp(dir.File("a.bmp"));
    WriteBytes(dir.File("bad.mmp"), {1, 2, 3, 4, 5});
    CliRun run = RunCli({"add", dir.File("bad.mmp"), dir.File("a.bmp")});
    EXPECT_TRUE(FailsWith(run, dir.File("bad.mmp"), "file access denied"));
    EXPECT_EQ(ReadBytes(dir.File("bad.mmp")), (Bytes{1, 2, 3, 4, 5}));

    // The good source comes first, yet no container appears: the missing one is found before
    // packing starts.
    run = RunCli({"add", mmp, dir.File("a.bmp"), dir.File("gone.png")});
    EXPECT_TRUE(FailsWith(run, dir.File("gone.png"), "no such file"));
    EXPECT_FALSE(fs::exists(mmp));

    // extract does not make its output folder.
    run = RunCli({"extract", dir.File("a.bmp"), "-o", dir.File("nowhere")});
    EXPECT_TRUE(FailsWith(run, dir.File("nowhere"), "does not exist"));

    // Four usage errors: a bit depth that is not offered, "pages" where "page" is the word, a mask
    // without an equals sign, and extract without -o.
    EXPECT_TRUE(IsUsageError(RunCli({"add", mmp, dir.File("a.bmp"), "--bits", "12"})));
    EXPECT_TRUE(IsUsageError(RunCli({"add", mmp, dir.File("a.bmp"), "--frames", "pages"})));
    EXPECT_TRUE(IsUsageError(RunCli({"add", mmp, dir.File("a.bmp"), "--mask", "nomask"})));
    EXPECT_TRUE(IsUsageError(RunCli({"extract", dir.File("a.bmp")})));
    EXPECT_FALSE(fs::exists(mmp));
}

// Frames are counted from zero, so Page0000000002 is the last page of the three-page file. The
// number keeps its ten digits in the file name.
TEST_F(CliTranslate, FramesAreNamedAlongTheChosenDimension) {
    fs::copy_file(kFixtures / "tiff_3page.tif", dir.File("pages.tif"));
    fs::create_directories(dir.File("out"));
    const CliRun run = RunCli({"extract", dir.File("pages.tif") + "::Page0000000002", "-o",
                               dir.File("out"), "--frames", "page"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesIn(dir.File("out")), std::set<std::string>{"pages_Page0000000002.bmp"});
}

// The BMP files of a folder without their bit-depth part: "pages_Page0000000001.24bit.bmp" is
// "pages_Page0000000001".
std::set<std::string> FrameFilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Cuts at the first dot; a name without one is kept whole, since find then gives npos.
        // Files that differ just after the dot fold into one, so the sets below do not count
        // files.
        names.insert(name.substr(0, name.find('.')));
    }
    return names;
}

// Without a frame after the file name, the source stands for its frames along the dimension that
// --frames picks: pages for the TIFF, resolutions for the icon. add follows the same rule, so the
// TIFF packs as three images.
TEST_F(CliTranslate, AWholeFileGivesEveryFrameAlongTheChosenDimension) {
    fs::copy_file(kFixtures / "tiff_3page.tif", dir.File("pages.tif"));
    fs::copy_file(kFixtures / "ico_2sizes.ico", dir.File("icon.ico"));
    fs::create_directories(dir.File("pages"));
    fs::create_directories(dir.File("sizes"));
    CliRun run =
        RunCli({"extract", dir.File("pages.tif"), "-o", dir.File("pages"), "--frames", "page"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3 of 3 images unpacked, 0 images renamed\n");
    EXPECT_EQ(FrameFilesIn(dir.File("pages")),
              (std::set<std::string>{"pages_Page0000000000", "pages_Page0000000001",
                                     "pages_Page0000000002"}));
    run = RunCli(
        {"extract", dir.File("icon.ico"), "-o", dir.File("sizes"), "--frames", "resolution"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FrameFilesIn(dir.File("sizes")),
              (std::set<std::string>{"icon_Resolution0000000000", "icon_Resolution0000000001"}));
    run = RunCli({"add", mmp, dir.File("pages.tif"), "--frames", "page", "--bits", "24"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(mmp).size(), 3u);
}

// Different image names can turn into the same file name. An empty name and ":" both give "_", so
// the second is written as "_(1).bmp". Such numbering is not reported as renaming, and no image
// overwrites another from the same run.
TEST_F(CliTranslate, ImageNamesThatSanitizeAlikeOrEndInColonsAllArrive) {
    struct Case {
        std::vector<EntrySpec> images;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {{{.name = ""}, {.name = ":"}, {.name = "a::"}}, {"_.bmp", "_(1).bmp", "a__.bmp"}},
        {{{.name = "a/b"}, {.name = "a\\b"}, {.name = "a_b"}},
         {"a_b.bmp", "a_b(1).bmp", "a_b(2).bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.files.begin());
        // Files left from the previous case would show up in this one's listing.
        fs::remove_all(dir.File("out"));
        fs::create_directories(dir.File("out"));
        WriteBytes(dir.File("odd.mmp"), MmpBytes(c.images));
        const CliRun run = RunCli({"extract", dir.File("odd.mmp"), "-o", dir.File("out")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "3 of 3 images unpacked, 0 images renamed\n");
        EXPECT_EQ(FilesIn(dir.File("out")), c.files);
    }
    // FILE.mmp:: stands for the whole file.
    fs::remove_all(dir.File("out"));
    fs::create_directories(dir.File("out"));
    // odd.mmp still holds the three images of the last case. The empty name after the colons
    // selects the whole file, not an image with an empty name.
    const CliRun whole = RunCli({"extract", dir.File("odd.mmp") + "::", "-o", dir.File("out")});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(FilesIn(dir.File("out")).size(), 3u);
}

}  // namespace
}  // namespace texorel::test
