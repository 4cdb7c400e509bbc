/*
 * Checks the edits that change an .mmp container on disk (create, append, delete, rename, copy)
 * and the two byte-moving helpers that insert into and remove from any file. Most container tests
 * build a file from EntrySpec values, run one or more edits, then compare the raw bytes, the
 * directory read back or the decoded pixels with what is expected. The result codes are part of
 * the contract, so refusals are checked by their exact number, and often also by the file being
 * unchanged. Failed writes are produced for real, by lowering the process's file-size limit for
 * the length of a scope.
 */
#include "mmp/editing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "mmp/format.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;
using test::EntrySpec;
using test::MmpBytes;

// Lists the entry names in file order. It uses EXPECT and not ASSERT because a gtest ASSERT can
// only be used in a function returning void, so after a failed read the test goes on with whatever
// the directory holds.
std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    EXPECT_TRUE(read.ok()) << path;
    for (const MmpEntry& entry : read.directory)
        names.push_back(entry.name);
    return names;
}

// Files may grow only to `limit` bytes while one of these lives; a write past it fails (EFBIG)
// instead of stopping the process.
class FileSizeLimit {
  public:
    // SIGXFSZ has to be ignored before the limit drops: its default action ends the process,
    // whereas an ignored signal lets the write return an error that the code under test can
    // handle.
    explicit FileSizeLimit(rlim_t limit) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit lowered = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without special rights.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

  private:
    struct rlimit saved_ {};
};

// gtest builds a new fixture for each test, so each one works in its own temporary folder and may
// reuse short file names.
class Editing : public ::testing::Test {
  protected:
    std::string Container(const std::string& name, const std::vector<EntrySpec>& entries) {
        const std::string path = dir_.File(name);
        test::WriteBytes(path, MmpBytes(entries));
        return path;
    }
    test::TempDir dir_;
};

TEST_F(Editing, CreateEmptyMmpReplacesAFile) {
    const std::string path = Container("c.mmp", {EntrySpec{.name = "old"}});
    EXPECT_TRUE(CreateEmptyMmp(path));
    // An empty container is just its four-byte entry count, which is zero; nothing of the old
    // entry may remain behind it.
    EXPECT_EQ(test::ReadBytes(path), (Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(Names(path).empty());
    EXPECT_FALSE(CreateEmptyMmp(dir_.File("no/such/dir.mmp")));
}

TEST_F(Editing, AppendWritesTheEntryAsTheFormatSays) {
    const std::string path = Container("a.mmp", {});
    const ImageBuffer image = test::PatternImage(24, 2, 2);
    // On success the result is the number of entries the container now has, so it is also the new
    // entry's index plus one.
    EXPECT_EQ(AppendMmpImage(path, image, "stone", 4), 1);
    const Bytes bytes = test::ReadBytes(path);
    // The count takes 4 bytes, the fixed fields 14, the name 5, the kind and the two dimensions
    // 12, and the four pixels 3 bytes each: 47 in all.
    ASSERT_EQ(bytes.size(), 4u + 14 + 5 + 12 + 12);
    EXPECT_EQ(test::GetU32(bytes, 0), 1u);
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 2);
    EXPECT_EQ(test::GetU32(bytes, 10), 12u + 12);  // bodySize
    EXPECT_EQ(test::GetU32(bytes, 14), 5u);        // name length
    EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 23), "stone");
    EXPECT_EQ(test::GetU32(bytes, 23), 4u);
    // Pixel (1, 0) of the pattern is B 1, G 0, R 1: stored R, G, B.
    EXPECT_EQ((Bytes(bytes.begin() + 35, bytes.begin() + 41)), (Bytes{0, 0, 0, 1, 0, 1}));
    // The checksum adds up the body's bytes. Kind 4, width 2 and height 2 each have a single
    // non-zero byte, so their values can be added directly; the loop adds the pixel bytes from 35
    // on. The name is not part of the sum.
    std::uint32_t sum = 4 + 2 + 2;
    for (std::size_t i = 35; i < bytes.size(); ++i)
        sum += bytes[i];
    EXPECT_EQ(test::GetU32(bytes, 6), sum);

    // A name already taken is refused with its own code, and the file must stay byte for byte the
    // same.
    EXPECT_EQ(AppendMmpImage(path, image, "stone", 4), -3);
    EXPECT_EQ(test::ReadBytes(path), bytes);
    EXPECT_EQ(AppendMmpImage(path, image, "Stone", 4), 2);  // letter case makes another name
}

