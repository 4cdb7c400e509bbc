/*
 * Checks that names typed and printed in UTF-8 are stored in containers as Windows-1251. Commands
 * get UTF-8 arguments, and the container bytes are then compared with entries built from the
 * Windows-1251 spelling. Names that the code page cannot hold must be refused before a container
 * changes.
 */
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// "Кирпич" and "Ёлка" in UTF-8 and in Windows-1251.
const std::string kBrickUtf8 = "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xBF\xD0\xB8\xD1\x87";
// One byte per letter: 6 bytes here against 12 in UTF-8, so a name stored without conversion
// cannot pass the byte comparison.
const std::string kBrick1251 = "\xCA\xE8\xF0\xEF\xE8\xF7";
const std::string kFirUtf8 = "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0";
const std::string kFir1251 = "\xA8\xEB\xEA\xE0";

// The steps build on each other: the rename gives the name that is listed and later deleted, and
// the move takes the other image away, which is why the delete leaves an empty container.
TEST(CliNames, CyrillicNamesAreStoredInWindows1251AndListedInUtf8) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    const std::string other = dir.File("b.mmp");
    WriteBytes(file, MmpBytes({EntrySpec{.name = "old"}, EntrySpec{.name = kFir1251}}));
    WriteBytes(other, MmpBytes({}));

    CliRun run = RunCli({"rename", file, "old", kBrickUtf8});
    ASSERT_EQ(run.status, 0) << run.err;
    // Comparing whole files also shows that the renamed entry keeps its place and that the other
    // is untouched.
    EXPECT_EQ(ReadBytes(file),
              MmpBytes({EntrySpec{.name = kBrick1251}, EntrySpec{.name = kFir1251}}));

    run = RunCli({"list", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBrickUtf8 + "\t24bit\t1\t1\n" + kFirUtf8 + "\t24bit\t1\t1\n");

    run = RunCli({"move", file, kFirUtf8, "--to", other});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(other), MmpBytes({EntrySpec{.name = kFir1251}}));

    run = RunCli({"delete", file, kBrickUtf8});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(file), MmpBytes({}));
}

TEST(CliNames, MissingNamesAreQuotedInUtf8) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    WriteBytes(file, MmpBytes({EntrySpec{.name = "x"}}));
    EXPECT_TRUE(FailsWith(RunCli({"delete", file, kBrickUtf8}), file,
                          "no image named \"" + kBrickUtf8 + "\""));
}

TEST(CliNames, ANameWindows1251CannotHoldIsRefusedRatherThanTurnedIntoQuestionMarks) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    const std::string other = dir.File("b.mmp");
    // An image whose name is exactly what the unstorable name would become.
    const Bytes before = MmpBytes({EntrySpec{.name = "??"}, EntrySpec{.name = "a"}});
    WriteBytes(file, before);
    WriteBytes(other, MmpBytes({}));
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // "日本"
    const std::vector<std::vector<std::string>> cases = {
        {"delete", file, japanese},
        {"rename", file, japanese, "b"},
        {"rename", file, "a", japanese},
        {"rename", file, "a", "\xFF\xFE"},  // not UTF-8 at all
        {"copy", file, japanese, "--to", other},
        {"move", file, japanese, "--to", other},
    };
    for (const std::vector<std::string>& words : cases) {
        const CliRun run = RunCli(words);
        EXPECT_TRUE(FailsWith(run, file, "Windows-1251")) << words[0];
    }
    // Compared once after the whole table, as none of the commands may have changed either
    // container.
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ReadBytes(other), MmpBytes({}));
}

}  // namespace
}  // namespace texorel::test
