// Packing and unpacking on real files in temporary drives: output names, unique names, masks,
// alpha extraction, the answers to problems, cancelling, and unpacking of crafted image names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "fileops/alpha_mask_list.h"
#include "imaging/decode.h"
#include "mmp/bmp_writer.h"
#include "mmp/editing.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "support/test_support.h"
#include "translate/names.h"
#include "translate/translation.h"

namespace texorel::translate {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Fixtures stay unmodified: tests copy them onto the temporary drives under new names, and
// otherwise only ask for their size.
const fs::path kFixtures = TEXOREL_FIXTURES;

// Answers problems from a script (Ignore once it runs out) and cancels after a given number of
// images.
class ScriptedHost : public OperationHost {
  public:
    // Used up from the front, one for each Ask, so a problem that is retried consumes a further
    // answer when it comes back.
    std::deque<Answer> answers;
    std::size_t cancelAfter = 0;  // 0: never
    std::vector<Problem> asked;
    std::vector<Problem> reported;
    std::vector<std::size_t> progress;  // `done` of each Advanced
    // Empty until Started is called, which lets a test tell a run of 0 images from one that ended
    // before it started.
    std::optional<std::size_t> startedWith;
    std::size_t lastRenamed = 0;

    void Started(std::size_t total) override { startedWith = total; }
    // Started has to come first, because the optional is dereferenced here. The total must also
    // stay the one announced there.
    void Advanced(std::size_t done, std::size_t total, std::size_t renamed) override {
        EXPECT_EQ(total, *startedWith);
        progress.push_back(done);
        lastRenamed = renamed;
    }
    // Counts the Advanced calls, not the last `done`. With cancelAfter = 4 this turns true once
    // the fourth image has advanced; an ignored image does not advance and so does not count.
    bool CancelRequested() override { return cancelAfter != 0 && progress.size() >= cancelAfter; }
    // The problem is recorded before an answer is chosen, so `asked` holds one entry per question,
    // repeats after Retry included. The script Retry, Retry, Ignore leaves three entries for one
    // bad file.
    Answer Ask(const Problem& problem) override {
        asked.push_back(problem);
        if (answers.empty()) return Answer::Ignore;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Takes no answer from the script: the run tells the host something here and does not ask what
    // to do.
    void Report(const Problem& problem) override { reported.push_back(problem); }
};

// Googletest builds a new fixture object for each test, so no files or mask assignments carry over
// from one test to the next.
class Translation : public ::testing::Test {
  protected:
    // Runs once for the suite, before its first test, and not again for each test.
    static void SetUpTestSuite() { InstallImageFileDecoder(); }

    // Only these two folders are prepared. Tests that use C:\in, C:\p or other folders create them
    // first, and some rely on a folder being absent.
    void SetUp() override {
        fs::create_directories(Native("C:\\t"));
        fs::create_directories(Native("C:\\out"));
    }

    // Two notations are in use. Requests carry drive paths such as C:\t\pack.mmp, while
    // std::filesystem, Qt, streams and the MMP helpers below need the native path. Decode is
    // called with both.
    static std::string Native(const std::string& path) { return test::TempDrives::Native(path); }

    // A PNG (or another format Qt writes) with a pattern of colours and alpha.
    static void SaveImage(const std::string& path, int width, int height, int seed = 0) {
        // The format has to keep alpha, since mask tests compare it. Alpha is 255 - 10x, so pixel
        // (1, 0) has 245, and widths above 26 would make it negative. The seed shifts red and blue
        // only: at x = 0 red is 0 with seed 0 and 100 with seed 100.
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelColor(x, y,
                                    QColor((x * 40 + seed) % 256, (y * 50) % 256,
                                           (x + y + seed) * 20 % 256, 255 - x * 10));
        // Qt picks the file format from the extension, so the path needs one. A failed assertion
        // leaves this helper only; the calling test runs on.
        ASSERT_TRUE(image.save(QString::fromStdString(Native(path))));
    }

    // Takes a drive path, unlike MakeMmp and ImageNames, and passes it on without Native.
    static void SaveBmp(const std::string& path, std::uint32_t width, std::uint32_t height) {
        ASSERT_EQ(WriteBmp(test::PatternImage(24, width, height), path), 0);
    }

    // Names come back in directory order, which is the order the images were appended in, and are
    // converted from CP1251 to UTF-8 so that they compare with the literals in the tests.
    static Strings ImageNames(const std::string& mmp) {
        Strings names;
        for (const MmpEntry& entry : ReadMmpDirectory(mmp).directory)
            names.push_back(platform::Cp1251ToUtf8(entry.name));
        return names;
    }

    // The mmp file holding images of the given names (1 x 1, 24 bits).
    static void MakeMmp(const std::string& path, const Strings& names) {
        // An existing file is replaced, even one that is not a valid container; a later test
        // depends on that. The images are built 3 wide and 2 high with 32 bits, so they have alpha
        // bytes to extract.
        ASSERT_TRUE(CreateEmptyMmp(path));
        for (const std::string& name : names)
            ASSERT_GE(
                AppendMmpImage(path, test::PatternImage(32, 3, 2), platform::Utf8ToCp1251(name), 5),
                1);
    }