TEST_F(Editing, AppendRefusals) {
    const std::string path = Container("r.mmp", {});
    const std::string notMmp = dir_.File("r.bin");
    // These are the bytes of a valid empty container, so only the file's extension can be the
    // reason for the refusal below.
    test::WriteBytes(notMmp, {0, 0, 0, 0});
    const ImageBuffer image = test::PatternImage(24, 2, 2);
    ImageBuffer wrongDepth = image;
    wrongDepth.bitsPerPixel = 16;
    const ImageBuffer noWidth = test::PatternImage(24, 0, 3);
    const ImageBuffer noHeight = test::PatternImage(32, 3, 0);
    EXPECT_EQ(AppendMmpImage(notMmp, image, "x", 4), -1);
    EXPECT_EQ(AppendMmpImage(path, image, "", 4), -1);
    EXPECT_EQ(AppendMmpImage(path, wrongDepth, "x", 4), -1);
    EXPECT_EQ(AppendMmpImage(path, noWidth, "x", 4), -1);
    EXPECT_EQ(AppendMmpImage(path, noHeight, "x", 1), -1);
    EXPECT_EQ(AppendMmpImage(path, image, "x", 2), -1);
    EXPECT_EQ(AppendMmpImage(dir_.File("missing.mmp"), image, "x", 4), -2);
    // The count promises one entry but the file ends right after it, so the directory cannot be
    // read.
    test::WriteBytes(dir_.File("bad.mmp"), {1, 0, 0, 0});
    EXPECT_EQ(AppendMmpImage(dir_.File("bad.mmp"), image, "x", 4), -1);
    // None of the refused appends to this path may have touched even its entry count.
    EXPECT_EQ(test::ReadBytes(path), (Bytes{0, 0, 0, 0}));
}

TEST_F(Editing, AppendedImagesDecodeBackInEveryKind) {
    const std::string path = Container("k.mmp", {});
    const ImageBuffer rgba = test::PatternImage(32, 3, 2);
    const ImageBuffer rgb = test::PatternImage(24, 3, 2);
    EXPECT_EQ(AppendMmpImage(path, rgba, "rgba", 5), 1);
    EXPECT_EQ(AppendMmpImage(path, rgb, "asked32", 5), 2);  // a 24-bit buffer is stored as 24 bits
    EXPECT_EQ(AppendMmpImage(path, rgb, "pal", 1), 3);
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    ASSERT_EQ(read.directory.size(), 3u);
    EXPECT_EQ(read.directory[0].kind, 5u);
    EXPECT_EQ(read.directory[1].kind, 4u);
    EXPECT_EQ(read.directory[2].kind, 1u);

    std::unique_ptr<ImageBuffer> out;
    ASSERT_EQ(DecodeImage(path, 0, 0, out), 0);
    EXPECT_EQ(out->bitsPerPixel, 32u);
    EXPECT_EQ(out->pixels, rgba.pixels);
    ASSERT_EQ(DecodeImage(path, 1, 0, out), 0);
    EXPECT_EQ(out->bitsPerPixel, 24u);
    // The buffer has four bytes a pixel at 24 bits too. The file stores no alpha for this kind, so
    // decoding fills that byte with 255, and only the colour bytes are compared with the source.
    for (std::size_t i = 0; i < rgb.pixels.size(); ++i)
        EXPECT_EQ(out->pixels[i], i % 4 == kAlpha ? 255 : rgb.pixels[i]) << i;
    // A palette colour keeps the upper six bits of each channel, so a channel value of 3 would
    // come back as 0 and 5 as 4.
    ASSERT_EQ(DecodeImage(path, 2, 0, out), 0);
    // Six colours fit an exact palette: every pixel comes back with its two low bits cleared.
    for (std::size_t i = 0; i < rgb.pixels.size(); ++i)
        EXPECT_EQ(out->pixels[i], i % 4 == kAlpha ? 255 : (rgb.pixels[i] & 0xFC)) << i;
}

