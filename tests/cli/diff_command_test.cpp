/*
 * Runs the diff command on pairs of containers and checks its text output, its JSON output and its
 * exit status. The status follows the convention of the diff tool: 0 for the same contents, 1 for
 * a difference, 2 for trouble. The main test drives both output forms from one table, so text and
 * JSON must agree on every pair; the others look at the JSON fields and at files that cannot be
 * compared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// The default pixels are the six bytes of a 2x1 image at three bytes a pixel. Two calls with the
// same name and pixels give equal entries, so a case differs only where it says so.
EntrySpec Rgb(const std::string& name, Bytes pixels = {1, 2, 3, 4, 5, 6}) {
    return {.name = name, .kind = 4, .width = 2, .height = 1, .pixels = std::move(pixels)};
}

TEST(CliDiff, TellsImagesOnlyInOneAndThoseThatDiffer) {
    const EntrySpec wall = Rgb("wall"), roof = Rgb("roof", {9, 9, 9, 0, 0, 0});
    EntrySpec palette{.name = "pal", .kind = 1, .width = 2, .height = 1, .pixels = {0, 1}};
    EntrySpec otherPalette = palette;
    // 768 bytes are 256 colours of three bytes, so byte 3 begins colour 1, which the second pixel
    // uses.
    otherPalette.palette.assign(768, 0);
    otherPalette.palette[3] = 5;  // the same index bytes and checksum, another colour 1
    // Images are paired by name and not by position, so the reordered pair counts as the same.
    // Each image pairs with one partner: of two "wall" entries against one, the second is left
    // over as only in A.
    const struct {
        const char* what;
        std::vector<EntrySpec> a, b;
        int status;
        std::string out;  // with A and B for the two paths
    } cases[] = {
        {"same", {wall, roof}, {wall, roof}, 0, ""},
        {"reordered", {wall, roof}, {roof, wall}, 0, ""},
        {"both empty", {}, {}, 0, ""},
        {"renamed", {wall}, {Rgb("wall2")}, 1, "only in A: wall\nonly in B: wall2\n"},
        {"one pixel changed",
         {wall, roof},
         {Rgb("wall", {1, 2, 3, 4, 5, 7}), roof},
         1,
         "different: wall: pixels\n"},
        // Two bytes swapped keep the additive checksum: the bytes tell.
        {"same checksum",
         {wall},
         {Rgb("wall", {2, 1, 3, 4, 5, 6})},
         1,
         "different: wall: pixels\n"},
        {"palette", {palette}, {otherPalette}, 1, "different: pal: pixels\n"},
        {"one empty", {wall, roof}, {}, 1, "only in A: wall\nonly in A: roof\n"},
        {"kind and size",
         {wall},
         {EntrySpec{.name = "wall", .kind = 5, .width = 1, .height = 2}},
         1,
         "different: wall: kind 24bit / 32bit, size 2x1 / 1x2\n"},
        {"a name twice", {wall, wall}, {wall}, 1, "only in A: wall\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string a = dir.File("a.mmp"), b = dir.File("b.mmp");
        WriteBytes(a, MmpBytes(c.a));
        WriteBytes(b, MmpBytes(c.b));
        std::string expected = c.out;
        // The paths are known only at run time, so the placeholders are filled in here: "only in
        // A: wall" becomes "only in", the path of a.mmp and ": wall". The replacement no longer
        // contains the placeholder, which ends the inner loop.
        for (const auto& [from, to] : {std::pair{std::string("in A:"), "in " + a + ":"},
                                       std::pair{std::string("in B:"), "in " + b + ":"}})
            for (std::size_t at; (at = expected.find(from)) != std::string::npos;)
                expected.replace(at, from.size(), to);
        const CliRun run = RunCli({"diff", a, b});
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, expected) << c.what;
        EXPECT_EQ(run.err, "") << c.what;

        const CliRun json = RunCli({"diff", a, b, "--json"});
        EXPECT_EQ(json.status, c.status) << c.what;
        // With exceptions off, a parse error gives a discarded value, so bad output fails with the
        // name of its case instead of throwing.
        const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << c.what << ": " << json.out;
        EXPECT_EQ(document["same"], c.status == 0) << c.what;
        // One text line stands for one JSON entry. The renamed image gives two lines and one entry
        // in each onlyIn list; the image that differs in kind and size gives one line and one
        // entry.
        const std::size_t lines =
            static_cast<std::size_t>(std::count(c.out.begin(), c.out.end(), '\n'));
        EXPECT_EQ(
            document["onlyInA"].size() + document["onlyInB"].size() + document["different"].size(),
            lines)
            << c.what << ": " << json.out;
    }
}

TEST(CliDiff, JsonNamesTheDifferencesOfEachImage) {
    TempDir dir;
    const std::string a = dir.File("a.mmp"), b = dir.File("b.mmp");
    WriteBytes(a, MmpBytes({Rgb("\xCA\xEE\xF2"), Rgb("gone")}));  // "Кот"
    WriteBytes(b,
               MmpBytes({EntrySpec{.name = "\xCA\xEE\xF2", .kind = 5, .width = 2, .height = 1}}));
    const CliRun run = RunCli({"diff", a, b, "--json"});
    EXPECT_EQ(run.status, 1);
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["a"], a);
    EXPECT_EQ(document["onlyInA"][0]["name"], "gone");
    // The index counts from 0 and is the position in the container: "gone" is the second entry of
    // A.
    EXPECT_EQ(document["onlyInA"][0]["index"], 1);
    const nlohmann::json& different = document["different"][0];
    EXPECT_EQ(different["name"], "Кот");
    // The size is 2x1 on both sides. Pixels are not listed although the stored data cannot match,
    // since the two kinds code a pixel differently.
    EXPECT_EQ(different["differences"], nlohmann::json::array({"kind"}));
    EXPECT_EQ(different["a"]["kind"], "24bit");
    EXPECT_EQ(different["b"]["kind"], "32bit");
}

TEST(CliDiff, FilesThatCannotBeComparedAreTroubleNotADifference) {
    TempDir dir;
    const std::string a = dir.File("a.mmp"), cut = dir.File("cut.mmp");
    WriteBytes(a, MmpBytes({Rgb("wall")}));
    Bytes cutBytes = MmpBytes({Rgb("wall")});
    cutBytes.pop_back();  // the same checksum, so the bytes are read, and one is missing
    WriteBytes(cut, cutBytes);
    const struct {
        std::string b, file, words;
    } cases[] = {
        {dir.File("missing.mmp"), dir.File("missing.mmp"), "does not exist"},
        {cut, cut, "cannot be read"},
    };
    // FailsWith does not fit here because it demands status 1, which for diff means a difference;
    // so status, output and message are checked one by one.
    for (const auto& c : cases) {
        const CliRun run = RunCli({"diff", a, c.b});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    }
    EXPECT_TRUE(IsUsageError(RunCli({"diff", a})));
    EXPECT_TRUE(IsUsageError(RunCli({"diff", a, a, a})));
}

}  // namespace
}  // namespace texorel::test
