/*
 * Checks how the program reads its command line: help, version, usage errors and where options may
 * stand. Help and version go to standard output with status 0, while a usage error is recognised
 * by IsUsageError and must leave the disk alone. Tests that could touch files therefore pass real
 * paths and look at them afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// The loops below go through this list, so a command added here is at once expected in the usage
// text, in the program's help and with a help page of its own.
const char* const kCommands[] = {"create", "list", "verify", "delete", "rename", "copy", "move"};

TEST(CliUsage, NoArgumentsPrintsTheUsageAndGivesTwo) {
    const CliRun run = RunCli({});
    EXPECT_TRUE(IsUsageError(run));
    for (const char* command : kCommands)
        EXPECT_NE(run.err.find(command), std::string::npos);
}

TEST(CliUsage, ProgramHelpListsEveryCommandOnStdout) {
    for (const char* flag : {"--help", "-h"}) {
        const CliRun run = RunCli({flag});
        EXPECT_EQ(run.status, 0) << flag;
        EXPECT_EQ(run.err, "") << flag;
        // rfind with position 0 can match just at the start, so this asks whether the text begins
        // with the usage line.
        EXPECT_EQ(run.out.rfind("usage: texorel-cli", 0), 0u) << run.out;
        for (const char* command : kCommands)
            EXPECT_NE(run.out.find(command), std::string::npos);
    }
}

TEST(CliUsage, Version) {
    const CliRun run = RunCli({"--version"});
    EXPECT_EQ(run.status, 0);
    // The version is spelled out here and has to change together with the program's.
    EXPECT_EQ(run.out, "texorel-cli 0.1.0\n");
}

TEST(CliUsage, EveryCommandHasHelpThatDoesNothingElse) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    for (const char* command : kCommands) {
        for (const char* flag : {"--help", "-h"}) {
            // Help wins over everything else on the line, so no file is touched.
            const CliRun run = RunCli({command, flag, file, "x", "y"});
            EXPECT_EQ(run.status, 0) << command << " " << flag << ": " << run.err;
            EXPECT_EQ(run.out.rfind(std::string("usage: texorel-cli ") + command, 0), 0u)
                << run.out;
            EXPECT_NE(run.out.find("--help"), std::string::npos) << run.out;
        }
    }
    // "create" is among the commands, so a run that ignored the help flag could have made this
    // file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Covers unknown commands and options, missing or surplus words, empty values, a repeated option,
// a value given to a plain flag, and options of another command such as --replace with create.
TEST(CliUsage, UsageErrorsGiveTwoAndChangeNothing) {
    TempDir dir;
    const std::string a = dir.File("a.mmp");
    const std::string b = dir.File("b.mmp");
    // "x" really exists in the first container and the second is a valid destination, so the copy
    // and move lines fail for their wording and not for a missing image.
    const Bytes aBytes = MmpBytes({EntrySpec{.name = "x"}});
    const Bytes bBytes = MmpBytes({});
    WriteBytes(a, aBytes);
    WriteBytes(b, bBytes);
    const std::string fresh = dir.File("fresh.mmp");
    const std::vector<std::vector<std::string>> cases = {
        {"frobnicate"},
        {"--bogus"},
        {"create"},
        {"create", fresh, fresh},
        {"create", fresh, "--force=yes"},
        {"create", fresh, "--replace"},
        {"list"},
        {"list", a, "--bogus"},
        {"verify"},
        {"delete", a},
        {"rename", a, "x"},
        {"rename", a, "x", ""},
        {"rename", a, "x", "y", "z"},
        {"copy", a, "x"},
        {"copy", a, "--to", b},
        {"copy", a, "x", "--to"},
        {"copy", a, "x", "--to="},
        {"copy", a, "x", "--to", b, "--to", b},
        {"copy", a, "x", "--to", b, "--force"},
        {"move", a, "x"},
        {"move", a, "x", "--to", b, "--replace", "--replace"},
    };
    for (const std::vector<std::string>& words : cases) {
        const CliRun run = RunCli(words);
        // Joins the words into one line, so that a failure tells which case it was.
        std::string line;
        for (const std::string& word : words)
            line += word + " ";
        EXPECT_TRUE(IsUsageError(run)) << line;
    }
    EXPECT_EQ(ReadBytes(a), aBytes);
    EXPECT_EQ(ReadBytes(b), bBytes);
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

// After "--" a word starting with dashes is an image name. Without it "--odd" would be read as an
// option.
TEST(CliUsage, DoubleDashEndsTheOptions) {
    TempDir dir;
    const std::string a = dir.File("a.mmp");
    WriteBytes(a, MmpBytes({EntrySpec{.name = "--odd"}, EntrySpec{.name = "y"}}));
    const CliRun run = RunCli({"delete", a, "--", "--odd"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(a), MmpBytes({EntrySpec{.name = "y"}}));
}

// The option stands before both operands, and its value is joined to it. The container and image
// are still told apart by their order.
TEST(CliUsage, OptionsMayStandAnywhereAndTakeTheirValueAfterAnEqualsSign) {
    TempDir dir;
    const std::string a = dir.File("a.mmp");
    const std::string b = dir.File("b.mmp");
    WriteBytes(a, MmpBytes({EntrySpec{.name = "x"}}));
    WriteBytes(b, MmpBytes({}));
    const CliRun run = RunCli({"copy", "--to=" + b, a, "x"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(b), MmpBytes({EntrySpec{.name = "x"}}));
}

}  // namespace
}  // namespace texorel::test