    // A failure is recorded but does not stop the test, so the result may be null; callers assert
    // on it before they use it. For an MMP file `index` is the image's position in the directory,
    // counted from 0.
    static std::unique_ptr<ImageBuffer> Decode(const std::string& path, int index = 0) {
        std::unique_ptr<ImageBuffer> out;
        EXPECT_EQ(DecodeImage(path, index, 0, out), 0) << path;
        return out;
    }

    // The trailing "::" is what makes the target a container; Unpack passes a plain folder through
    // the same entry point. Tests that look at alpha in the packed image ask for 32 bits instead
    // of the default.
    TranslateResult Pack(const Strings& sources, const std::string& mmp, ScriptedHost& host,
                         std::int32_t bits = 24) {
        TranslateRequest request;
        request.sources = sources;
        request.target = mmp + "::";
        request.targetBits = bits;
        request.masks = &masks_;
        return TranslateImages(request, host);
    }

    // The folder may be given with or without a trailing backslash; the tests use both forms. The
    // request holds only a pointer to masks_, which outlives the call.
    TranslateResult Unpack(const Strings& sources, const std::string& directory, ScriptedHost& host,
                           bool extractAlpha = false) {
        TranslateRequest request;
        request.sources = sources;
        request.target = directory;
        request.extractAlpha = extractAlpha;
        request.masks = &masks_;
        return TranslateImages(request, host);
    }

