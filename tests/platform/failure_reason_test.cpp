// Finding out why a file cannot be opened or created, after the call that failed.
#include "platform/failure_reason.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/file.h"
#include "support/test_support.h"

namespace texorel::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDrives;

// The second argument asks about writing as well as reading, so one file can give two answers, as
// the read-only file at the end does.
TEST(FailureReason, OpenErrorTellsMissingFoldersLocksAndPermissions) {
    TempDrives drives;
    test::WriteBytes(TempDrives::Native("C:\\a.mmp"), {1, 2, 3, 4});
    fs::create_directories(TempDrives::Native("C:\\Dir"));
    EXPECT_EQ(OpenError("C:\\a.mmp", true), 0);
    EXPECT_EQ(OpenError("C:\\none.mmp", false), ENOENT);
    EXPECT_EQ(OpenError("Q:\\a.mmp", false), ENOENT);  // no such drive
    EXPECT_EQ(OpenError("C:\\Dir", false), EISDIR);
    {
        // A flock lock belongs to the open file description, so this separate descriptor conflicts
        // with the probe even inside one process. Closing it drops the lock before the permission
        // cases.
        const int fd = ::open(TempDrives::Native("C:\\a.mmp").c_str(), O_RDONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(OpenError("C:\\a.mmp", false), EWOULDBLOCK);
        ::close(fd);
    }
    ::chmod(TempDrives::Native("C:\\a.mmp").c_str(), 0444);
    {
        // Mode bits do not hold back root, so the permission cases run as an ordinary user. Mode
        // 0444 refuses writing with EACCES but still lets the file be read.
        test::OrdinaryUser user(drives);
        EXPECT_EQ(OpenError("C:\\a.mmp", true), EACCES);
        EXPECT_EQ(OpenError("C:\\a.mmp", false), 0);
    }
}

TEST(FailureReason, CreateErrorLeavesNothingBehindAndKeepsWhatIsThere) {
    TempDrives drives;
    test::WriteBytes(TempDrives::Native("C:\\kept.bmp"), {7, 7});
    fs::create_directories(TempDrives::Native("C:\\Shut"));
    ::chmod(TempDrives::Native("C:\\Shut").c_str(), 0555);
    EXPECT_EQ(CreateError("C:\\new.bmp"), 0);
    // A successful answer must not leave the file it asked about, or the question itself would
    // create empty pictures.
    EXPECT_FALSE(fs::exists(TempDrives::Native("C:\\new.bmp")));
    // An existing file counts as creatable, and its two bytes must outlive the question: probing
    // with truncation would empty it.
    EXPECT_EQ(CreateError("C:\\kept.bmp"), 0);
    EXPECT_EQ(test::ReadBytes(TempDrives::Native("C:\\kept.bmp")), (test::Bytes{7, 7}));
    EXPECT_EQ(CreateError("C:\\Missing\\new.bmp"), ENOENT);
    {
        test::OrdinaryUser user(drives);
        EXPECT_EQ(CreateError("C:\\Shut\\new.bmp"), EACCES);
    }
    EXPECT_FALSE(fs::exists(TempDrives::Native("C:\\Shut\\new.bmp")));
    ::chmod(TempDrives::Native("C:\\Shut").c_str(), 0755);
}

}  // namespace
}  // namespace texorel::platform

namespace texorel::platform {
namespace {

TEST(FailureReason, SpecialFilesAndBrokenLinksHaveTheirOwnReasons) {
    TempDrives drives;
    fs::create_directories(TempDrives::Native("C:\\"));
    // Opening a pipe for reading normally blocks until a writer comes, so a probe that simply
    // opened it would hang this test.
    ASSERT_EQ(::mkfifo(TempDrives::Native("C:\\q.mmp").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", TempDrives::Native("C:\\null.bmp"));
    fs::create_symlink(TempDrives::Native("C:\\gone.png"), TempDrives::Native("C:\\dangling.png"));
    // The two links name each other, so following either one never reaches a file and ends in
    // ELOOP.
    fs::create_symlink(TempDrives::Native("C:\\loop2.png"), TempDrives::Native("C:\\loop.png"));
    fs::create_symlink(TempDrives::Native("C:\\loop.png"), TempDrives::Native("C:\\loop2.png"));
    struct Case {
        const char* path;
        int open;
        int create;
        bool dangling;
    };
    const Case cases[] = {
        {"C:\\q.mmp", kSpecialFileError, kSpecialFileError, false},
        {"C:\\null.bmp", kSpecialFileError, kSpecialFileError, false},
        {"C:\\dangling.png", ENOENT, ENOENT, true},
        {"C:\\loop.png", ELOOP, ELOOP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OpenError(c.path, false), c.open);
        EXPECT_EQ(OpenError(c.path, true), c.open);
        EXPECT_EQ(CreateError(c.path), c.create);
        // ENOENT alone does not tell a missing file from a link whose target is missing; this
        // question does. The loop is not counted as dangling.
        EXPECT_EQ(IsDanglingLink(c.path), c.dangling);
        // The File that refuses it leaves the same reason behind.
        EXPECT_FALSE(File::Open(c.path, OpenMode::ReadWrite));
        EXPECT_EQ(LastFileError(), c.open);
    }
    // The pipe is still a pipe after the create probes and the refused opens, so none of them
    // replaced it with a regular file.
    EXPECT_TRUE(fs::is_fifo(TempDrives::Native("C:\\q.mmp")));
    EXPECT_FALSE(IsDanglingLink("C:\\q.mmp"));
}

TEST(FailureReason, AFileOpenedAgainClearsTheLastErrorAndALockIsRecorded) {
    TempDrives drives;
    TempDrives::Write("C:\\a.mmp", {1, 2, 3, 4});
    const int fd = ::open(TempDrives::Native("C:\\a.mmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(File::Open("C:\\a.mmp", OpenMode::Read));
    EXPECT_EQ(LastFileError(), EWOULDBLOCK);
    ::close(fd);
    EXPECT_TRUE(File::Open("C:\\a.mmp", OpenMode::Read));
    // A successful open resets the reason to 0, so the EWOULDBLOCK of the earlier attempt cannot
    // be taken for the result of this one.
    EXPECT_EQ(LastFileError(), 0);
}

}  // namespace
}  // namespace texorel::platform
