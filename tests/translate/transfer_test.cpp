// Direct copy, move and deletion of MMP images on real files in a temporary drive: names set
// aside by a move without replacing, failed steps that delete nothing, and the switch to a full
// translation.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "mmp/editing.h"
#include "mmp/reader.h"
#include "mmp_files.h"
#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "platform/file.h"
#include "support/test_support.h"
#include "translate/transfer.h"

namespace texorel::translate {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Records what the run reports; questions of replacing must not come up here.
class TransferHost : public EditHost {
  public:
    std::vector<EditProblem> problems;
    // Filled by both Ask and Report, so one check for an empty list covers the two.
    std::vector<Problem> reported;
    // One entry for each call: the full source paths of the images left behind, and the container
    // they were meant for.
    std::vector<std::pair<Strings, std::string>> setAside;
    // Counts the calls, so that a test can tell one run from several.
    std::size_t started = 0;

    void Started(std::size_t) override { ++started; }
    void Advanced(std::size_t, std::size_t, std::size_t) override {}
    bool CancelRequested() override { return false; }
    Answer Ask(const Problem& problem) override {
        reported.push_back(problem);
        return Answer::Abort;
    }
    void Report(const Problem& problem) override { reported.push_back(problem); }
    bool ConfirmReplace(const std::string&, bool) override {
        ADD_FAILURE() << "asked to replace";
        return false;
    }
    void ReportEdit(const EditProblem& problem) override { problems.push_back(problem); }
    void SetAside(const Strings& images, const std::string& destination) override {
        setAside.emplace_back(images, destination);
    }
};

const std::string kSource = "C:\\A\\Source.mmp";
const std::string kDestination = "C:\\B\\Dest.mmp";

// Source and destination are containers in two folders on different drive letters as the tests see
// them, but no test depends on that alone: what matters is the width of the images. Sources and
// destinations are made with different widths, so a line such as "floor:7" shows at once whose
// image it is.
class Transfer : public ::testing::Test {
  protected:
    void SetUp() override {
        // These are C:\A and C:\B, for the folders of kSource and kDestination.
        fs::create_directories(drives_.path() + "/c/A");
        fs::create_directories(drives_.path() + "/c/B");
    }

    static std::string Native(const std::string& path) { return test::TempDrives::Native(path); }

    // Images named as given, `width` pixels wide, so that the copies can be told from the
    // destination's own images.
    static void MakeMmp(const std::string& path, const Strings& names, std::uint32_t width) {
        test::MakeMmp(Native(path), names, [width](std::size_t) { return width; });
    }
    static Strings Images(const std::string& path) { return test::Images(path); }

    static Strings Sources(const Strings& names) {
        Strings sources;
        for (const std::string& name : names)
            sources.push_back(kSource + "::" + name);
        return sources;
    }

    // Builds a request for images of kSource and runs it with the fixture's host. The default
    // target is the destination container with nothing after the "::"; deletions pass an empty
    // one. `translate` is left at its default here, and the test of the full translation fills in
    // its own request.
    TransferResult Run(TransferKind kind, const Strings& names, bool replace,
                       const std::string& target = kDestination + "::") {
        TransferRequest request;
        request.sources = Sources(names);
        request.target = target;
        request.kind = kind;
        request.replace = replace;
        return TransferMmpImages(request, host_);
    }

