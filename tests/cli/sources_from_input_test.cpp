// add and extract with - : the sources come from standard input, one a line, as find gives them.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "mmp/reader.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& mmp) {
    std::vector<std::string> names;
    for (const MmpEntry& entry : ReadMmpDirectory(mmp).directory)
        names.push_back(entry.name);
    return names;
}

TEST(CliSourcesFromInput, AddAndExtractTakeOneSourceALine) {
    TempDir dir;
    const std::string mmp = dir.File("out.mmp");
    fs::create_directories(dir.File("tex"));
    for (const char* name : {"a b.bmp", "c.bmp", "d.bmp"})
        ASSERT_EQ(WriteBmp(PatternImage(24, 2, 2), dir.File("tex/") + name), 0);
    // A name with a blank, an empty line, a path relative to the folder the command runs in,
    // and a source on the command line after the input's.
    const std::string input = dir.File("tex/a b.bmp") + "\n\ntex/c.bmp\n";
    CliRun run = RunCli({"add", mmp, "-", dir.File("tex/d.bmp")}, dir.path(), input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3 of 3 images packed, 0 images renamed\n");
    EXPECT_EQ(Names(mmp), (std::vector<std::string>{"a b", "c", "d"}));

    // The last line needs no line break.
    fs::create_directories(dir.File("out"));
    run = RunCli({"extract", "-", "-o", dir.File("out")}, {}, mmp + "::c\n" + mmp + "::d");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.File("out/c.bmp")));
    EXPECT_TRUE(fs::exists(dir.File("out/d.bmp")));
    EXPECT_FALSE(fs::exists(dir.File("out/a b.bmp")));
}

TEST(CliSourcesFromInput, BadListsDoNothing) {
    TempDir dir;
    const std::string mmp = dir.File("out.mmp");
    ASSERT_EQ(WriteBmp(PatternImage(24, 2, 2), dir.File("a.bmp")), 0);

    const CliRun missing =
        RunCli({"add", mmp, "-"}, {}, dir.File("a.bmp") + "\n" + dir.File("gone.bmp") + "\n");
    EXPECT_TRUE(FailsWith(missing, dir.File("gone.bmp"), "nothing was done"));
    const CliRun tooLong = RunCli({"add", mmp, "-"}, {}, std::string(5000, 'x'));
    EXPECT_TRUE(FailsWith(tooLong, "standard input", "longer than a path"));
    EXPECT_FALSE(fs::exists(mmp));
    EXPECT_TRUE(IsUsageError(RunCli({"add", mmp, "-", "-"}, {}, dir.File("a.bmp"))));
}

}  // namespace
}  // namespace texorel::test
