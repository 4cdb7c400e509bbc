// The progress line: drawn on a terminal, never into a file or pipe; --quiet silences it and
// the summary line.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// Three BMPs and an empty second container. pack.mmp is not made here: it exists only once a test
// has run the command from Add(), so that has to come first.
class CliProgress : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp"), other = dir.File("other.mmp");
    void SetUp() override {
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            ASSERT_EQ(WriteBmp(PatternImage(24, 4, 4), dir.File(name)), 0);
        WriteBytes(other, MmpBytes({}));
    }
    std::vector<std::string> Add() const {
        return {"add", mmp, dir.File("a.bmp"), dir.File("b.bmp"), dir.File("c.bmp")};
    }
};

// The commands run in this order for a reason: add creates the container that the others read, and
// copy and move use the images it named after a.bmp and b.bmp.
TEST_F(CliProgress, NoneWhenStandardErrorIsNoTerminal) {
    const std::vector<std::vector<std::string>> commands = {
        Add(),
        {"extract", mmp, "-o", dir.path()},
        {"verify", mmp, other},
        {"copy", mmp, "a", "--to", other},
        {"move", mmp, "b", "--to", other},
    };
    for (const std::vector<std::string>& command : commands) {
        const CliRun run = RunCli(command);
        EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
        EXPECT_EQ(run.err, "") << command[0];
        // A carriage return is what redraws the line, so its absence shows that no progress
        // slipped into standard output either.
        EXPECT_EQ(run.out.find('\r'), std::string::npos) << command[0];
    }
}

TEST_F(CliProgress, QuietLeavesOutTheSummary) {
    std::vector<std::string> add = Add();
    add.push_back("--quiet");
    const CliRun run = RunCli(add);
    EXPECT_EQ(run.status, 0) << run.err;
    // Joins both streams, so that the summary cannot just have moved from one to the other.
    EXPECT_EQ(run.out + run.err, "");
    const CliRun extract = RunCli({"extract", mmp, "-o", dir.path(), "--quiet"});
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(extract.out + extract.err, "");
}

// Both the progress line and the summary are looked for in out, in the order the terminal received
// them. The add also creates the container for the later runs.
TEST_F(CliProgress, OnATerminalTheLineIsRedrawnInPlaceAndClearedBeforeTheSummary) {
    const CliRun add = RunCliOnTerminal(Add());
    const std::string& shown = add.out;
    EXPECT_EQ(add.status, 0) << shown;
    // The comma tells the progress line from the summary, which goes on with " packed" after the
    // same words.
    const std::size_t progress = shown.find("\r3 of 3 images, ");
    ASSERT_NE(progress, std::string::npos) << shown;
    EXPECT_NE(shown.find(" images/s", progress), std::string::npos) << shown;
    // The return and the erase sequence clear the progress line before the summary is written over
    // it. The terminal turns the final newline into "\r\n".
    const std::size_t summary = shown.find("\r\033[K3 of 3 images packed, 0 images renamed\r\n");
    EXPECT_NE(summary, std::string::npos) << shown;
    EXPECT_GT(summary, progress);

    const CliRun quiet = RunCliOnTerminal({"verify", mmp, other, "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    const CliRun verify = RunCliOnTerminal({"verify", mmp, other});
    EXPECT_EQ(verify.status, 0);
    EXPECT_NE(verify.out.find("\r2 of 2 files, "), std::string::npos) << verify.out;
    // verify has no summary here, so clearing the line must be the last thing written.
    EXPECT_TRUE(verify.out.ends_with("\r\033[K")) << verify.out;
    // copy and move tell what they do, as the engine tells no progress of a copy.
    const CliRun move = RunCliOnTerminal({"move", mmp, "a", "b", "--to", other});
    EXPECT_EQ(move.status, 0) << move.out;
    EXPECT_NE(move.out.find("\rmoving 2 images ..."), std::string::npos) << move.out;
    // A move shows two stages, first the copying and then the deletion from the source, each with
    // its own text.
    EXPECT_NE(move.out.find("\rdeleting 2 moved images ..."), std::string::npos) << move.out;
    EXPECT_TRUE(move.out.ends_with("\r\033[K")) << move.out;
}

}  // namespace
}  // namespace texorel::test
