/*
 * Runs the create and list commands on files in a temporary folder and compares exit status,
 * output and the bytes left on disk. Each test has its own TempDir, so none depends on another.
 * Containers to be listed are built with MmpBytes from EntrySpec values, or written as raw bytes
 * where the file must be broken. Failures go through FailsWith, which also demands an empty
 * standard output.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// The whole file is the 4-byte image count, here zero, with no entries after it.
const Bytes kEmpty = {0, 0, 0, 0};

TEST(CliCreate, MakesAnEmptyContainerSilently) {
    TempDir dir;
    const std::string file = dir.File("new.MMP");
    const CliRun run = RunCli({"create", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadBytes(file), kEmpty);
}

TEST(CliCreate, ReplacesAnExistingFileOnlyWithForce) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    const Bytes full = MmpBytes({EntrySpec{.name = "x"}});
    WriteBytes(file, full);

    EXPECT_TRUE(FailsWith(RunCli({"create", file}), file, "already exists"));
    // The refusal must come before the file is opened for writing, or the old contents would be
    // lost.
    EXPECT_EQ(ReadBytes(file), full);

    const CliRun forced = RunCli({"create", "--force", file});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadBytes(file), kEmpty);
}

TEST(CliCreate, RefusesWhatCannotBeAContainer) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("f.mmp"));
    struct Case {
        std::string path;
        const char* words;
    };
    // The paths are wrong in themselves, so --force must not help: every case runs with and
    // without it and expects the same words. "f.mmp" has the right ending but is the folder made
    // above.
    const Case cases[] = {
        {dir.File("a.txt"), ".mmp"},
        {dir.File("a.mmp.bak"), ".mmp"},
        {dir.File("missing/a.mmp"), "does not exist"},
        {dir.File("f.mmp"), "folder"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(FailsWith(RunCli({"create", "--force", c.path}), c.path, c.words)) << c.path;
        EXPECT_TRUE(FailsWith(RunCli({"create", c.path}), c.path, c.words)) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.mmp.bak")));
}

TEST(CliCreate, ADriveLikeWordIsAFileInTheCurrentFolder) {
    TempDir dir;
    // On Linux the colon and the backslash are ordinary characters in a file name, so the path is
    // relative and lands in the folder the child runs in.
    const CliRun run = RunCli({"create", "C:\\x.mmp"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("C:\\x.mmp")), kEmpty);
}

TEST(CliList, OneLinePerImageInFileOrder) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    WriteBytes(file, MmpBytes({EntrySpec{.name = "wall", .kind = 4, .width = 3, .height = 2},
                               EntrySpec{.name = "glass", .kind = 5, .width = 1, .height = 7},
                               EntrySpec{.name = "sky", .kind = 1, .width = 16, .height = 8},
                               EntrySpec{.name = "", .kind = 4, .width = 0, .height = 0}}));
    const CliRun run = RunCli({"list", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Kinds 4, 5 and 1 print as 24bit, 32bit and 8bit. The image without a name keeps its line,
    // which then starts with the tab, so the columns stay in place.
    EXPECT_EQ(run.out, "wall\t24bit\t3\t2\nglass\t32bit\t1\t7\nsky\t8bit\t16\t8\n\t24bit\t0\t0\n");
}

TEST(CliList, AnEmptyContainerListsNothing) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    WriteBytes(file, kEmpty);
    const CliRun run = RunCli({"list", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
}

TEST(CliList, ControlCharactersInNamesAreShownEscaped) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    // Printed raw, the tab and the newline would add a column and a line, and the escape sequence
    // would clear the terminal.
    WriteBytes(file, MmpBytes({EntrySpec{.name = "a\tb\nc\x1b[2J"}}));
    const CliRun run = RunCli({"list", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "a\\x09b\\x0Ac\\x1B[2J\t24bit\t1\t1\n");
}

TEST(CliList, AFileThatIsNoContainerIsAFailureInWords) {
    TempDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* words;
    };
    // Entry 2 starts at offset 34 because the 4-byte count and the 30 bytes of entry "a" precede
    // it. The last case stores one entry under a count of 2.
    const Case cases[] = {
        {"kind.mmp", MmpBytes({EntrySpec{.name = "a"}, EntrySpec{.name = "b", .kind = 2}}),
         "entry 2 at offset 34: unknown coding kind 2"},
        {"short.mmp", {1, 0}, "shorter than the 4-byte image count"},
        {"count.mmp", MmpBytes({EntrySpec{.name = "a"}}, 2), "count promises 2 images"},
    };
    for (const Case& c : cases) {
        const std::string file = dir.File(c.name);
        WriteBytes(file, c.bytes);
        EXPECT_TRUE(FailsWith(RunCli({"list", file}), file, "not a well-formed MMP container"));
        EXPECT_TRUE(FailsWith(RunCli({"list", file}), file, c.words));
    }
    EXPECT_TRUE(
        FailsWith(RunCli({"list", dir.File("none.mmp")}), dir.File("none.mmp"), "does not exist"));
}

}  // namespace
}  // namespace texorel::test