    test::TempDrives drives_;
    fileops::AlphaMaskList masks_;
};

TEST(OutputNames, FollowTheFormOfTheSource) {
    struct Case {
        const char* source;
        const char* suffix;
        const char* name;
    };
    // In a container the image name is kept whole, ".old" included, and ".MMP" counts as well as
    // ".mmp". A frame's name joins the file's stem and the frame name with "_", and the suffix
    // goes on both halves. A plain file loses its last extension only, so a.b.jpg gives a.b.
    const Case cases[] = {
        {"C:\\t\\pack.mmp::wall", "", "wall"},
        {"C:\\t\\pack.MMP::wall.old", "(mask)", "wall.old(mask)"},
        {"C:\\p\\anim.gif::Time0000000003.8bit", "", "anim_Time0000000003.8bit"},
        {"C:\\p\\anim.gif::Time0000000003", "(mask)", "anim(mask)_Time0000000003(mask)"},
        {"C:\\p\\wall.png", "", "wall"},
        {"C:\\p\\logo", "", "logo"},
        {"C:\\p\\a.b.jpg", "(mask)", "a.b(mask)"},
        {"pics/wall.png", "", "wall"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputName(c.source, c.suffix), c.name) << c.source;
}

TEST(OutputNames, BmpFileNamesStayInTheirFolder) {
    EXPECT_EQ(BmpFileName("wall"), "wall.bmp");
    EXPECT_EQ(BmpFileName("../../evil"), ".._.._evil.bmp");
    EXPECT_EQ(BmpFileName("a\\b"), "a_b.bmp");
    // The length is passed explicitly because a plain literal would end at the zero byte.
    EXPECT_EQ(BmpFileName(std::string("x\0y", 3)), "x_y.bmp");
    EXPECT_EQ(BmpFileName("C::x"), "C__x.bmp");
    // "." and ".." get an underscore added, while "..." below stays as it is and merely gains
    // ".bmp".
    EXPECT_EQ(BmpFileName(".."), ".._.bmp");
    EXPECT_EQ(BmpFileName(""), "_.bmp");
    EXPECT_EQ(BmpFileName("."), "._.bmp");
    EXPECT_EQ(BmpFileName("..."), "....bmp");
    // 251 characters plus the 4 of ".bmp" make 255, the longest result allowed. One more gives no
    // name at all, not a shortened one, which could clash with another.
    EXPECT_EQ(BmpFileName(std::string(251, 'n'))->size(), 255u);
    EXPECT_FALSE(BmpFileName(std::string(252, 'n')));
}

TEST(TakenNamesTest, ComparesWithoutLetterCaseCyrillicIncluded) {
    TakenNames taken;
    taken.Add("wall");
    taken.Add("WALL(1)");
    // "Wall" clashes with "wall", and the next candidate "Wall(1)" clashes with "WALL(1)", so the
    // number goes on to 2. The spelling asked for is kept.
    EXPECT_EQ(taken.Unique("Wall"), "Wall(2)");
    EXPECT_EQ(taken.Unique("roof"), "roof");
    // Names are held as CP1251 bytes, so Cyrillic text is converted before it is added or looked
    // up.
    taken.Add(platform::Utf8ToCp1251("Стена"));
    EXPECT_TRUE(taken.Contains(platform::Utf8ToCp1251("СТЕНА")));
    EXPECT_TRUE(taken.Contains(platform::Utf8ToCp1251("стена")));
    EXPECT_FALSE(taken.Contains(platform::Utf8ToCp1251("стены")));
    // Byte values that are no letters are compared as they are.
    taken.Add("\x98\x01");
    EXPECT_TRUE(taken.Contains("\x98\x01"));
    EXPECT_FALSE(taken.Contains("\x98\x02"));
}

TEST_F(Translation, UnpacksAnMmpImageToBmpAndItsAlphaAsGrey) {
    MakeMmp(Native("C:\\t\\pack.mmp"), {"roof", "wall"});
    ScriptedHost host;
    const TranslateResult result = Unpack({"C:\\t\\pack.mmp::wall"}, "C:\\out\\", host);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(host.progress, std::vector<std::size_t>{1});
    // Index 1 is "wall", since MakeMmp appended "roof" first.
    const auto source = Decode("C:\\t\\pack.mmp", 1);
    const auto written = Decode("C:\\out\\wall.bmp");
    ASSERT_TRUE(source && written);
    ASSERT_EQ(written->pixels.size(), source->pixels.size());
    // Pixels take 4 bytes each and kAlpha is the alpha byte's offset among them, so this compares
    // the colour bytes alone. Alpha is checked through the raw file and the extracted grey image.
    for (std::size_t i = 0; i < source->pixels.size(); ++i)
        if (i % 4 != kAlpha) {
            EXPECT_EQ(written->pixels[i], source->pixels[i]) << i;
        }
    // The alpha bytes stay in the file: a 32-bit BMP (bits per pixel at byte 28).
    const test::Bytes bmp = test::ReadBytes(Native("C:\\out\\wall.bmp"));
    // Guards the read of byte 28 in a file that came out too short. The depth is stored low byte
    // first, so that byte holds the whole value 32.
    ASSERT_GT(bmp.size(), 30u);
    EXPECT_EQ(bmp[28], 32);

    ScriptedHost second;
    // With extractAlpha the alpha goes to a file of its own, named with "(mask)", in which red,
    // green and blue all equal the source's alpha.
    Unpack({"C:\\t\\pack.mmp::wall"}, "C:\\out\\", second, true);
    const auto grey = Decode("C:\\out\\wall(mask).bmp");
    ASSERT_TRUE(grey);
    ASSERT_EQ(grey->PixelCount(), source->PixelCount());
    for (std::uint32_t y = 0; y < grey->height; ++y)
        for (std::uint32_t x = 0; x < grey->width; ++x) {
            const std::uint8_t alpha = source->Pixel(x, y)[kAlpha];
            EXPECT_EQ(grey->Pixel(x, y)[kRed], alpha);
            EXPECT_EQ(grey->Pixel(x, y)[kGreen], alpha);
            EXPECT_EQ(grey->Pixel(x, y)[kBlue], alpha);
        }
    EXPECT_TRUE(host.asked.empty() && second.asked.empty());
}

TEST_F(Translation, UnpacksFramesUnderTheirFileAndFrameNames) {
    fs::create_directories(Native("C:\\p"));
    fs::copy_file(kFixtures / "gif_anim12.gif", Native("C:\\p\\anim.gif"));
    const Strings expanded = ExpandSources({"C:\\p\\anim.gif"}, true, {});
    ASSERT_EQ(expanded.size(), 12u);
    // A GIF's frames are 8-bit, and their output names say so.
    EXPECT_EQ(expanded[3], "C:\\p\\anim.gif::Time0000000003.8bit");

    ScriptedHost host;
    // One frame is named as ExpandSources lists it and one without ".8bit". Both are accepted, and
    // each output name repeats the spelling it was given.
    Unpack({expanded[3], "C:\\p\\anim.gif::Time0000000004"}, "C:\\out", host);
    const std::string suffix = expanded[3].substr(std::string("C:\\p\\anim.gif::").size());
    const auto third = Decode("C:\\out\\anim_" + suffix + ".bmp");
    const auto fourth = Decode("C:\\out\\anim_Time0000000004.bmp");
    ASSERT_TRUE(third && fourth);
    // Frame 3 has its white column at x = 3, frame 4 at x = 4.
    EXPECT_EQ(third->Pixel(3, 0)[kRed], 255);
    EXPECT_EQ(third->Pixel(3, 0)[kGreen], 255);
    EXPECT_NE(fourth->pixels, third->pixels);
}

// The GIF reader cannot jump: frame n is reached by reading the frames before it. Unpacking
// every frame of a file still reads its frames a few times in all, not once for every frame.
TEST_F(Translation, EveryFrameOfALongAnimationIsUnpackedInOnePass) {
    fs::create_directories(Native("C:\\p"));
    fs::copy_file(kFixtures / "gif_anim12.gif", Native("C:\\p\\warm.gif"));
    // Loading the reader may itself read files, and those bytes would count towards the
    // measurement below. Decoding a different file first keeps them out, and leaves long.gif
    // itself untouched until the measured run.
    ASSERT_TRUE(Decode(Native("C:\\p\\warm.gif"), 1));  // loads the reader
    fs::copy_file(kFixtures / "frames200.gif", Native("C:\\p\\long.gif"));
    const std::uint64_t size = fs::file_size(kFixtures / "frames200.gif");

    ScriptedHost host;
    const std::uint64_t before = test::BytesReadSoFar();
    const TranslateResult result = Unpack({"C:\\p\\long.gif"}, "C:\\out", host);
    const std::uint64_t read = test::BytesReadSoFar() - before;
    EXPECT_EQ(result.written, 200u);
    EXPECT_TRUE(host.asked.empty());
    // Restarting for each frame would read 1 + 2 + ... + 200 = 20100 frames, about 100 times the
    // file. The limit of 16 times leaves room for several passes but not for that.
    EXPECT_LE(read, 16 * size) << read << " bytes read of a file of " << size;
    const auto last = Decode("C:\\out\\long_Time0000000199.8bit.bmp");
    const auto first = Decode("C:\\out\\long_Time0000000000.8bit.bmp");
    ASSERT_TRUE(first && last);
    EXPECT_EQ(last->pixels, first->pixels);  // the frames are all the same
}

TEST_F(Translation, PackedNamesAreMadeUniqueWithoutRegardToCase) {
    const std::string mmp = "C:\\t\\pack.mmp";
    MakeMmp(Native(mmp), {"wall", "WALL(1)"});
    fs::create_directories(Native("C:\\in"));
    SaveImage("C:\\in\\wall.png", 5, 4);
    SaveImage("C:\\in\\a.png", 4, 3);
    SaveImage("C:\\in\\a.jpg", 6, 2);
    ScriptedHost host;
    const TranslateResult result = Pack({"C:\\in\\wall.png"}, mmp, host);
    // "wall" is in the file and "wall(1)" clashes with "WALL(1)", so the image becomes "wall(2)"
    // and counts as one rename.
    EXPECT_EQ(result.renamed, 1u);
    EXPECT_EQ(host.lastRenamed, 1u);
    ScriptedHost second;
    // Both sources give the name "a". The second becomes "a(1)" only if names handed out earlier
    // in the same run count as taken too.
    const TranslateResult pair = Pack({"C:\\in\\a.png", "C:\\in\\a.jpg"}, mmp, second);
    EXPECT_EQ(pair.renamed, 1u);
    EXPECT_EQ(ImageNames(Native(mmp)), (Strings{"wall", "WALL(1)", "wall(2)", "a", "a(1)"}));
    // Index 2 is the first image appended after the two already there. Its size of 5 x 4 shows
    // that it is wall.png and that the earlier images kept their places.
    const auto packed = Decode(mmp, 2);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->width, 5u);
    EXPECT_EQ(packed->height, 4u);
}

TEST_F(Translation, WalksDirectoriesOnlyWhenAsked) {
    fs::create_directories(Native("C:\\in\\sub"));
    SaveImage("C:\\in\\logo.png", 3, 3);
    // Saved under .png first because Qt needs the extension to choose a format; the rename then
    // gives an image file without one.
    fs::rename(Native("C:\\in\\logo.png"), Native("C:\\in\\logo"));
    SaveBmp("C:\\in\\sub\\deep.bmp", 2, 2);
    std::ofstream(Native("C:\\in\\notes.txt")) << "no image";
    // A container with no images adds nothing to the expanded list, not even its own path.
    MakeMmp(Native("C:\\in\\sub\\empty.mmp"), {});
    MakeMmp(Native("C:\\in\\sub\\two.MMP"), {"x", "y"});

    // By default files are listed whatever their extension, so logo and notes.txt both appear.
    // With showAllFiles off they drop out, although logo does hold an image.
    SourceOptions all;
    Strings expanded = ExpandSources({"C:\\in"}, true, all);
    // Sorted because the test fixes which sources are found, not the order in which the walk meets
    // them.
    std::sort(expanded.begin(), expanded.end());
    EXPECT_EQ(expanded, (Strings{"C:\\in\\logo", "C:\\in\\notes.txt", "C:\\in\\sub\\deep.bmp",
                                 "C:\\in\\sub\\two.MMP::x", "C:\\in\\sub\\two.MMP::y"}));
    SourceOptions images;
    images.showAllFiles = false;
    // The trailing backslash must not be doubled in the resulting paths.
    Strings filtered = ExpandSources({"C:\\in\\"}, true, images);
    std::sort(filtered.begin(), filtered.end());
    EXPECT_EQ(filtered, (Strings{"C:\\in\\sub\\deep.bmp", "C:\\in\\sub\\two.MMP::x",
                                 "C:\\in\\sub\\two.MMP::y"}));
    // With walking off a directory is left out, and so is a file that does not exist.
    EXPECT_TRUE(ExpandSources({"C:\\in", "C:\\gone.png"}, false, all).empty());

    // Without walking, a run whose only source is a directory starts with 0 images and ends.
    MakeMmp(Native("C:\\t\\pack.mmp"), {});
    ScriptedHost host;
    TranslateRequest request;
    request.sources = {"C:\\in"};
    request.target = "C:\\t\\pack.mmp::";
    request.walkDirectories = false;
    const TranslateResult result = TranslateImages(request, host);
    // The value is 0 and not empty: Started was called even though there was nothing to do.
    EXPECT_EQ(host.startedWith, 0u);
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(result.written, 0u);

    // A file without extension walked with all files shown becomes the image logo.
    ScriptedHost packing;
    Pack({"C:\\in\\logo"}, "C:\\t\\pack.mmp", packing);
    EXPECT_EQ(ImageNames(Native("C:\\t\\pack.mmp")), Strings{"logo"});
}

TEST_F(Translation, DirectoryLinksBackToThemselvesEndTheWalk) {
    fs::create_directories(Native("C:\\in"));
    SaveBmp("C:\\in\\one.bmp", 2, 2);
    // A walk that followed the link without noticing would list one.bmp again as
    // C:\in\loop\one.bmp, then under loop\loop, and so on.
    fs::create_directory_symlink(Native("C:\\in"), Native("C:\\in\\loop"));
    const Strings expanded = ExpandSources({"C:\\in"}, true, {});
    EXPECT_EQ(expanded, Strings{"C:\\in\\one.bmp"});
}

TEST_F(Translation, MaskBecomesTheAlphaChannel) {
    fs::create_directories(Native("C:\\in"));
    SaveImage("C:\\in\\wall.png", 4, 4);
    // Seed 100 gives the mask red values 100, 140, 180 and 220 across a row, where the image's own
    // alpha is 255, 245, 235 and 225. The two cannot be mistaken for each other in any column.
    SaveImage("C:\\in\\mask.png", 4, 4, 100);
    masks_.Assign("C:\\in\\wall.png", "C:\\in\\mask.png");
    MakeMmp(Native("C:\\t\\pack.mmp"), {});
    ScriptedHost host;
    Pack({"C:\\in\\wall.png"}, "C:\\t\\pack.mmp", host, 32);
    const auto packed = Decode("C:\\t\\pack.mmp", 0);
    const auto mask = Decode("C:\\in\\mask.png");
    const auto image = Decode("C:\\in\\wall.png");
    ASSERT_TRUE(packed && mask && image);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(packed->Pixel(x, y)[kAlpha], mask->Pixel(x, y)[kRed]);
            EXPECT_EQ(packed->Pixel(x, y)[kRed], image->Pixel(x, y)[kRed]);
        }