TEST_F(Editing, AppendCutsWhatFollowsTheLastEntry) {
    const std::string path = Container("t.mmp", {EntrySpec{.name = "a"}});
    Bytes bytes = test::ReadBytes(path);
    const std::size_t end = bytes.size();
    bytes.insert(bytes.end(), 50, 0xEE);  // the remains of an earlier failed write
    test::WriteBytes(path, bytes);
    ASSERT_EQ(AppendMmpImage(path, test::PatternImage(24, 1, 1), "b", 4), 2);
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    ASSERT_EQ(read.directory.size(), 2u);
    EXPECT_EQ(read.directory[1].offset, end);
    // The new entry takes 14 + 1 + 12 + 3 = 30 bytes, fewer than the 50 stray ones. Merely writing
    // over them would leave 20 behind, so the size shows that the file was really cut.
    EXPECT_EQ(test::ReadBytes(path).size(), end + read.directory[1].Length());
}

TEST_F(Editing, AFailedAppendCutsTheFileBack) {
    const std::string path = Container("f.mmp", {EntrySpec{.name = "a"}});
    const Bytes before = test::ReadBytes(path);
    {
        // The pixels alone need 64 * 64 * 3 = 12288 bytes, far more than the 100 allowed, so the
        // append fails part way. The inner scope lifts the limit before the next append.
        FileSizeLimit limit(before.size() + 100);
        EXPECT_EQ(AppendMmpImage(path, test::PatternImage(24, 64, 64), "big", 4), -1);
    }
    EXPECT_EQ(test::ReadBytes(path), before);
    // The result 2 shows that the failed append was not counted and that the container can still
    // be edited.
    EXPECT_EQ(AppendMmpImage(path, test::PatternImage(24, 1, 1), "small", 4), 2);
}

TEST_F(Editing, DeleteCompactsTheFile) {
    const std::vector<EntrySpec> entries = {EntrySpec{.name = "a", .width = 2},
                                            EntrySpec{.name = "b", .kind = 1, .width = 3},
                                            EntrySpec{.name = "c", .kind = 5, .height = 2}};
    const Bytes original = MmpBytes(entries);
    const std::string path = Container("d.mmp", entries);

    // Names are compared with letter case, so "B" does not match the stored "b". Names that are
    // not found are no error.
    EXPECT_EQ(DeleteMmpImages(path, {"zzz", "B"}), 0);  // none exist: not touched
    EXPECT_EQ(test::ReadBytes(path), original);

    EXPECT_EQ(DeleteMmpImages(path, {"b", "b"}), 0);  // a name given twice counts once
    // The expected file is built from the survivors alone, which checks the count, the order and
    // the moved bytes together.
    EXPECT_EQ(test::ReadBytes(path), MmpBytes({entries[0], entries[2]}));

    // Read after the first delete, because "c" has moved forward by then. As it is now the last
    // entry, deleting it must end the file exactly where it began.
    const std::uint64_t lastOffset = ReadMmpDirectory(path).directory[1].offset;
    EXPECT_EQ(DeleteMmpImages(path, {"c"}), 0);
    EXPECT_EQ(test::ReadBytes(path).size(), lastOffset);
    EXPECT_EQ(Names(path), std::vector<std::string>{"a"});

    EXPECT_EQ(DeleteMmpImages(path, {"a"}), 0);
    EXPECT_EQ(test::ReadBytes(path), (Bytes{0, 0, 0, 0}));

    // The extension is checked before the file is opened: this file does not exist either, yet the
    // code differs from that of a missing .mmp.
    EXPECT_EQ(DeleteMmpImages(dir_.File("x.bmp"), {"a"}), -1);
    EXPECT_EQ(DeleteMmpImages(dir_.File("missing.mmp"), {"a"}), -2);
    EXPECT_EQ(DeleteMmpImages(path, {}), 0);
}