    test::TempDrives drives_;
    TransferHost host_;
};

const Strings kFive = {"a", "b", "c", "d", "e"};

TEST(CountWord, FollowsTheLastDigit) {
    // 11, 21 and 101 end in 1 and share the text of 1. The others, 0 and 10 among them, get the
    // second text.
    const std::vector<std::pair<std::size_t, int>> cases = {
        {21, 144}, {11, 144}, {1, 144}, {5, 135}, {3, 135}, {10, 135}, {0, 135}, {101, 144}};
    for (const auto& [count, id] : cases)
        EXPECT_EQ(CountWordTextId(count), id) << count;
}

// A name that is already taken is not a failure of a copy: it is neither reported as a problem nor
// set aside, since the source keeps its image anyway.
TEST_F(Transfer, CopyWithoutReplacingSkipsNamesTheDestinationHolds) {
    MakeMmp(kSource, {"wall", "floor", "roof"}, 2);
    MakeMmp(kDestination, {"floor"}, 7);
    const TransferResult result = Run(TransferKind::Copy, {"wall", "floor", "roof"}, false);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.failed);
    // The destination's own image stays in front with its width of 7, and the copies follow in the
    // order of the request.
    EXPECT_EQ(Images(kDestination), (Strings{"floor:7", "wall:2", "roof:2"}));
    EXPECT_EQ(Images(kSource), (Strings{"wall:2", "floor:2", "roof:2"}));
    EXPECT_TRUE(host_.problems.empty());
    EXPECT_TRUE(host_.setAside.empty());
}

TEST_F(Transfer, CopyWithReplacingReplacesThem) {
    MakeMmp(kSource, {"wall", "floor"}, 2);
    MakeMmp(kDestination, {"floor", "sky"}, 7);
    EXPECT_FALSE(Run(TransferKind::Copy, {"wall", "floor"}, true).failed);
    // The old "floor" is taken out and the copy is added at the end, so "sky" moves up to first
    // place instead of the new image landing where the old one was.
    EXPECT_EQ(Images(kDestination), (Strings{"sky:7", "wall:2", "floor:2"}));
    EXPECT_EQ(Images(kSource), (Strings{"wall:2", "floor:2"}));
}

// The move deletes from the source just what it has copied. For "b" and "d" that is nothing, so
// they have to stay there, and the caller learns of them twice: from the result and through the
// host.
TEST_F(Transfer, MoveWithoutReplacingSetsAsideNamesTheDestinationHolds) {
    MakeMmp(kSource, kFive, 2);
    MakeMmp(kDestination, {"b", "d"}, 7);
    const TransferResult result = Run(TransferKind::Move, kFive, false);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(Images(kDestination), (Strings{"b:7", "d:7", "a:2", "c:2", "e:2"}));
    EXPECT_EQ(Images(kSource), (Strings{"b:2", "d:2"}));
    EXPECT_EQ(result.setAside, Sources({"b", "d"}));
    ASSERT_EQ(host_.setAside.size(), 1u);
    // The images are given as full source paths, while the destination comes without the "::" that
    // the request had.
    EXPECT_EQ(host_.setAside[0].first, Sources({"b", "d"}));
    EXPECT_EQ(host_.setAside[0].second, kDestination);
    EXPECT_TRUE(host_.problems.empty());
}

TEST_F(Transfer, MoveWithReplacingMovesEverything) {
    MakeMmp(kSource, kFive, 2);
    MakeMmp(kDestination, {"b", "d"}, 7);
    const TransferResult result = Run(TransferKind::Move, kFive, true);
    EXPECT_FALSE(result.failed);
    // Both of the destination's old images, width 7, were replaced, so the order is that of the
    // request.
    EXPECT_EQ(Images(kDestination), (Strings{"a:2", "b:2", "c:2", "d:2", "e:2"}));
    // The container itself stays: Images also checks that it can still be read, now without
    // images.
    EXPECT_TRUE(Images(kSource).empty());
    EXPECT_TRUE(result.setAside.empty());
    EXPECT_TRUE(host_.setAside.empty());
}

TEST_F(Transfer, MoveKeepsTheOtherImagesOfTheSource) {
    MakeMmp(kSource, {"a", "Стена", "c", "?"}, 2);
    MakeMmp(kDestination, {}, 7);
    // A name the code page cannot hold names no image (and never the one called "?").
    EXPECT_FALSE(Run(TransferKind::Move, {"Стена", "\u2603"}, false).failed);
    EXPECT_EQ(Images(kDestination), (Strings{"Стена:2"}));
    EXPECT_EQ(Images(kSource), (Strings{"a:2", "c:2", "?:2"}));
    EXPECT_TRUE(host_.problems.empty());
}