    // A mask that is gone is ignored: the image keeps its own alpha.
    fs::remove(Native("C:\\in\\mask.png"));
    ScriptedHost again;
    // The assignment is still in masks_; only the file is gone. The new image is appended, so it
    // is found at index 1, and its alpha at (1, 0) is the image's own 245.
    Pack({"C:\\in\\wall.png"}, "C:\\t\\pack.mmp", again, 32);
    const auto unmasked = Decode("C:\\t\\pack.mmp", 1);
    ASSERT_TRUE(unmasked);
    EXPECT_EQ(unmasked->Pixel(1, 0)[kAlpha], image->Pixel(1, 0)[kAlpha]);
    EXPECT_TRUE(again.asked.empty());
}

TEST_F(Translation, CancelTakesEffectAfterTheCurrentImage) {
    fs::create_directories(Native("C:\\in"));
    Strings sources;
    for (int i = 0; i < 10; ++i) {
        sources.push_back("C:\\in\\img" + std::to_string(i) + ".bmp");
        SaveBmp(sources.back(), 2, 2);
    }
    MakeMmp(Native("C:\\t\\pack.mmp"), {});
    ScriptedHost host;
    // Requests cancelling once four images have advanced. Those four stay in the container, and
    // img4 and later ones are not packed.
    host.cancelAfter = 4;
    const TranslateResult result = Pack(sources, "C:\\t\\pack.mmp", host, 8);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(ImageNames(Native("C:\\t\\pack.mmp")), (Strings{"img0", "img1", "img2", "img3"}));
    EXPECT_EQ(host.progress, (std::vector<std::size_t>{1, 2, 3, 4}));
}

TEST_F(Translation, RetryAskesAgainIgnoreGoesOnAbortStops) {
    fs::create_directories(Native("C:\\in"));
    SaveBmp("C:\\in\\a.bmp", 2, 2);
    std::ofstream(Native("C:\\in\\b.txt")) << "no image";
    SaveBmp("C:\\in\\c.bmp", 2, 2);
    const Strings sources = {"C:\\in\\a.bmp", "C:\\in\\b.txt", "C:\\in\\c.bmp"};

    ScriptedHost host;
    // The same file is asked about three times: two retries that fail again, then Ignore, which
    // moves on to c.bmp.
    host.answers = {Answer::Retry, Answer::Retry, Answer::Ignore};
    const TranslateResult result = Unpack(sources, "C:\\out\\", host);
    ASSERT_EQ(host.asked.size(), 3u);
    for (const Problem& problem : host.asked) {
        EXPECT_EQ(problem.kind, ProblemKind::DecodeFailed);
        EXPECT_EQ(problem.path, "C:\\in\\b.txt");
    }
    EXPECT_EQ(result.ignored, 1u);
    EXPECT_EQ(result.written, 2u);
    // The ignored image does not advance the progress.
    EXPECT_EQ(host.progress, (std::vector<std::size_t>{1, 3}));
    EXPECT_TRUE(fs::exists(Native("C:\\out\\c.bmp")));

    // Clears the results of the first run; otherwise c.bmp would still be there and the check
    // after Abort would fail.
    fs::remove_all(Native("C:\\out"));
    fs::create_directories(Native("C:\\out"));
    ScriptedHost aborting;
    aborting.answers = {Answer::Abort};
    const TranslateResult stopped = Unpack(sources, "C:\\out\\", aborting);
    EXPECT_TRUE(stopped.aborted);
    EXPECT_TRUE(fs::exists(Native("C:\\out\\a.bmp")));
    EXPECT_FALSE(fs::exists(Native("C:\\out\\c.bmp")));
}

TEST_F(Translation, UnreadableSourceAndFailedWritesAreAsked) {
    fs::create_directories(Native("C:\\in"));
    SaveBmp("C:\\in\\a.bmp", 2, 2);
    test::WriteBytes(Native("C:\\t\\bad.mmp"), {1, 2, 3});
    ScriptedHost host;
    // The folder does not exist: the BMP file cannot be created.
    Unpack({"C:\\in\\a.bmp", "C:\\t\\bad.mmp::x"}, "C:\\missing\\", host);
    ASSERT_EQ(host.asked.size(), 1u);  // bad.mmp no longer exists as a source once unreadable
    EXPECT_EQ(host.asked[0].kind, ProblemKind::WriteFailed);
    EXPECT_EQ(host.asked[0].target, "C:\\missing\\a.bmp");

    // An MMP image whose file became unreadable after it was listed.
    MakeMmp(Native("C:\\t\\pack.mmp"), {"x"});
    std::unique_ptr<ImageBuffer> out;
    // The codes checked from here on: 0 is success, 2 means that the file cannot be read or is not
    // there, and 1 means that the container is readable but has no image of that name.
    EXPECT_EQ(DecodeObject("C:\\t\\pack.mmp::x", 0, out, nullptr, 0), 0);
    test::WriteBytes(Native("C:\\t\\pack.mmp"), {9, 9});
    EXPECT_EQ(DecodeObject("C:\\t\\pack.mmp::x", 0, out, nullptr, 0), 2);
    // Makes the container valid again, so that the missing name "y" is the only thing wrong in the
    // next call.
    MakeMmp(Native("C:\\t\\pack.mmp"), {"x"});
    EXPECT_EQ(DecodeObject("C:\\t\\pack.mmp::y", 0, out, nullptr, 0), 1);
    EXPECT_EQ(DecodeObject("C:\\p\\none.gif::Time0000000001", 0, out, nullptr, 0), 2);
}

TEST_F(Translation, AContainerThatCannotBeReadIsAskedAboutWithItsReason) {
    fs::create_directories(Native("C:\\in"));
    SaveBmp("C:\\in\\a.bmp", 2, 2);
    test::WriteBytes(Native("C:\\in\\bad.mmp"), {5, 0, 0, 0, 'j', 'u', 'n', 'k'});
    MakeMmp(Native("C:\\t\\locked.mmp"), {"x"});
    // An flock lock belongs to the open file, so another open of the same path conflicts even
    // within this process. The descriptor has to stay open until Unpack returns, because closing
    // it releases the lock.
    const int holder = ::open(Native("C:\\t\\locked.mmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // Found in a walked folder or given itself, each stays a source; Ignore goes on.
    ScriptedHost host;
    fs::create_directories(Native("C:\\out"));
    const TranslateResult result = Unpack({"C:\\in", "C:\\t\\locked.mmp"}, "C:\\out\\", host);
    ::close(holder);
    // The three are a.bmp and bad.mmp from the walked folder, and locked.mmp. A container that
    // cannot be listed counts as one source under its own path, and the problem comes up when its
    // turn comes.
    EXPECT_EQ(result.total, 3u);
    EXPECT_EQ(result.written, 1u);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].path, "C:\\in\\bad.mmp");
    EXPECT_EQ(host.asked[0].reason, platform::FailureReason::Malformed());
    EXPECT_EQ(host.asked[1].path, "C:\\t\\locked.mmp");
    EXPECT_EQ(host.asked[1].kind, ProblemKind::SourceUnreadable);
    // The reason carries the error of the failed lock attempt, which sets a file in use apart from
    // the malformed one above.
    EXPECT_EQ(host.asked[1].reason, platform::FailureReason::System(EWOULDBLOCK));
}

// Makes the missing folder when asked about the failed write, then answers Retry.
class MendingHost : public ScriptedHost {
  public:
    // The folder must be a native path, since it goes straight to std::filesystem.
    explicit MendingHost(std::string folder) : folder_(std::move(folder)) {}
    Answer Ask(const Problem& problem) override {
        // Called only to record the problem; the scripted answer is dropped in favour of Retry.
        ScriptedHost::Ask(problem);
        fs::create_directories(folder_);
        return Answer::Retry;
    }