TEST_F(Editing, DeleteReportsAFailedMove) {
    const std::string path = Container(
        "m.mmp", {EntrySpec{.name = "a"}, EntrySpec{.name = "b", .width = 64, .height = 64}});
    {
        FileSizeLimit limit(10);  // every write beyond byte 10 fails
        // Removing "a" means moving "b" towards the front, across byte 10, where writing is
        // refused. Only the result code is checked, not the bytes left behind.
        EXPECT_EQ(DeleteMmpImages(path, {"a"}), -2);
    }
}

TEST_F(Editing, RenameResizesTheNameInPlace) {
    const std::vector<EntrySpec> entries = {EntrySpec{.name = "a", .width = 2},
                                            EntrySpec{.name = "next", .kind = 1, .width = 3}};
    const std::string path = Container("n.mmp", entries);
    const Bytes before = test::ReadBytes(path);

    EXPECT_EQ(RenameMmpImage(path, "a", "abc", false), 0);
    Bytes after = test::ReadBytes(path);
    EXPECT_EQ(after.size(), before.size() + 2);
    // Neither the checksum nor the body size covers the name, so a rename must leave both alone
    // while the entry behind it shifts by two bytes.
    EXPECT_EQ(test::GetU32(after, 6), test::GetU32(before, 6));    // checksum
    EXPECT_EQ(test::GetU32(after, 10), test::GetU32(before, 10));  // bodySize
    EXPECT_EQ(Names(path), (std::vector<std::string>{"abc", "next"}));

    EXPECT_EQ(RenameMmpImage(path, "abc", "a", false), 0);
    EXPECT_EQ(test::ReadBytes(path), before);

    // Renaming to the same name succeeds and changes nothing, although that name is taken, by the
    // entry itself.
    EXPECT_EQ(RenameMmpImage(path, "a", "a", false), 0);
    EXPECT_EQ(RenameMmpImage(path, "a", "next", false), -1);
    EXPECT_EQ(RenameMmpImage(path, "zz", "yy", false), -3);
    EXPECT_EQ(RenameMmpImage(path, "zz", "next", true), -3);  // and "next" is kept
    EXPECT_EQ(RenameMmpImage(dir_.File("n.bmp"), "a", "b", false), -3);
    EXPECT_EQ(RenameMmpImage(dir_.File("missing.mmp"), "a", "b", false), -2);
    EXPECT_EQ(test::ReadBytes(path), before);

    EXPECT_EQ(RenameMmpImage(path, "next", "a", true), 0);  // the other "a" goes first
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    ASSERT_EQ(read.directory.size(), 1u);
    EXPECT_EQ(read.directory[0].name, "a");
    // Kind 1 belonged to "next", which proves that the renamed entry survived and the old "a" was
    // the one removed.
    EXPECT_EQ(read.directory[0].kind, 1u);
}

// A delete followed at once by an append and a rename on the same file, all within one tick of
// the file-system clock: each step must see the file as the step before left it.
TEST_F(Editing, BackToBackEditsNeverWorkOnAStaleDirectory) {
    const std::string path = Container(
        "s.mmp", {EntrySpec{.name = "one", .width = 3}, EntrySpec{.name = "two", .width = 5}});
    // This read comes before the edits on purpose: a directory remembered from here would hold
    // wrong offsets once "one" is deleted.
    ASSERT_EQ(Names(path).size(), 2u);
    ASSERT_EQ(DeleteMmpImages(path, {"one"}), 0);
    ASSERT_EQ(AppendMmpImage(path, test::PatternImage(24, 2, 2), "three", 4), 2);
    ASSERT_EQ(RenameMmpImage(path, "three", "3", false), 0);
    // The name grows by three bytes and pushes the appended entry along, so the decode below works
    // only with its new offset.
    ASSERT_EQ(RenameMmpImage(path, "two", "second", false), 0);
    EXPECT_EQ(Names(path), (std::vector<std::string>{"second", "3"}));
    std::unique_ptr<ImageBuffer> out;
    ASSERT_EQ(DecodeImage(path, 1, 0, out), 0);
    EXPECT_EQ(out->width, 2u);
    // With a width of 2, pixel (1, 1) is number 3 in the buffer, at four bytes a pixel.
    EXPECT_EQ(out->pixels[4 * 3 + kRed], 2);  // pixel (1, 1): R = x + y
}