TEST_F(Transfer, DeletionRemovesTheNamedImages) {
    MakeMmp(kSource, kFive, 2);
    // A deletion needs no target, and the `replace` flag given here has no destination to act on.
    const TransferResult result = Run(TransferKind::Delete, {"a", "c", "e"}, false, "");
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(Images(kSource), (Strings{"b:2", "d:2"}));
}

// A move whose copy step fails deletes nothing from the source and says so, whether the
// destination is held by another program, malformed, missing or the source itself.
TEST_F(Transfer, MoveWhoseCopyFailsDeletesNothing) {
    MakeMmp(kSource, kFive, 2);
    const test::Bytes source = test::ReadBytes(Native(kSource));
    const test::Bytes malformed = {9, 0, 0, 0, 1, 2, 3};
    struct Case {
        const char* what;
        std::string destination;
        // True when the test itself holds the destination open during the run.
        bool lock;
    };
    const std::vector<Case> cases = {
        {"locked", kDestination, true},
        {"malformed", "C:\\B\\Bad.mmp", false},
        {"missing", "C:\\B\\Missing.mmp", false},
        {"the source itself", kSource, false},
    };
    // "b" is in the source too, so the replacing runs do have something to replace. The bytes
    // taken below show whether it was lost when the copy failed.
    MakeMmp(kDestination, {"b"}, 7);
    test::WriteBytes(Native("C:\\B\\Bad.mmp"), malformed);
    const test::Bytes destination = test::ReadBytes(Native(kDestination));
    for (const Case& c : cases) {
        // Both ways are tried because replacing takes an image out of the destination as well, and
        // a failed copy must not leave that half done.
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", replacing" : ""));
            host_.problems.clear();
            host_.setAside.clear();
            std::optional<platform::File> held;
            if (c.lock) {
                // While this handle is open the transfer cannot use the file, even though both
                // belong to the same process.
                held = platform::File::Open(c.destination, platform::OpenMode::ReadWrite);
                ASSERT_TRUE(held);
            }
            const TransferResult result =
                Run(TransferKind::Move, kFive, replace, c.destination + "::");
            // Let go as soon as the run is over, so that the checks below do not depend on a held
            // file.
            held.reset();
            EXPECT_TRUE(result.failed);
            // Exactly one problem: the copy that failed. The deletion is not tried after it, so it
            // adds no problem of its own.
            ASSERT_EQ(host_.problems.size(), 1u);
            EXPECT_EQ(host_.problems[0].kind, EditProblemKind::CopyFailed);
            EXPECT_EQ(host_.problems[0].path, kSource);
            EXPECT_EQ(host_.problems[0].target, c.destination);
            EXPECT_NE(host_.problems[0].code, 0);
            // Not even the names that clash are set aside, because the copy as a whole did not
            // come about.
            EXPECT_TRUE(host_.setAside.empty());
            EXPECT_EQ(test::ReadBytes(Native(kSource)), source);
        }
    }
    // Compared after all the passes, so no single one of them may have changed the files. A
    // destination that was missing must not have been made either.
    EXPECT_EQ(test::ReadBytes(Native(kDestination)), destination);
    EXPECT_EQ(test::ReadBytes(Native("C:\\B\\Bad.mmp")), malformed);
    EXPECT_FALSE(fs::exists(Native("C:\\B\\Missing.mmp")));
}

TEST_F(Transfer, FailedCopiesAndDeletionsAreReported) {
    MakeMmp(kSource, kFive, 2);
    MakeMmp(kDestination, {}, 7);
    const test::Bytes source = test::ReadBytes(Native(kSource));
    {
        // Held until the end of the block, so the deletion further down meets a free destination
        // and a held source.
        const std::optional<platform::File> held =
            platform::File::Open(kDestination, platform::OpenMode::ReadWrite);
        ASSERT_TRUE(held);
        EXPECT_TRUE(Run(TransferKind::Copy, kFive, false).failed);
    }
    {
        const std::optional<platform::File> held =
            platform::File::Open(kSource, platform::OpenMode::ReadWrite);
        ASSERT_TRUE(held);
        EXPECT_TRUE(Run(TransferKind::Delete, {"a"}, false, "").failed);
    }
    // Both runs report to the same host, so the copy comes first and the deletion second.
    ASSERT_EQ(host_.problems.size(), 2u);
    EXPECT_EQ(host_.problems[0].kind, EditProblemKind::CopyFailed);
    EXPECT_EQ(host_.problems[0].code, -3);  // the destination's directory cannot be read
    EXPECT_EQ(host_.problems[1].kind, EditProblemKind::DeleteFailed);
    EXPECT_EQ(host_.problems[1].path, kSource);
    EXPECT_EQ(host_.problems[1].code, -2);
    EXPECT_EQ(test::ReadBytes(Native(kSource)), source);
    EXPECT_TRUE(Images(kDestination).empty());
}

