/*
 * Runs verify on containers that are sound, damaged or absent and checks its report: silence and
 * status 0 when nothing is wrong, otherwise one line per problem on standard output and status 1.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli_runner.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// getline drops the line breaks, and a final one adds no empty line, so the size is the number of
// lines printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(CliVerify, SoundFilesGiveNoOutputAndZero) {
    TempDir dir;
    const std::string a = dir.File("a.mmp");
    const std::string b = dir.File("b.mmp");
    WriteBytes(a, MmpBytes({EntrySpec{.name = "x", .kind = 5, .width = 2, .height = 2},
                            EntrySpec{.name = "p", .kind = 1, .width = 3, .height = 1}}));
    WriteBytes(b, MmpBytes({}));
    const CliRun run = RunCli({"verify", a, b});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");
}

TEST(CliVerify, OneLinePerProblemNamingTheFileForEveryFile) {
    TempDir dir;
    const std::string sound = dir.File("sound.mmp");
    const std::string checksum = dir.File("checksum.mmp");
    const std::string malformed = dir.File("malformed.mmp");
    const std::string cut = dir.File("cut.mmp");
    const std::string missing = dir.File("missing.mmp");
    WriteBytes(sound, MmpBytes({EntrySpec{.name = "ok"}}));
    // The first entry starts at offset 4 and takes 31 bytes, which puts "bad" at 35. Two wrong
    // checksums in one file show that checking goes on after the first.
    WriteBytes(checksum, MmpBytes({EntrySpec{.name = "ok"}, EntrySpec{.name = "bad", .checksum = 7},
                                   EntrySpec{.name = "worse", .checksum = 8}}));
    WriteBytes(malformed, MmpBytes({EntrySpec{.name = "a", .tag = 3}}));
    Bytes cutBytes = MmpBytes({EntrySpec{.name = "big", .kind = 4, .width = 4, .height = 4}});
    // The pixels of the single image end the file, so losing 5 bytes cuts into them and leaves the
    // entry's header whole.
    cutBytes.resize(cutBytes.size() - 5);
    WriteBytes(cut, cutBytes);

    const CliRun run = RunCli({"verify", sound, checksum, malformed, cut, missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    // Has to be an ASSERT: the loop below indexes the expected lines by position, and a sixth line
    // would read past the array.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    struct Expected {
        const std::string& file;
        const char* words;
    };
    // In the order of the arguments. The sound file adds no line, and the missing one does not
    // stop the run.
    const Expected expected[] = {
        {checksum, "image \"bad\" (entry 2 at offset 35): checksum mismatch"},
        {checksum, "image \"worse\" (entry 3 at offset "},
        {malformed, "not a well-formed MMP container: entry 1 at offset 4: entry tag is 3"},
        {cut, "image \"big\" (entry 1 at offset 4): the file ends inside its pixel data"},
        {missing, "the file does not exist"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(expected[i].file + ": ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(expected[i].words), std::string::npos) << lines[i];
    }
}

TEST(CliVerify, NamesAreShownInUtf8) {
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    // The name's three bytes are Windows-1251 letters, which the output must show as six bytes of
    // UTF-8. The wrong checksum is there to make verify print the name at all.
    WriteBytes(file, MmpBytes({EntrySpec{.name = "\xCA\xEE\xF2", .checksum = 1}}));  // "Кот"
    const CliRun run = RunCli({"verify", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("image \"\xD0\x9A\xD0\xBE\xD1\x82\""), std::string::npos) << run.out;
}

}  // namespace
}  // namespace texorel::test