TEST_F(Editing, CopyMovesRawEntries) {
    const EntrySpec a{.name = "a", .width = 2}, b{.name = "b", .kind = 1, .width = 3},
        c{.name = "c", .kind = 5};
    const std::string source = Container("src.mmp", {a, b, c});
    Bytes withTrailing = test::ReadBytes(source);
    withTrailing.insert(withTrailing.end(), 9, 0x77);
    test::WriteBytes(source, withTrailing);
    // The target's "b" has another width than the source's, so the bytes tell which of the two is
    // there.
    const std::string target = Container("dst.mmp", {EntrySpec{.name = "b", .width = 7}});

    EXPECT_EQ(CopyMmpImages(source, target, {"c", "b", "none"}, false), 0);
    // "b" exists in the target and stays; "c" arrives byte for byte, without the source's
    // trailing bytes.
    EXPECT_EQ(test::ReadBytes(target), MmpBytes({EntrySpec{.name = "b", .width = 7}, c}));

    EXPECT_EQ(CopyMmpImages(source, target, {"b", "a"}, true), 0);
    // The old "b" is gone, and the copies stand after "c" in the order they were asked for, not in
    // the source's order.
    EXPECT_EQ(test::ReadBytes(target), MmpBytes({c, b, a}));

    const Bytes now = test::ReadBytes(target);
    // With no requested name in the source, replacing deletes nothing and the call still succeeds.
    EXPECT_EQ(CopyMmpImages(source, target, {"x", "y"}, true), 0);
    EXPECT_EQ(test::ReadBytes(target), now);
}

TEST_F(Editing, CopyRefusals) {
    const std::string source = Container("s.mmp", {EntrySpec{.name = "a"}});
    const Bytes before = test::ReadBytes(source);
    test::WriteBytes(dir_.File("bad.mmp"), {5, 0, 0, 0});
    EXPECT_EQ(CopyMmpImages(source, dir_.File("d.bmp"), {"a"}, false), -1);
    EXPECT_EQ(CopyMmpImages(dir_.File("missing.mmp"), source, {"a"}, false), -2);
    EXPECT_EQ(CopyMmpImages(source, dir_.File("bad.mmp"), {"a"}, false), -3);
    // Onto itself with replacing: refused before the image is deleted.
    EXPECT_EQ(CopyMmpImages(source, source, {"a"}, true), -2);
    EXPECT_EQ(test::ReadBytes(source), before);
}

TEST_F(Editing, AFailedCopyLeavesTheTargetAsItWas) {
    const std::string source = Container(
        "s.mmp", {EntrySpec{.name = "a"}, EntrySpec{.name = "b", .width = 64, .height = 64}});
    const std::string target = Container("t.mmp", {EntrySpec{.name = "z"}});
    const Bytes before = test::ReadBytes(target);
    {
        // The 4096 pixels of "b" cannot fit in 100 more bytes. The copy is all or nothing, so an
        // "a" already written has to be taken out again.
        FileSizeLimit limit(before.size() + 100);
        EXPECT_EQ(CopyMmpImages(source, target, {"a", "b"}, false), -2);
    }
    EXPECT_EQ(test::ReadBytes(target), before);
}