  private:
    std::string folder_;
};

TEST_F(Translation, RetryAfterAFailedWriteWritesTheSameImage) {
    fs::create_directories(Native("C:\\in"));
    SaveBmp("C:\\in\\a.bmp", 3, 2);
    // C:\later does not exist yet, so the first write fails. Ask then creates it and the retry
    // succeeds, which is why exactly one question is expected below.
    MendingHost host(Native("C:\\later"));
    const TranslateResult result = Unpack({"C:\\in\\a.bmp"}, "C:\\later\\", host);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].kind, ProblemKind::WriteFailed);
    EXPECT_EQ(result.written, 1u);
    const auto written = Decode("C:\\later\\a.bmp");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width, 3u);
}

TEST_F(Translation, UnreadableTargetEndsTheRunWithAReport) {
    fs::create_directories(Native("C:\\in"));
    SaveBmp("C:\\in\\a.bmp", 2, 2);
    test::WriteBytes(Native("C:\\t\\bad.mmp"), {1, 2, 3, 4, 5});
    ScriptedHost host;
    const TranslateResult result = Pack({"C:\\in\\a.bmp"}, "C:\\t\\bad.mmp", host);
    EXPECT_TRUE(result.aborted);
    // A target that cannot be read is reported, not asked about, and the run ends before Started.
    // The target's bytes must be left exactly as they were.
    ASSERT_EQ(host.reported.size(), 1u);
    EXPECT_EQ(host.reported[0].kind, ProblemKind::TargetUnreadable);
    EXPECT_EQ(host.reported[0].path, "C:\\t\\bad.mmp");
    EXPECT_FALSE(host.startedWith);
    EXPECT_EQ(test::ReadBytes(Native("C:\\t\\bad.mmp")), (test::Bytes{1, 2, 3, 4, 5}));
}

