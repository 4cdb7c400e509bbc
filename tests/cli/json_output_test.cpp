/*
 * Checks the --json output of list, info and verify. For list and info the same command also runs
 * without --json, and TabRows splits those lines so that both forms can be compared field by
 * field. Parsed reads the document and expects standard error to be empty, so runs that report
 * there are parsed directly. For verify the expected problems are spelled out in a table.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

using nlohmann::json;

// Splits text into lines and lines into fields, so "pal\t4" becomes {"pal", "4"}. An empty field
// between two tabs is kept, but one after a trailing tab is dropped, because getline finds nothing
// left to read.
std::vector<std::vector<std::string>> TabRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The reference is good only until rows grows again, which happens no sooner than the next
        // line.
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            row.push_back(field);
    }
    return rows;
}

// Parses without exceptions: bad JSON gives a discarded value, reported here together with the
// text. The checks are EXPECTs, so the caller gets the document even after a failure.
json Parsed(const CliRun& run) {
    EXPECT_EQ(run.err, "");
    json document = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << run.out;
    return document;
}

// Expected offsets and lengths come from the bytes of the entries themselves, not from the plain
// output. The third name contains a tab, which would shift the columns of its row if the plain
// listing printed it raw.
TEST(CliJson, ListHoldsWhatTheLinesShowWithChecksumsAndExtents) {
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp");
    const std::vector<EntrySpec> specs = {
        {.name = "\xCA\xE0\xEC\xE5\xED\xFC", .kind = 5, .width = 3, .height = 2},  // "Камень"
        {.name = "pal", .kind = 1, .width = 4, .height = 4, .coloursInUse = 3},
        {.name = "tab\there", .kind = 4, .width = 2, .height = 5},
    };
    const Bytes bytes = MmpBytes(specs);
    WriteBytes(mmp, bytes);

    const CliRun plain = RunCli({"list", mmp});
    const CliRun run = RunCli({"list", mmp, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json document = Parsed(run);
    EXPECT_EQ(document["file"], mmp);
    const json& images = document["images"];
    const auto rows = TabRows(plain.out);
    ASSERT_EQ(images.size(), specs.size());
    ASSERT_EQ(rows.size(), specs.size());
    // The first entry follows the four bytes at the head of the container; each later one starts
    // where the one before ends.
    std::uint64_t offset = 4;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const json& image = images[i];
        EXPECT_EQ(image["index"], i);
        EXPECT_EQ(image["kind"], rows[i][1]);
        // dump() turns the JSON number into text to match the column. A size written as a JSON
        // string would come out in quotes and fail.
        EXPECT_EQ(image["width"].dump(), rows[i][2]);
        EXPECT_EQ(image["height"].dump(), rows[i][3]);
        const std::uint64_t length = EntryBytes(specs[i]).size();
        EXPECT_EQ(image["offset"], offset);
        EXPECT_EQ(image["bytes"], length);
        // The checksum is stored two bytes into the entry, so it is read from the container
        // itself.
        EXPECT_EQ(image["checksum"], GetU32(bytes, offset + 2));
        offset += length;
    }
    // Names are UTF-8, control characters escaped by JSON rather than shown as \xNN.
    EXPECT_EQ(images[0]["name"], "Камень");
    EXPECT_EQ(rows[0][0], "Камень");
    EXPECT_EQ(images[2]["name"], "tab\there");
    // Looks at the raw output, because parsing has already turned the escape back into a tab. In
    // the raw literal the backslash and the t are two characters.
    EXPECT_NE(run.out.find(R"("tab\there")"), std::string::npos);

    const CliRun empty = RunCli({"list", dir.File("none.mmp"), "--json"});
    EXPECT_TRUE(FailsWith(empty, dir.File("none.mmp"), "does not exist"));
}

// Both runs use the same words and differ only in the --json added at the end, so row i and object
// i describe the same argument.
TEST(CliJson, InfoHoldsTheFieldsOfTheLinesForTheObjectsDescribed) {
    TempDir dir;
    const std::string bmp = dir.File("wall.bmp"), mmp = dir.File("pack.mmp");
    ASSERT_EQ(WriteBmp(PatternImage(32, 7, 5), bmp), 0);
    WriteBytes(mmp, MmpBytes({EntrySpec{.name = "pal", .kind = 1, .width = 4, .height = 4},
                              EntrySpec{.name = "rgb", .kind = 4, .width = 2, .height = 3}}));
    const std::vector<std::string> objects = {bmp, mmp + "::", mmp + "::rgb", mmp};
    std::vector<std::string> words = {"info"};
    words.insert(words.end(), objects.begin(), objects.end());
    const CliRun plain = RunCli(words);
    words.push_back("--json");
    const CliRun run = RunCli(words);
    ASSERT_EQ(run.status, 0);
    const json document = Parsed(run);
    const json& described = document["objects"];
    const auto rows = TabRows(plain.out);
    ASSERT_EQ(described.size(), objects.size());
    ASSERT_EQ(rows.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& object = described[i];
        EXPECT_EQ(object["object"], rows[i][0]);
        EXPECT_EQ(object["width"].dump(), rows[i][1]);
        EXPECT_EQ(object["height"].dump(), rows[i][2]);
        // Compared without dump(), so the pixel format has to be a JSON string while the sizes and
        // the count are numbers.
        EXPECT_EQ(object["pixelFormat"], rows[i][3]);
        EXPECT_EQ(object["count"].dump(), rows[i][4]);
    }

    // An object that cannot be described is reported on standard error and left out.
    const CliRun mixed = RunCli({"info", dir.File("gone.png"), mmp + "::rgb", "--json"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.err.find(dir.File("gone.png")), std::string::npos);
    // Parsed would fail here, since this run does write to standard error.
    const json rest = json::parse(mixed.out);
    ASSERT_EQ(rest["objects"].size(), 1u);
    EXPECT_EQ(rest["objects"][0]["object"], mmp + "::rgb");
}

// One sound file and four with one problem each, in a single run. The status is 1 but standard
// error stays empty: even the missing file is reported inside the document.
TEST(CliJson, VerifyGivesEveryProblemWithItsKindAndEntry) {
    TempDir dir;
    const std::string sound = dir.File("sound.mmp"), checksum = dir.File("checksum.mmp"),
                      malformed = dir.File("malformed.mmp"), cut = dir.File("cut.mmp"),
                      missing = dir.File("missing.mmp");
    WriteBytes(sound, MmpBytes({EntrySpec{.name = "ok"}}));
    WriteBytes(checksum, MmpBytes({EntrySpec{.name = "ok"},
                                   EntrySpec{.name = "\xCA\xEE\xF2", .checksum = 7}}));  // "Кот"
    WriteBytes(malformed, MmpBytes({EntrySpec{.name = "a", .tag = 3}}));
    Bytes cutBytes = MmpBytes({EntrySpec{.name = "big", .kind = 4, .width = 4, .height = 4}});
    // Takes away the last 5 bytes, so the only entry ends before its data does.
    cutBytes.resize(cutBytes.size() - 5);
    WriteBytes(cut, cutBytes);

    const CliRun run = RunCli({"verify", sound, checksum, malformed, cut, missing, "--json"});
    EXPECT_EQ(run.status, 1);
    const json document = Parsed(run);
    const json& files = document["files"];
    ASSERT_EQ(files.size(), 5u) << run.out;
    const struct {
        const std::string& file;
        const char* kind;  // nullptr: sound
        // A null index means that the problem is not tied to an entry. That holds for the
        // unreadable file and also for the malformed one, although it contains an entry.
        json index;
    } expected[] = {
        {sound, nullptr, nullptr},         {checksum, "checksum", 1},
        {malformed, "malformed", nullptr}, {cut, "truncated", 0},
        {missing, "unreadable", nullptr},
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const json& file = files[i];
        EXPECT_EQ(file["file"], expected[i].file);
        EXPECT_EQ(file["sound"], expected[i].kind == nullptr) << file;
        if (!expected[i].kind) {
            EXPECT_TRUE(file["problems"].empty()) << file;
            continue;
        }
        // Exactly one problem per file, so the bad checksum must not be reported for the sound
        // entry before it.
        ASSERT_EQ(file["problems"].size(), 1u) << file;
        const json& problem = file["problems"][0];
        EXPECT_EQ(problem["kind"], expected[i].kind) << problem;
        EXPECT_EQ(problem["index"], expected[i].index) << problem;
        EXPECT_FALSE(problem["text"].get<std::string>().empty());
    }
    EXPECT_EQ(files[1]["problems"][0]["name"], "Кот");
    // The bad entry is the second, so it begins after the four-byte head and the whole first
    // entry.
    EXPECT_EQ(files[1]["problems"][0]["offset"], 4 + EntryBytes(EntrySpec{.name = "ok"}).size());
}

}  // namespace
}  // namespace texorel::test
