/*
 * Checks File and the free functions around it on real files in a temporary folder. A File holds
 * its lock for as long as the object lives, so the tests use scopes and reset() to decide when a
 * path may be opened again. Failures are reported by an empty optional, false or a short count,
 * with errno giving the reason where a test looks at it. The fault hook is shared by all File
 * calls in the process and has to be cleared after use.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/test_support.h"

namespace texorel::platform {
namespace {

TEST(File, AnOpenFileIsLockedAgainstEveryOtherOpen) {
    test::TempDir dir;
    const std::string path = dir.File("a.mmp");
    test::WriteBytes(path, {1, 2, 3, 4});
    std::optional<File> first = File::Open(path, OpenMode::Read);
    ASSERT_TRUE(first);
    EXPECT_FALSE(File::Open(path, OpenMode::Read));
    EXPECT_FALSE(File::Open(path, OpenMode::ReadWrite));
    // Creating over a locked file fails and leaves its bytes alone.
    EXPECT_FALSE(File::Open(path, OpenMode::CreateTruncate));
    EXPECT_EQ(test::ReadBytes(path).size(), 4u);
    // Sharing needs both sides to agree: the first open used Read, which excludes even a shared
    // reader.
    EXPECT_FALSE(File::Open(path, OpenMode::ReadShared));
    first.reset();
    {
        // Readers that share the file exclude every other open, but not each other.
        std::optional<File> reader = File::Open(path, OpenMode::ReadShared);
        ASSERT_TRUE(reader);
        EXPECT_TRUE(File::Open(path, OpenMode::ReadShared));
        EXPECT_FALSE(File::Open(path, OpenMode::Read));
    }
    EXPECT_TRUE(File::Open(path, OpenMode::ReadWrite));
}

TEST(File, ReadsWritesAndFacts) {
    test::TempDir dir;
    const std::string path = dir.File("b.bin");
    EXPECT_FALSE(File::Open(path, OpenMode::Read));
    EXPECT_FALSE(FindFile(path));
    {
        std::optional<File> file = File::Open(path, OpenMode::ReadWriteCreate);
        ASSERT_TRUE(file);
        // Two bytes at offset 2 of an empty file make it 4 bytes long; the first two are a gap
        // that reads as zeros.
        EXPECT_TRUE(file->WriteExactAt(2, "xy", 2));
        EXPECT_EQ(file->Size(), 4u);
        char buffer[8] = {};
        // From offset 1 three of the 4 bytes remain. ReadAt returns that short count, while
        // ReadExactAt treats a request for 4 as a failure.
        EXPECT_EQ(file->ReadAt(1, buffer, 8), 3u);
        EXPECT_FALSE(file->ReadExactAt(1, buffer, 4));
        EXPECT_TRUE(file->Truncate(3));
        EXPECT_EQ(file->Facts()->size, 3u);
    }
    const std::optional<FileFacts> facts = FindFile(path);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->size, 3u);
    EXPECT_FALSE(facts->isDirectory);
    EXPECT_EQ(facts->fileTime, FileTimeFromUnixNs(facts->modifiedNs));
    EXPECT_TRUE(RemoveFile(path));
    EXPECT_FALSE(FindFile(path));
}

TEST(File, OnlyRegularFilesOpen) {
    test::TempDir dir;
    const std::string fifo = dir.File("pipe.gif");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(File::Open(fifo, OpenMode::Read));  // returns at once instead of waiting
    EXPECT_FALSE(File::Open(dir.path(), OpenMode::Read));
    // A pipe cannot be opened as a File, but FindFile still describes it, so callers can tell it
    // from a missing path.
    EXPECT_FALSE(FindFile(fifo)->isRegular);
    EXPECT_TRUE(FindFile(dir.path())->isDirectory);
}

TEST(File, FileTimeCountsTicksFrom1601) {
    EXPECT_EQ(FileTimeFromUnixNs(0), 116444736000000000ull);
    // A tick is 100 ns: 1,000,000,123 ns make 10,000,001 whole ticks, and the remaining 23 ns are
    // dropped.
    EXPECT_EQ(FileTimeFromUnixNs(1'000'000'123), 116444736000000000ull + 10'000'001ull);
}

TEST(File, CopyToMovesTheRange) {
    test::TempDir dir;
    test::Bytes data(3 * 1024 * 1024 + 5);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 13);
    test::WriteBytes(dir.File("src"), data);
    test::WriteBytes(dir.File("dst"), {9, 9});
    {
        std::optional<File> in = File::Open(dir.File("src"), OpenMode::Read);
        std::optional<File> out = File::Open(dir.File("dst"), OpenMode::ReadWrite);
        ASSERT_TRUE(in && out);
        // One byte is left at this offset and ten are asked for, so the copy is refused rather
        // than cut short.
        EXPECT_FALSE(in->CopyTo(data.size() - 1, *out, 1, 10));  // past the source's end
        EXPECT_TRUE(in->CopyTo(5, *out, 1, data.size() - 5));
    }
    const test::Bytes copied = test::ReadBytes(dir.File("dst"));
    // One old byte stays in front of the size - 5 copied ones, giving size - 4; the second 9 is
    // overwritten.
    ASSERT_EQ(copied.size(), data.size() - 4);
    EXPECT_EQ(copied[0], 9);
    EXPECT_TRUE(std::equal(data.begin() + 5, data.end(), copied.begin() + 1));
}

// A lock held elsewhere is waited for, within the bound; a file renamed over the path while we
// waited is opened afresh, so the lock obtained belongs to what the path names.
TEST(File, OpeningWaitsForTheLockAndFollowsAReplacedFile) {
    test::TempDir dir;
    const std::string path = dir.File("c.mmp");
    test::WriteBytes(path, {1});
    std::optional<File> holder = File::Open(path, OpenMode::ReadWrite);
    ASSERT_TRUE(holder);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(File::Open(path, OpenMode::ReadWrite, std::chrono::milliseconds(100)));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    // The new file takes over the path while the main thread waits for the old file's lock. The
    // replacement is released before the holder, so that once the old lock comes free the waiter
    // can reopen the path and lock the new file without a further wait.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string fresh;
        std::optional<File> replacement = File::CreateUnique(path + ".tmp-", fresh);
        ASSERT_TRUE(replacement);
        ASSERT_TRUE(replacement->WriteExactAt(0, "new", 3));
        ASSERT_TRUE(RenameFile(fresh, path));
        replacement.reset();
        holder.reset();
    });
    std::optional<File> waited = File::Open(path, OpenMode::ReadWrite, std::chrono::seconds(5));
    // The join comes before the assertion: an early return with the thread still joinable would
    // end the whole process.
    writer.join();
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->Size(), 3u);
    // Equal inodes show that the lock is on the file now at the path, not on the old one that was
    // renamed over.
    EXPECT_EQ(waited->Facts()->inode, FindFile(path)->inode);
}

TEST(File, RenamingWithoutReplacingAndTheFaultSeam) {
    test::TempDir dir;
    test::WriteBytes(dir.File("a"), {1});
    test::WriteBytes(dir.File("b"), {2});
    EXPECT_FALSE(RenameFileNoReplace(dir.File("a"), dir.File("b")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(RenameFileNoReplace(dir.File("a"), dir.File("c")));
    EXPECT_EQ(test::ReadBytes(dir.File("b")), test::Bytes{2});

    // A short write moves half, then reports a full disk; an errno fails the call outright.
    std::optional<File> file = File::Open(dir.File("c"), OpenMode::ReadWrite);
    ASSERT_TRUE(file);
    int fault = -1;
    // The hook captures fault by reference, so assigning it later changes what the following calls
    // meet. With -1 the 4-byte write below stops after 2.
    SetFileFaultHookForTesting([&fault](FileCall, std::uint64_t) { return fault; });
    EXPECT_EQ(file->WriteAt(0, "abcd", 4), 2u);
    EXPECT_EQ(errno, ENOSPC);
    fault = EIO;
    EXPECT_FALSE(file->Sync());
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(RemoveFile(dir.File("c")));
    // The refused RemoveFile left the file in place, so once the hook is cleared its two written
    // bytes can be read.
    SetFileFaultHookForTesting({});
    EXPECT_EQ(test::ReadBytes(dir.File("c")), (test::Bytes{'a', 'b'}));
}

}  // namespace
}  // namespace texorel::platform