// Maps each path below the root to its contents. Directories are entered with empty contents, so a
// folder that was newly created shows up as a difference too.
std::map<std::string, test::Bytes> Snapshot(const fs::path& root) {
    std::map<std::string, test::Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files[entry.path().string()] =
            entry.is_regular_file() ? test::ReadBytes(entry.path().string()) : test::Bytes{};
    return files;
}

TEST_F(Translation, CraftedImageNamesNeverLeaveTheTargetFolder) {
    // 300 characters are over the limit for a file name, so this image leads to a question and not
    // to a file.
    const std::string longName(300, 'L');
    const Strings names = {"../../evil",           "a/b",        "..", longName,
                           std::string("x\0y", 3), "..\\..\\win"};
    std::vector<test::EntrySpec> entries;
    for (const std::string& name : names)
        entries.push_back({.name = name});
    // The folder lies deep enough that "../../evil" would end up in C:\deep\a, still on the
    // temporary drive, where the second snapshot would show it.
    fs::create_directories(Native("C:\\deep\\a\\b\\out"));
    test::WriteBytes(Native("C:\\t\\evil.mmp"), test::MmpBytes(entries));
    // Taken after the container has been written, so that evil.mmp is in both snapshots and does
    // not count as a change.
    const auto before = Snapshot(drives_.path());

    ScriptedHost host;
    const TranslateResult result = Unpack({"C:\\t\\evil.mmp"}, "C:\\deep\\a\\b\\out\\", host);
    EXPECT_EQ(result.total, names.size());

    const fs::path out = Native("C:\\deep\\a\\b\\out");
    auto after = Snapshot(drives_.path());
    std::set<std::string> written;
    // Moves the files directly inside the target folder out of `after` and into `written`. What
    // remains, the folder's own entry included, must equal the state before. erase returns the
    // next iterator, so the loop advances only in the other branch.
    for (auto it = after.begin(); it != after.end();) {
        if (fs::path(it->first).parent_path() == out) {
            written.insert(fs::path(it->first).filename().string());
            it = after.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(after, before);  // nothing outside the folder changed
    EXPECT_EQ(written, (std::set<std::string>{".._.._evil.bmp", "a_b.bmp", ".._.bmp", "x_y.bmp",
                                              ".._.._win.bmp"}));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].kind, ProblemKind::NameTooLong);
    EXPECT_EQ(host.asked[0].path, "C:\\t\\evil.mmp::" + longName);
    // Five images written and one asked about account for all six names; none is dropped silently.
    EXPECT_EQ(result.written + host.asked.size(), names.size());
    const auto pixel = Decode(out.string() + "/a_b.bmp");
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->width, 1u);
}

