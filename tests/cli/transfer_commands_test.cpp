/*
 * Runs copy and move through the command line on two small containers and compares the files
 * afterwards, byte for byte, with containers built by MmpBytes from the same specs. A wrong order,
 * a leftover image or a changed byte therefore fails a test without naming any field. The fixture
 * writes both files anew for each test, so a test states just what differs from that start. Loops
 * over both commands rewrite the files when the first pass changes them, and otherwise count on
 * the refusal leaving them as they were.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cli_runner.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

const EntrySpec kA{.name = "a", .kind = 4, .width = 2, .height = 1};
const EntrySpec kB{.name = "b", .kind = 5, .width = 1, .height = 2};
const EntrySpec kC{.name = "c", .kind = 1, .width = 2, .height = 2, .coloursInUse = 3};
// The destination's own image named "b", different from the source's.
const EntrySpec kOtherB{.name = "b", .kind = 4, .width = 3, .height = 3};
const EntrySpec kD{.name = "d"};

class CliTransfer : public ::testing::Test {
  protected:
    // Stays the first member: members are initialised in declaration order, and both paths below
    // are made from it.
    TempDir dir;
    const std::string source = dir.File("src.mmp");
    const std::string destination = dir.File("dst.mmp");
    // Kept in memory as the reference for the tests that expect an untouched source.
    const Bytes sourceBytes = MmpBytes({kA, kB, kC});
    void SetUp() override {
        WriteBytes(source, sourceBytes);
        WriteBytes(destination, MmpBytes({kD}));
    }
};

// The names are given as c, a while the source holds a, b, c; the expected d, c, a shows that
// images arrive in command-line order, behind what the destination already had. Success prints
// nothing on either stream.
TEST_F(CliTransfer, CopyAppendsTheImagesByteForByte) {
    const CliRun run = RunCli({"copy", source, "c", "a", "--to", destination});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadBytes(destination), MmpBytes({kD, kC, kA}));
    EXPECT_EQ(ReadBytes(source), sourceBytes);
}

TEST_F(CliTransfer, MoveTakesTheImagesOutOfTheSource) {
    const CliRun run = RunCli({"move", source, "a", "c", "--to", destination});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(destination), MmpBytes({kD, kA, kC}));
    EXPECT_EQ(ReadBytes(source), MmpBytes({kB}));
}

// A name clash holds back just the clashing image: "a" still crosses, while "b" is reported along
// with the option that would let it through.
TEST_F(CliTransfer, WithoutReplaceANameTheDestinationHasIsNotCopiedAndIsReported) {
    for (const char* command : {"copy", "move"}) {
        SCOPED_TRACE(command);
        // Both files are written again on each pass, since the copy pass has already added "a" to
        // the destination.
        WriteBytes(source, sourceBytes);
        WriteBytes(destination, MmpBytes({kOtherB}));
        const CliRun run = RunCli({command, source, "a", "b", "--to", destination});
        EXPECT_TRUE(FailsWith(run, destination, "an image named \"b\" already exists"));
        EXPECT_TRUE(FailsWith(run, destination, "--replace"));
        EXPECT_EQ(ReadBytes(destination), MmpBytes({kOtherB, kA}));
        if (std::string(command) == "move") {
            // "b" did not arrive, so it stays where it was.
            EXPECT_TRUE(FailsWith(run, source, "stays in " + source));
            EXPECT_EQ(ReadBytes(source), MmpBytes({kB, kC}));
        } else {
            EXPECT_EQ(ReadBytes(source), sourceBytes);
        }
    }
}

// The replaced image does not keep its old place: b, d becomes d, b, a, with the newcomers
// appended in command-line order.
TEST_F(CliTransfer, WithReplaceTheDestinationsImageGivesWay) {
    WriteBytes(destination, MmpBytes({kOtherB, kD}));
    const CliRun run = RunCli({"move", source, "b", "a", "--replace", "--to", destination});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(destination), MmpBytes({kD, kB, kA}));
    EXPECT_EQ(ReadBytes(source), MmpBytes({kC}));
}

// "a" exists and comes first, yet it is not transferred either. The files need no reset between
// the two commands because neither may change them.
TEST_F(CliTransfer, ANameMissingFromTheSourceStopsEverything) {
    const Bytes before = ReadBytes(destination);
    for (const char* command : {"copy", "move"}) {
        const CliRun run = RunCli({command, source, "a", "zz", "--to", destination});
        EXPECT_TRUE(FailsWith(run, source, "no image named \"zz\"")) << command;
        EXPECT_TRUE(FailsWith(
            run, source, std::string("nothing was ") + (command[0] == 'c' ? "copied" : "moved")));
    }
    EXPECT_EQ(ReadBytes(destination), before);
    EXPECT_EQ(ReadBytes(source), sourceBytes);
}

TEST_F(CliTransfer, TheSameContainerOnBothSidesIsRefused) {
    // Names the same file with different text, so comparing the two path strings would not notice
    // it.
    const std::string sameByAnotherPath = dir.path() + "/./src.mmp";
    for (const char* command : {"copy", "move"}) {
        for (const bool replace : {false, true}) {
            std::vector<std::string> words = {command, source, "a", "--to", sameByAnotherPath};
            if (replace) words.push_back("--replace");
            EXPECT_TRUE(FailsWith(RunCli(words), source, "within one container")) << command;
        }
    }
    EXPECT_EQ(ReadBytes(source), sourceBytes);
}

TEST_F(CliTransfer, TheEndsMustBeContainersThatExist) {
    const std::string missing = dir.File("none.mmp");
    const std::string text = dir.File("notes.txt");
    // The content is a valid empty container, which leaves the file name's ending as the reason
    // for the refusal.
    WriteBytes(text, MmpBytes({}));
    EXPECT_TRUE(FailsWith(RunCli({"copy", source, "a", "--to", missing}), missing,
                          "does not exist (make it first with 'texorel-cli create')"));
    EXPECT_TRUE(
        FailsWith(RunCli({"move", missing, "a", "--to", destination}), missing, "does not exist"));
    EXPECT_TRUE(FailsWith(RunCli({"copy", source, "a", "--to", text}), text, "must end in .mmp"));
    const std::string broken = dir.File("broken.mmp");
    // The first entry begins at offset 4, so six bytes leave it just two.
    WriteBytes(broken, {1, 0, 0, 0, 2, 0});
    EXPECT_TRUE(FailsWith(RunCli({"move", source, "a", "--to", broken}), broken,
                          "not a well-formed MMP container"));
    // copy does not create its destination, unlike add.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(ReadBytes(source), sourceBytes);
    EXPECT_EQ(ReadBytes(text), MmpBytes({}));
}

TEST_F(CliTransfer, AnImageCutShortIsNotCopied) {
    Bytes cut = sourceBytes;
    // "c" is the last image in the file, so trimming the end leaves "a" and "b" whole. The move
    // must still leave "a" where it is.
    cut.resize(cut.size() - 100);  // into the palette of "c"
    WriteBytes(source, cut);
    const CliRun run = RunCli({"move", source, "a", "c", "--to", destination});
    EXPECT_TRUE(FailsWith(run, source, "\"c\" is cut short"));
    EXPECT_TRUE(FailsWith(run, source, "nothing was moved"));
    EXPECT_EQ(ReadBytes(source), cut);
    EXPECT_EQ(ReadBytes(destination), MmpBytes({kD}));
}

TEST_F(CliTransfer, ADestinationThatIsNoFileTakesNothingFromTheSource) {
    // A device that would read as an empty container and refuse every write: only regular files
    // are opened, so the move stops before it copies anything.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string full = dir.File("full.mmp");
    // The link supplies a name ending in .mmp; without it the ending would be refused before the
    // kind of file mattered.
    std::filesystem::create_symlink("/dev/full", full);
    const CliRun run = RunCli({"move", source, "a", "--to", full});
    EXPECT_TRUE(FailsWith(run, full, "FIFO, socket or device"));
    EXPECT_EQ(ReadBytes(source), sourceBytes);
}

}  // namespace
}  // namespace texorel::test
