/*
 * Checks VerifyMmp on containers built in memory: each one is written to a temporary file,
 * verified by path, and the returned problems are compared by count, entry index, offset and text.
 * An empty problem list means a sound file, so the good cases compare the joined texts with an
 * empty string and show the messages when that fails. The other cases damage one thing at a time,
 * such as a checksum, a palette count, the file length or a coding kind. They then require exactly
 * the expected number of problems, so a follow-up report for the same damage also fails the test.
 */
#include "mmp/verify.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;
using test::EntrySpec;
using test::MmpBytes;

// A palette whose first `used` entries are nonzero and the rest zero.
Bytes PaletteUsing(std::uint32_t used) {
    // The palette has its full size of 256 entries of 3 bytes, however few are used. A count above
    // 256 would write past the end.
    Bytes palette(768, 0);
    for (std::uint32_t i = 0; i < used; ++i) {
        // The first and third bytes together hold the index, so no two entries are equal: entry 65
        // becomes 1, 63, 1. With indexes below 256 all three bytes stay within 0 to 63.
        palette[i * 3] = static_cast<std::uint8_t>(i % 64);
        palette[i * 3 + 1] = 63;  // never all zero
        palette[i * 3 + 2] = static_cast<std::uint8_t>(i / 64);
    }
    return palette;
}

// The nonzero entries and the stated count are separate arguments so that a case can make them
// disagree, as (2, 5) and (41, 40) do.
EntrySpec PaletteEntry(std::uint32_t used, std::uint32_t counted) {
    return EntrySpec{.name = "p",
                     .kind = 1,
                     .width = 5,
                     .height = 3,
                     .palette = PaletteUsing(used),
                     .coloursInUse = counted};
}

std::vector<MmpProblem> VerifyBytes(const Bytes& bytes) {
    // The folder object must live until VerifyMmp has read the file, so it stays in scope through
    // the return.
    test::TempDir dir;
    const std::string path = dir.File("v.mmp");
    test::WriteBytes(path, bytes);
    return VerifyMmp(path);
}

// Puts each problem on its own line. No problems give an empty string, which lets a test compare
// with "" and still print what was found.
std::string Texts(const std::vector<MmpProblem>& problems) {
    std::string all;
    for (const MmpProblem& p : problems)
        all += DescribeMmpProblem(p, p.name) + "\n";
    return all;
}

TEST(VerifyMmp, SoundFiles) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes trailing = MmpBytes({EntrySpec{.name = "a"}});
    // The three bytes lie behind the last counted entry. The image count still says 1, and the
    // file has to pass as sound.
    trailing.insert(trailing.end(), {1, 2, 3});
    // The palette cases mark the tolerated side of the count: (2, 5) has zero entries within its 5
    // counted colours and is sound, while a nonzero entry behind the count is tested as a problem
    // further down.
    const Case cases[] = {
        {"empty container", {0, 0, 0, 0}},
        {"24 bit", MmpBytes({EntrySpec{.name = "a", .kind = 4, .width = 3, .height = 2}})},
        {"32 bit", MmpBytes({EntrySpec{.name = "a", .kind = 5, .width = 2, .height = 5}})},
        {"8 bit, 3 colours", MmpBytes({PaletteEntry(3, 3)})},
        {"8 bit, 40 colours and 216 zero entries", MmpBytes({PaletteEntry(40, 40)})},
        {"8 bit, all 256 colours", MmpBytes({PaletteEntry(256, 256)})},
        {"8 bit, fewer nonzero entries than counted", MmpBytes({PaletteEntry(2, 5)})},
        {"all kinds together",
         MmpBytes({EntrySpec{.name = "a", .kind = 5}, PaletteEntry(1, 1), EntrySpec{.name = "c"}})},
        {"no pixels at all",
         MmpBytes({EntrySpec{.name = "z", .kind = 4, .width = 0, .height = 9}})},
        {"trailing bytes", trailing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(VerifyBytes(c.bytes)), "") << c.what;
}