TEST_F(Editing, AFailedReplacingCopyKeepsTheOldImage) {
    Bytes cut = MmpBytes({EntrySpec{.name = "a", .width = 4}});
    cut.pop_back();  // the source's image is cut short and cannot be copied
    test::WriteBytes(dir_.File("cut.mmp"), cut);
    const std::string target = Container("t.mmp", {EntrySpec{.name = "a", .width = 2}});
    // Replacing must not give up the target's own "a" before the new one has arrived, or a source
    // that cannot be read would lose both.
    const Bytes before = test::ReadBytes(target);
    EXPECT_EQ(CopyMmpImages(dir_.File("cut.mmp"), target, {"a"}, true), -2);
    EXPECT_EQ(test::ReadBytes(target), before);
}

// One insertion to try. When it is expected to work, the same range is then removed again, which
// must bring back the original file.
struct ByteEdit {
    const char* what;
    std::uint64_t offset;
    std::uint64_t length;  // removed; or the length of the inserted data
    int expected;
};

// Multiplying by 31 alone would repeat every 256 bytes and hide data moved by that distance. The
// second term breaks the repeat: byte 0 is 0, but byte 256 is 7937 cut to eight bits, which is 1.
Bytes Numbered(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
    return bytes;
}

TEST(ByteMoves, InsertAndRemoveAcrossChunks) {
    test::TempDir dir;
    const std::size_t size = 2 * kMoveChunk + 12345;  // the tail moves in three chunks
    const Bytes original = Numbered(size);
    // An offset equal to the size is valid and appends; one byte more is out of range and must
    // leave the file alone.
    const ByteEdit edits[] = {
        {"at the start", 0, 7, 0},
        {"in the middle", 1000, 3, 0},
        {"just before the end", size - 1, 1, 0},
        {"at the end", size, 5, 0},
        {"beyond the end", size + 1, 2, -2},
    };
    const std::string path = dir.File("big.bin");
    for (const ByteEdit& edit : edits) {
        test::WriteBytes(path, original);
        const std::string data(static_cast<std::size_t>(edit.length), 'Q');
        ASSERT_EQ(InsertFileBytes(path, edit.offset, data), edit.expected) << edit.what;
        if (edit.expected != 0) {
            EXPECT_EQ(test::ReadBytes(path), original) << edit.what;
            continue;
        }
        Bytes expected = original;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(edit.offset), data.begin(),
                        data.end());
        EXPECT_EQ(test::ReadBytes(path), expected) << edit.what;
        ASSERT_EQ(RemoveFileBytes(path, edit.offset, edit.length), 0) << edit.what;
        EXPECT_EQ(test::ReadBytes(path), original) << edit.what;
    }
    // The range starts inside the file, but size - 2 + 3 is one past the end; it is refused as a
    // whole, not shortened.
    EXPECT_EQ(RemoveFileBytes(path, size - 2, 3), -2);  // the range would run past the end
    EXPECT_EQ(RemoveFileBytes(path, size + 1, 1), -2);
    // A file that cannot be opened gives -1, apart from the -2 for a bad range.
    EXPECT_EQ(InsertFileBytes(dir.File("none"), 0, "x"), -1);
    EXPECT_EQ(RemoveFileBytes(dir.File("none"), 0, 1), -1);
    EXPECT_EQ(InsertFileBytes(path, 0, ""), 0);
    EXPECT_EQ(test::ReadBytes(path), original);
}

TEST(ByteMoves, AFailedInsertSaysSo) {
    test::TempDir dir;
    const std::string path = dir.File("f.bin");
    test::WriteBytes(path, Numbered(1000));
    // The limit equals the present size, so growing to 1003 bytes fails while bytes inside the
    // file could still be written. The insert must therefore fail before it has shifted any of
    // them for good.
    FileSizeLimit limit(1000);
    EXPECT_EQ(InsertFileBytes(path, 10, "abc"), -1);
    EXPECT_EQ(test::ReadBytes(path), Numbered(1000));
}

}  // namespace
}  // namespace texorel
