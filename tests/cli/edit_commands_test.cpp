/*
 * Runs the delete and rename commands on a container of three images and compares the whole file
 * afterwards. The CliEdit fixture writes a fresh file before each test. A successful edit must
 * give exactly the bytes MmpBytes builds for the expected entries, which leaves no room for gaps
 * or stale data; a refused one must leave the file byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// The three differ in kind, size and name, so an entry that is lost, moved or mixed up with
// another shows in the byte comparison.
const EntrySpec kA{.name = "a", .kind = 4, .width = 2, .height = 1};
const EntrySpec kB{.name = "bb", .kind = 5, .width = 1, .height = 2};
const EntrySpec kC{.name = "c", .kind = 1, .width = 2, .height = 2, .coloursInUse = 3};

EntrySpec Named(EntrySpec spec, std::string name) {
    spec.name = std::move(name);
    return spec;
}

class CliEdit : public ::testing::Test {
  protected:
    // `dir` must stay declared before `file`, whose initializer uses it: members are initialized
    // in the order of declaration.
    TempDir dir;
    const std::string file = dir.File("a.mmp");
    void SetUp() override { WriteBytes(file, MmpBytes({kA, kB, kC})); }
};

TEST_F(CliEdit, DeleteRemovesTheNamedImagesAndCompactsTheFile) {
    // The names come in another order than the images have in the file, and the one kept lies
    // between them.
    const CliRun run = RunCli({"delete", file, "c", "a"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadBytes(file), MmpBytes({kB}));
}

TEST_F(CliEdit, DeleteWithAMissingNameDeletesNothing) {
    const Bytes before = ReadBytes(file);
    // "a" exists while "A" and "zz" do not, so names are matched with letter case. All missing
    // names must be reported in one run, and the existing one must survive.
    const CliRun run = RunCli({"delete", file, "a", "A", "zz"});
    EXPECT_TRUE(FailsWith(run, file, "no image named \"A\""));
    EXPECT_TRUE(FailsWith(run, file, "no image named \"zz\""));
    EXPECT_TRUE(FailsWith(run, file, "nothing was deleted"));
    // The search includes the quotes, since a bare letter a would also be found in the path and in
    // other words.
    EXPECT_EQ(run.err.find("\"a\""), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(CliEdit, RenameKeepsEverythingButTheName) {
    const CliRun run = RunCli({"rename", file, "bb", "longer name"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    // The longer name makes the middle entry grow, so kC behind it has to move and still arrive
    // intact.
    EXPECT_EQ(ReadBytes(file), MmpBytes({kA, Named(kB, "longer name"), kC}));
}

TEST_F(CliEdit, RenameOntoAnExistingNameNeedsReplace) {
    const Bytes before = ReadBytes(file);
    EXPECT_TRUE(FailsWith(RunCli({"rename", file, "a", "c"}), file, "--replace"));
    EXPECT_EQ(ReadBytes(file), before);

    const CliRun run = RunCli({"rename", file, "a", "c", "--replace"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The old "c" at the end is gone, and the renamed image keeps its own place at the front.
    EXPECT_EQ(ReadBytes(file), MmpBytes({Named(kA, "c"), kB}));
}

TEST_F(CliEdit, RenameToItsOwnNameChangesNothing) {
    const Bytes before = ReadBytes(file);
    const CliRun run = RunCli({"rename", file, "bb", "bb"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(CliEdit, FailuresNameTheFileAndLeaveItAsItWas) {
    const Bytes before = ReadBytes(file);
    struct Case {
        std::vector<std::string> words;
        std::string reported;
        const char* says;
    };
    const std::string missing = dir.File("none.mmp");
    const std::string other = dir.File("a.dat");
    // The contents are a valid container, so only the file's ending can be the reason for the
    // refusal.
    WriteBytes(other, before);
    const Case cases[] = {
        {{"rename", file, "nope", "x"}, file, "no image named \"nope\""},
        {{"rename", file, "A", "x"}, file, "no image named \"A\""},
        {{"rename", missing, "a", "x"}, missing, "does not exist"},
        {{"delete", missing, "a"}, missing, "does not exist"},
        {{"delete", other, "a"}, other, "must end in .mmp"},
        {{"rename", other, "a", "x"}, other, "must end in .mmp"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FailsWith(RunCli(c.words), c.reported, c.says));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(ReadBytes(other), before);
}

TEST_F(CliEdit, AMalformedFileIsReportedInWordsAndNotTouched) {
    // The count says 3 but two entries follow. Image "a" itself is intact, yet neither command may
    // edit a file that is malformed elsewhere.
    const Bytes bad = MmpBytes({kA, Named(kB, "x")}, 3);
    WriteBytes(file, bad);
    EXPECT_TRUE(FailsWith(RunCli({"delete", file, "a"}), file, "not a well-formed"));
    EXPECT_TRUE(FailsWith(RunCli({"rename", file, "a", "z"}), file, "count promises 3"));
    EXPECT_EQ(ReadBytes(file), bad);
}

TEST_F(CliEdit, AFileHeldByAnotherProgramIsReportedAsLocked) {
    const Bytes before = ReadBytes(file);
    {
        // The child is a separate process and meets the file while this one has it open. The block
        // ends the life of `held` before the file is read again below.
        const std::optional<platform::File> held =
            platform::File::Open(file, platform::OpenMode::ReadWrite);
        ASSERT_TRUE(held);
        EXPECT_TRUE(FailsWith(RunCli({"delete", file, "a"}), file, "locked"));
        EXPECT_TRUE(FailsWith(RunCli({"rename", file, "a", "z"}), file, "locked"));
    }
    EXPECT_EQ(ReadBytes(file), before);
}

}  // namespace
}  // namespace texorel::test