// `started` is false when the request is not one for a direct transfer at all. That is no failure:
// nothing is reported, and no file is touched.
TEST_F(Transfer, SourcesOrTargetsThatNameNoMmpImagesRunNothing) {
    MakeMmp(kSource, kFive, 2);
    MakeMmp("C:\\A\\Other.mmp", {"a"}, 3);
    const test::Bytes source = test::ReadBytes(Native(kSource));
    struct Case {
        const char* what;
        Strings sources;
        std::string target;
        TransferKind kind;
    };
    // The sources must be images, all from one container, and a move or copy needs a container as
    // its target. In the second case the target is fine and the source is what rules the request
    // out.
    const std::vector<Case> cases = {
        {"no sources", {}, kDestination + "::", TransferKind::Copy},
        {"a plain file", {"C:\\A\\pic.png"}, kDestination + "::", TransferKind::Delete},
        {"a directory target", Sources({"a"}), "C:\\B\\", TransferKind::Move},
        // A name of another file must not delete the image of that name from this one.
        {"two files", {kSource + "::b", "C:\\A\\Other.mmp::a"}, "", TransferKind::Delete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferRequest request;
        request.sources = c.sources;
        request.target = c.target;
        request.kind = c.kind;
        EXPECT_FALSE(TransferMmpImages(request, host_).started);
    }
    EXPECT_EQ(test::ReadBytes(Native(kSource)), source);
    // The second container of the "two files" case is compared as well, as its image was named for
    // deletion.
    EXPECT_EQ(Images("C:\\A\\Other.mmp"), (Strings{"a:3"}));
    EXPECT_TRUE(host_.problems.empty());
}

// With `translate` set, the images are decoded and packed anew instead of being copied as stored.
// The request still says Move, yet the source must stay the same byte for byte.
TEST_F(Transfer, FullTranslationDeletesNothingFromTheSource) {
    // Starts as a container without images; the two appended next are 4 and 2 pixels wide, which
    // is what identifies them in the destination.
    test::WriteBytes(Native(kSource), test::MmpBytes({}));
    ASSERT_GE(AppendMmpImage(kSource, test::PatternImage(32, 4, 3), "wall", 5), 1);
    ASSERT_GE(AppendMmpImage(kSource, test::PatternImage(32, 2, 2), "roof", 5), 1);
    MakeMmp(kDestination, {}, 7);
    const test::Bytes source = test::ReadBytes(Native(kSource));

    TransferRequest request;
    request.sources = Sources({"wall", "roof"});
    request.target = kDestination + "::";
    request.kind = TransferKind::Move;
    request.translate = true;
    request.targetBits = 24;
    request.replace = true;
    const TransferResult result = TransferMmpImages(request, host_);
    EXPECT_TRUE(result.translated);
    EXPECT_EQ(result.translation.written, 2u);
    // The whole request is a single run for the host, not one for each image.
    EXPECT_EQ(host_.started, 1u);
    EXPECT_TRUE(host_.reported.empty());
    EXPECT_EQ(Images(kDestination), (Strings{"wall:4", "roof:2"}));
    const MmpDirectoryResult read = ReadMmpDirectory(kDestination);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.directory[0].kind, 4u);  // packed at 24 bits, not copied as stored
    EXPECT_EQ(test::ReadBytes(Native(kSource)), source);
}

}  // namespace
}  // namespace texorel::translate