// The widths of the BMP files of a folder, by file name.
std::map<std::string, std::uint32_t> WidthsIn(const std::string& folder) {
    std::map<std::string, std::uint32_t> widths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::unique_ptr<ImageBuffer> image;
        EXPECT_EQ(DecodeImage(entry.path().string(), 0, 0, image), 0) << entry.path();
        // A file that does not decode is entered with width 0, so its name still appears in the
        // map and no null pointer is followed.
        widths[entry.path().filename().string()] = image ? image->width : 0;
    }
    return widths;
}

TEST_F(Translation, WholeFilesGiveEveryFrameAlongTheChosenDimension) {
    struct Case {
        const char* fixture;
        std::int32_t dimension;
        std::map<std::string, std::uint32_t> files;  // name start -> width
    };
    // The fixtures are copied as "pages" plus their extension, hence the output names. Along a
    // dimension in which the file has several frames each one gets its own file; otherwise a
    // single pages.bmp is written, as for the GIF along 2 and the TIFF along 0. The widths tell
    // which frame went where.
    const Case cases[] = {
        {"tiff_3page.tif",
         2,
         {{"pages_Page0000000000", 8}, {"pages_Page0000000001", 12}, {"pages_Page0000000002", 5}}},
        {"tiff_3page.tif", 0, {{"pages.bmp", 8}}},
        {"ico_2sizes.ico",
         1,
         {{"pages_Resolution0000000000", 16}, {"pages_Resolution0000000001", 32}}},
        {"gif_anim12.gif", 2, {{"pages.bmp", 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " along " + std::to_string(c.dimension));
        const std::string file = "C:\\p\\pages" + fs::path(c.fixture).extension().string();
        // Both folders are emptied for each case, because the files of the case before would
        // otherwise be counted in `written`.
        fs::remove_all(Native("C:\\p"));
        fs::remove_all(Native("C:\\out"));
        fs::create_directories(Native("C:\\p"));
        fs::create_directories(Native("C:\\out"));
        fs::copy_file(kFixtures / c.fixture, Native(file));
        ScriptedHost host;
        TranslateRequest request;
        request.sources = {file};
        request.target = "C:\\out\\";
        request.options.frameDimension = c.dimension;
        const TranslateResult result = TranslateImages(request, host);
        EXPECT_TRUE(host.asked.empty());
        EXPECT_EQ(result.written, c.files.size());
        const std::map<std::string, std::uint32_t> written = WidthsIn(Native("C:\\out"));
        // Has to stop the test on a mismatch, since the loop below steps `expected` once for each
        // written file and would run past the end. Both maps are sorted by name, so they can be
        // walked side by side; only the start of each name is compared.
        ASSERT_EQ(written.size(), c.files.size());
        auto expected = c.files.begin();
        for (const auto& [name, width] : written) {
            EXPECT_TRUE(name.starts_with(expected->first)) << name;
            EXPECT_EQ(width, expected->second) << name;
            ++expected;
        }
    }
}

TEST_F(Translation, ImagesNamedLikeContainerPathsAreSingleImages) {
    // "" and ":" and "a::" make object paths that end in "::", like the container's own path.
    const std::string mmp = "C:\\t\\odd.mmp";
    // The widths 1, 2 and 3 identify the images after their names have been changed.
    test::WriteBytes(Native(mmp), test::MmpBytes({{.name = "", .width = 1},
                                                  {.name = ":", .width = 2},
                                                  {.name = "a::", .width = 3}}));
    EXPECT_EQ(ExpandSources({mmp}, true, {}), (Strings{mmp + "::", mmp + ":::", mmp + "::a::"}));

    ScriptedHost host;
    const TranslateResult result = Unpack({mmp}, "C:\\out\\", host);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(result.total, 3u);
    EXPECT_EQ(result.written, 3u);
    // The empty name becomes "_", and ":" is turned into "_" as well, so it is numbered "_(1)". In
    // "a::" both colons are replaced, giving "a__".
    EXPECT_EQ(WidthsIn(Native("C:\\out")), (std::map<std::string, std::uint32_t>{
                                               {"_.bmp", 1}, {"_(1).bmp", 2}, {"a__.bmp", 3}}));

    // A panel's row of such an image names that image alone.
    fs::remove_all(Native("C:\\out"));
    fs::create_directories(Native("C:\\out"));
    ScriptedHost rows;
    // Here mmp + "::" has to mean the image with the empty name. Taken as the whole container, it
    // would also have produced "_(1).bmp".
    Unpack({mmp + "::", mmp + "::a::"}, "C:\\out\\", rows);
    EXPECT_EQ(WidthsIn(Native("C:\\out")),
              (std::map<std::string, std::uint32_t>{{"_.bmp", 1}, {"a__.bmp", 3}}));

    // Packed, they keep their names; only the empty one needs one.
    MakeMmp(Native("C:\\t\\pack.mmp"), {"_"});
    ScriptedHost packing;
    const TranslateResult packed = Pack({mmp}, "C:\\t\\pack.mmp", packing);
    EXPECT_TRUE(packing.asked.empty());
    EXPECT_EQ(packed.written, 3u);
    EXPECT_EQ(ImageNames(Native("C:\\t\\pack.mmp")), (Strings{"_", "_(1)", ":", "a::"}));
}

TEST_F(Translation, NamesMadeEqualOnlyBySanitizingAreNumbered) {
    const std::string mmp = "C:\\t\\names.mmp";
    // All three names come out as "a_b". They are numbered in the order they are met: a/b gets
    // a_b, a\b gets a_b(1), and a_b itself gets a_b(2).
    test::WriteBytes(Native(mmp), test::MmpBytes({{.name = "a/b", .width = 1},
                                                  {.name = "a\\b", .width = 2},
                                                  {.name = "a_b", .width = 3}}));
    // The same name from another container replaces the file it was written to, as before.
    const std::string other = "C:\\t\\other.mmp";
    test::WriteBytes(Native(other), test::MmpBytes({{.name = "a\\b", .width = 4}}));
    ScriptedHost host;
    const TranslateResult result = Unpack({mmp, other}, "C:\\out\\", host);
    // Four images are written but three files remain: a\b from the second container goes to
    // a_b(1).bmp, the file its name was given before, so width 4 replaces width 2.
    EXPECT_EQ(result.written, 4u);
    EXPECT_EQ(WidthsIn(Native("C:\\out")),
              (std::map<std::string, std::uint32_t>{
                  {"a_b.bmp", 1}, {"a_b(1).bmp", 4}, {"a_b(2).bmp", 3}}));
}

}  // namespace
}  // namespace texorel::translate