TEST(VerifyMmp, AWrongChecksumIsAProblemOfThatEntry) {
    const EntrySpec good{.name = "good", .kind = 4, .width = 2, .height = 2};
    EntrySpec bad{.name = "bad", .kind = 5, .width = 2, .height = 2};
    // The entry is built once with its computed checksum, which is read back at byte 2 and raised
    // by one. This has to come before the field is set, because a set checksum replaces the
    // computed one.
    bad.checksum = test::GetU32(test::EntryBytes(bad), 2) + 1;
    const std::vector<MmpProblem> problems = VerifyBytes(MmpBytes({good, bad, good}));
    ASSERT_EQ(problems.size(), 1u) << Texts(problems);
    ASSERT_TRUE(problems[0].entryIndex);
    EXPECT_EQ(*problems[0].entryIndex, 1u);
    // The offset is that of the entry's first byte: the 4-byte image count plus the 42 bytes of
    // the first entry give the 46 that the description shows. The index counts from 0 but the
    // description from 1, so index 1 reads as entry 2.
    EXPECT_EQ(problems[0].offset, 4u + test::EntryBytes(good).size());
    EXPECT_EQ(problems[0].name, "bad");
    EXPECT_NE(problems[0].text.find("checksum mismatch"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The name shown is the one passed in, not the one stored in the problem.
    EXPECT_EQ(
        DescribeMmpProblem(problems[0], "BAD").rfind("image \"BAD\" (entry 2 at offset 46): ", 0),
        0u);
}

TEST(VerifyMmp, ThePaletteCountIsInferredFromTheChecksum) {
    struct Case {
        const char* what;
        EntrySpec entry;
        const char* says;
    };
    // With 41 nonzero entries and a count of 40, the entry at index 40 is the first one past the
    // count and gets named. The other cases leave no count from 1 to 256 that fits the checksum.
    const Case cases[] = {
        {"a nonzero entry past the count", PaletteEntry(41, 40), "palette entry 40"},
        {"a count of 0", PaletteEntry(0, 0), "no count of 1 to 256"},
        {"a count of 257", PaletteEntry(256, 257), "no count of 1 to 256"},
        {"a checksum below the data's share", PaletteEntry(3, 0xFFFFFFFF), "no count of 1 to 256"},
    };
    for (const Case& c : cases) {
        const std::vector<MmpProblem> problems = VerifyBytes(MmpBytes({c.entry}));
        ASSERT_EQ(problems.size(), 1u) << c.what << ": " << Texts(problems);
        EXPECT_NE(problems[0].text.find(c.says), std::string::npos) << problems[0].text;
    }
}

TEST(VerifyMmp, ALastEntryCutShort) {
    const EntrySpec first{.name = "a"};
    struct Case {
        const char* what;
        EntrySpec last;
        std::size_t cut;
        const char* says;
    };
    // Each cut is taken from the end of the file. The 4 x 4 image at 3 bytes a pixel has 48 bytes,
    // so cutting 1 leaves 47. The palette follows the 8-bit pixels: cutting 700 leaves 68 of its
    // 768 bytes, and cutting 768 + 1 removes it whole and reaches the last pixel.
    const Case cases[] = {
        {"24-bit pixels", EntrySpec{.name = "b", .kind = 4, .width = 4, .height = 4}, 1,
         "the file ends inside its pixel data (47 of 48 bytes are there)"},
        {"all of the pixels", EntrySpec{.name = "b", .kind = 5, .width = 2, .height = 2}, 16,
         "the file ends inside its pixel data (0 of 16 bytes are there)"},
        {"8-bit pixels", PaletteEntry(2, 2), 768 + 1, "the file ends inside its pixel data"},
        {"the palette", PaletteEntry(2, 2), 700, "the file ends inside its palette (68 of 768"},
    };
    for (const Case& c : cases) {
        Bytes bytes = MmpBytes({first, c.last});
        bytes.resize(bytes.size() - c.cut);
        const std::vector<MmpProblem> problems = VerifyBytes(bytes);
        ASSERT_EQ(problems.size(), 1u) << c.what << ": " << Texts(problems);
        EXPECT_EQ(problems[0].entryIndex, std::optional<std::uint64_t>(1)) << c.what;
        EXPECT_NE(problems[0].text.find(c.says), std::string::npos) << problems[0].text;
    }
}

TEST(VerifyMmp, AMalformedChainIsReportedAfterTheEntriesBeforeIt) {
    // Both "a" and "c" carry a wrong checksum, but only that of "a" is reported: the unknown kind
    // of "b" ends the walk, so "c" is not reached.
    const Bytes bytes =
        MmpBytes({EntrySpec{.name = "a", .checksum = 5}, EntrySpec{.name = "b", .kind = 3},
                  EntrySpec{.name = "c", .checksum = 5}});
    const std::vector<MmpProblem> problems = VerifyBytes(bytes);
    ASSERT_EQ(problems.size(), 2u) << Texts(problems);
    EXPECT_EQ(problems[0].name, "a");
    // A broken chain is a problem of the file, so it has no entry index. The entry is named in the
    // text instead.
    EXPECT_FALSE(problems[1].entryIndex);
    EXPECT_EQ(problems[1].text,
              "not a well-formed MMP container: entry 2 at offset 34: unknown coding kind 3");
}

TEST(VerifyMmp, FilesThatAreNoContainers) {
    EXPECT_EQ(Texts(VerifyBytes({})),
              "not a well-formed MMP container: shorter than the 4-byte image count\n");
    // The second argument replaces the image count, so the file promises two images and holds one.
    EXPECT_NE(Texts(VerifyBytes(MmpBytes({EntrySpec{.name = "a"}}, 2))).find("count promises 2"),
              std::string::npos);

    test::TempDir dir;
    EXPECT_EQ(Texts(VerifyMmp(dir.File("none.mmp"))), "the file does not exist\n");
    EXPECT_EQ(Texts(VerifyMmp(dir.path())), "this is a folder, not a file\n");
}

TEST(VerifyMmp, PixelDataLargerThanOneChunkIsSummedWhole) {
    // 9 MiB of pixels: more than one 8 MiB read.
    EntrySpec big{.name = "big", .kind = 5, .width = 1024, .height = 2304};
    const Bytes sound = MmpBytes({big});
    EXPECT_EQ(Texts(VerifyBytes(sound)), "");

    // The copy keeps the stored checksum while one pixel byte changes by 1. The byte lies behind
    // the first 8 MiB, so the mismatch shows up only if the second read is summed as well.
    Bytes changed = sound;
    changed[changed.size() - 10] ^= 1;  // a byte in the second chunk
    const std::vector<MmpProblem> problems = VerifyBytes(changed);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].text.find("checksum mismatch"), std::string::npos);
}

}  // namespace
}  // namespace texorel
