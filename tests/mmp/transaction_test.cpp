// Container edits as transactions: a crash or a failed write at any call leaves the container
// byte for byte as before or as after the edit, a journal that cannot be trusted is never
// applied, the lock is held through the edit, and a damaged tail is never built on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "mmp/container_file.h"
#include "mmp/editing.h"
#include "mmp/reader.h"
#include "mmp/transaction.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace texorel {
namespace {

using platform::FileCall;
using test::Bytes;
using test::EntrySpec;
using test::MmpBytes;

// Sets the fault hook for the life of the object.
class FaultHook {
  public:
    explicit FaultHook(platform::FileFaultHook hook) {
        platform::SetFileFaultHookForTesting(std::move(hook));
    }
    ~FaultHook() { platform::SetFileFaultHookForTesting({}); }
};

// Counts the calls through the file layer that change something.
std::size_t CountCalls(const std::function<void()>& run) {
    std::size_t calls = 0;
    FaultHook hook([&calls](FileCall, std::uint64_t) {
        ++calls;
        return 0;
    });
    run();
    return calls;
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One edit of the table: it runs on the container at `path` (the source of a copy lies beside).
struct EditCase {
    const char* what;
    std::function<int(const std::string& dir, const std::string& path)> run;
};

const EntrySpec kSmall{.name = "a", .width = 2};
const EntrySpec kBig{.name = "big", .kind = 5, .width = 40, .height = 40};
const EntrySpec kPal{.name = "pal", .kind = 1, .width = 3};
const EntrySpec kLast{.name = "last", .width = 3, .height = 2};

std::vector<EditCase> Edits() {
    return {
        // Near the end: made in place under the journal.
        {"delete the last image", [](auto&, auto& p) { return DeleteMmpImages(p, {"last"}); }},
        {"rename the last image longer",
         [](auto&, auto& p) { return RenameMmpImage(p, "last", "last-longer", false); }},
        {"append",
         [](auto&, auto& p) {
             return AppendMmpImage(p, test::PatternImage(24, 5, 4), "new", 1) == 5 ? 0 : -1;
         }},
        // Near the start: written beside and renamed.
        {"delete the first image", [](auto&, auto& p) { return DeleteMmpImages(p, {"a"}); }},
        {"rename the first image shorter",
         [](auto&, auto& p) { return RenameMmpImage(p, "big", "b", false); }},
        {"rename replacing another image",
         [](auto&, auto& p) { return RenameMmpImage(p, "last", "a", true); }},
        {"copy replacing an image",
         [](const std::string& d, const std::string& p) {
             return CopyMmpImages(d + "/source.mmp", p, {"a", "z"}, true);
         }},
    };
}

class Transactions : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMmpLockWaitForTesting(std::chrono::milliseconds(200));
        path_ = dir_.File("c.mmp");
    }
    void TearDown() override { SetMmpLockWaitForTesting(std::chrono::milliseconds(3000)); }

    // Writes the container and the copy source afresh; the container's bytes.
    Bytes Reset() {
        DropMmpCaches();
        const Bytes bytes = MmpBytes({kSmall, kBig, kPal, kLast});
        test::WriteBytes(path_, bytes);
        test::WriteBytes(dir_.File("source.mmp"),
                         MmpBytes({EntrySpec{.name = "a", .width = 7}, {.name = "z"}}));
        return bytes;
    }
    // The container after the edit has run without a fault.
    Bytes After(const EditCase& edit) {
        Reset();
        EXPECT_EQ(edit.run(dir_.path(), path_), 0) << edit.what;
        return test::ReadBytes(path_);
    }
    // The container as the next open sees it, after its own caches are forgotten.
    Bytes Reopened() {
        DropMmpCaches();
        EXPECT_TRUE(ReadMmpDirectory(path_).ok());
        return test::ReadBytes(path_);
    }

    test::TempDir dir_;
    std::string path_;
};

// A crash after k calls: every call from the k-th on never reaches the disk (the disk as the
// process left it). The next open must find the container as before or as after.
TEST_F(Transactions, ACrashAtEveryCallLeavesTheContainerBeforeOrAfter) {
    for (const EditCase& edit : Edits()) {
        const Bytes after = After(edit);
        const Bytes before = Reset();
        const std::size_t calls = CountCalls([&] { edit.run(dir_.path(), path_); });
        ASSERT_GT(calls, 2u) << edit.what;
        for (std::size_t k = 0; k < calls; ++k) {
            Reset();
            {
                std::size_t seen = 0;
                FaultHook hook(
                    [&seen, k](FileCall, std::uint64_t) { return seen++ < k ? 0 : EIO; });
                edit.run(dir_.path(), path_);
            }
            const Bytes now = Reopened();
            EXPECT_TRUE(now == before || now == after) << edit.what << ", crash at call " << k;
            EXPECT_FALSE(platform::FindFile(MmpJournalPath(path_))) << edit.what << " " << k;
        }
    }
}

// A failed write, a full disk or a short write at any one call: the edit reports the failure
// and leaves the container byte for byte as before, with nothing left beside it; or, when the
// call that failed came after the change was made, it reports success.
TEST_F(Transactions, AFailureAtAnyOneCallLeavesTheContainerAsBefore) {
    const int faults[] = {EIO, ENOSPC, -1};
    for (const EditCase& edit : Edits()) {
        const Bytes after = After(edit);
        const Bytes before = Reset();
        const std::vector<std::string> files = FilesIn(dir_.path());
        const std::size_t calls = CountCalls([&] { edit.run(dir_.path(), path_); });
        for (const int fault : faults) {
            for (std::size_t k = 0; k < calls; ++k) {
                Reset();
                int code = 0;
                {
                    std::size_t seen = 0;
                    FaultHook hook([&seen, k, fault](FileCall, std::uint64_t) {
                        return seen++ == k ? fault : 0;
                    });
                    code = edit.run(dir_.path(), path_);
                }
                const std::string where = std::string(edit.what) + ", fault " +
                                          std::to_string(fault) + " at call " + std::to_string(k);
                const Bytes now = test::ReadBytes(path_);
                if (code == 0) {
                    EXPECT_EQ(now, after) << where;
                } else {
                    EXPECT_EQ(now, before) << where;
                    EXPECT_NE(LastMmpEditFailure().error, 0) << where;
                }
                EXPECT_EQ(FilesIn(dir_.path()), files) << where;
                EXPECT_EQ(Reopened(), now) << where;
            }
        }
    }
}

TEST_F(Transactions, BothWaysAreTakenByWhatTheyWrite) {
    Reset();
    // The remains of a new file that a crash left beside the container go with the next edit.
    test::WriteBytes(MmpShadowPath(path_), Bytes(100, 1));
    ASSERT_EQ(DeleteMmpImages(path_, {"last"}), 0);
    EXPECT_EQ(LastCommitWay(), CommitWay::Journal);
    EXPECT_FALSE(platform::FindFile(MmpShadowPath(path_)));
    ASSERT_EQ(DeleteMmpImages(path_, {"a"}), 0);
    EXPECT_EQ(LastCommitWay(), CommitWay::Beside);
    // A container with a second name is never replaced by a new file, which would cut it off.
    Reset();
    const std::string link = dir_.File("link.mmp");
    ASSERT_EQ(::link(path_.c_str(), link.c_str()), 0);
    ASSERT_EQ(DeleteMmpImages(path_, {"a"}), 0);
    EXPECT_EQ(LastCommitWay(), CommitWay::Journal);
    EXPECT_EQ(test::ReadBytes(link), MmpBytes({kBig, kPal, kLast}));
}

// Cuts the edit off right after the journal is durable and the first byte changed in place.
Bytes CutOffInPlace(const std::string& path) {
    std::size_t syncs = 0;
    bool frozen = false;
    FaultHook hook([&](FileCall call, std::uint64_t) {
        if (frozen) return EIO;
        if (call == FileCall::Sync) ++syncs;
        // Two syncs make the journal durable; the next write is the first in the container.
        if (syncs == 2 && call == FileCall::Write) frozen = true;
        return 0;
    });
    EXPECT_NE(DeleteMmpImages(path, {"last"}), 0);
    return test::ReadBytes(path);
}

TEST_F(Transactions, AJournalThatCannotBeTrustedIsNeverApplied) {
    const Bytes before = Reset();
    ASSERT_EQ(DeleteMmpImages(path_, {"last"}), 0);
    const Bytes after = test::ReadBytes(path_);
    const std::string journal = MmpJournalPath(path_);

    // Sound: rolled back by the next read.
    Reset();
    CutOffInPlace(path_);
    ASSERT_TRUE(platform::FindFile(journal));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Reopened(), before);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("was rolled back"), std::string::npos);

    // Cut short, or one byte changed: it was never complete, so it is discarded and the
    // container stays as it is.
    for (const bool cut : {true, false}) {
        Reset();
        CutOffInPlace(path_);
        const Bytes mid = test::ReadBytes(path_);
        Bytes saved = test::ReadBytes(journal);
        if (cut)
            saved.resize(saved.size() - 3);
        else
            saved[70] ^= 1;
        test::WriteBytes(journal, saved);
        EXPECT_EQ(Reopened(), mid) << cut;
        EXPECT_FALSE(platform::FindFile(journal)) << cut;
    }

    // The journal of another file: left alone, the container is read as it is, and no edit
    // builds on it.
    Reset();
    CutOffInPlace(path_);
    const Bytes journalBytes = test::ReadBytes(journal);
    platform::RemoveFile(journal);
    const std::string other = dir_.File("other.mmp");
    test::WriteBytes(other, after);
    test::WriteBytes(MmpJournalPath(other), journalBytes);
    // Said once, however often the container is read.
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        DropMmpCaches();
        EXPECT_TRUE(ReadMmpDirectory(other).ok());
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("belongs to another file"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(test::ReadBytes(other), after);
    EXPECT_EQ(AppendMmpImage(other, test::PatternImage(24, 1, 1), "x", 4), -2);
    EXPECT_NE(LastMmpEditFailure().text.find("belongs to another file"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(other), after);
    EXPECT_EQ(test::ReadBytes(MmpJournalPath(other)), journalBytes);
}

TEST_F(Transactions, TheLockIsHeldFromReadingTheDirectoryUntilTheChangeIsDurable) {
    Reset();
    DropMmpCaches();
    // Every call that changes the file finds it locked against any other open.
    bool everFree = false;
    {
        FaultHook hook([&](FileCall, std::uint64_t) {
            if (platform::File::Open(path_, platform::OpenMode::ReadWrite)) everFree = true;
            return 0;
        });
        ASSERT_EQ(DeleteMmpImages(path_, {"last"}), 0);
        ASSERT_EQ(DeleteMmpImages(path_, {"a"}), 0);
    }
    EXPECT_FALSE(everFree);

    // Held by another program: the edit waits, then reports the lock and leaves the file alone.
    const Bytes now = test::ReadBytes(path_);
    std::optional<platform::File> holder = platform::File::Open(path_, platform::OpenMode::Read);
    ASSERT_TRUE(holder);
    EXPECT_EQ(AppendMmpImage(path_, test::PatternImage(24, 1, 1), "x", 4), -2);
    EXPECT_EQ(LastMmpEditFailure().error, EWOULDBLOCK);
    EXPECT_EQ(DeleteMmpImages(path_, {"big"}), -2);
    holder.reset();
    EXPECT_EQ(test::ReadBytes(path_), now);
}

// Two processes appending to one container at once: every image of both arrives.
TEST_F(Transactions, TwoProcessesAppendingAtOnceLoseNothing) {
    SetMmpLockWaitForTesting(std::chrono::milliseconds(10000));
    test::WriteBytes(path_, MmpBytes({}));
    DropMmpCaches();
    constexpr int kEach = 40;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* prefix = child == 0 ? "child" : "parent";
    int failures = 0;
    for (int i = 0; i < kEach; ++i)
        if (AppendMmpImage(path_, test::PatternImage(24, 3, 3), prefix + std::to_string(i), 4) < 1)
            ++failures;
    if (child == 0) ::_exit(failures == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0);
    DropMmpCaches();
    const MmpDirectoryResult read = ReadMmpDirectory(path_);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.directory.size(), 2u * kEach);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_GE(FindMmpEntry(read.directory, "child" + std::to_string(i)), 0) << i;
        EXPECT_GE(FindMmpEntry(read.directory, "parent" + std::to_string(i)), 0) << i;
    }
}

TEST_F(Transactions, ADamagedTailIsNeverExtended) {
    // The last entry claims 256 x 256 pixels, but its data is cut short after 10 bytes.
    Bytes damaged = MmpBytes({kSmall});
    damaged[0] = 2;
    // tag, checksum, bodySize, name, kind 1, 256 x 256, and 10 bytes of the pixel data.
    test::PutU16(damaged, 2);
    test::PutU32(damaged, 0);
    test::PutU32(damaged, 12 + 65536 + 768);
    test::PutU32(damaged, 1);
    damaged.push_back('h');
    test::PutU32(damaged, 1);
    test::PutU32(damaged, 256);
    test::PutU32(damaged, 256);
    damaged.insert(damaged.end(), 10, 7);
    test::WriteBytes(path_, damaged);
    test::WriteBytes(dir_.File("source.mmp"), MmpBytes({{.name = "s"}}));
    DropMmpCaches();
    ASSERT_TRUE(ReadMmpDirectory(path_).ok());  // readers still list it

    EXPECT_EQ(AppendMmpImage(path_, test::PatternImage(24, 1, 1), "x", 4), -1);
    EXPECT_NE(LastMmpEditFailure().text.find("the file ends inside its pixel data (10 of 65536"),
              std::string::npos)
        << LastMmpEditFailure().text;
    EXPECT_EQ(CopyMmpImages(dir_.File("source.mmp"), path_, {"s"}, false), -3);
    EXPECT_EQ(DeleteMmpImages(path_, {"a"}), -1);
    EXPECT_EQ(RenameMmpImage(path_, "a", "b", false), -4);
    EXPECT_EQ(test::ReadBytes(path_), damaged);
}

TEST_F(Transactions, ANewContainerAppearsOnlyWithItsFirstImage) {
    const std::string fresh = dir_.File("new.mmp");
    {
        FaultHook hook(
            [](FileCall call, std::uint64_t) { return call == FileCall::Sync ? ENOSPC : 0; });
        EXPECT_EQ(
            AppendMmpImage(fresh, test::PatternImage(24, 2, 2), "one", 4, MissingContainer::Create),
            -1);
    }
    EXPECT_EQ(LastMmpEditFailure().error, ENOSPC);
    EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(
        AppendMmpImage(fresh, test::PatternImage(24, 2, 2), "one", 4, MissingContainer::Create), 1);
    EXPECT_EQ(
        AppendMmpImage(fresh, test::PatternImage(24, 2, 2), "two", 4, MissingContainer::Create), 2);
    EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"new.mmp"});
    const MmpDirectoryResult read = ReadMmpDirectory(fresh);
    ASSERT_EQ(read.directory.size(), 2u);
    EXPECT_EQ(test::ReadBytes(fresh).size(), 4u + 2 * (14 + 3 + 12 + 12));
}

// After its own edits the engine knows the directory without walking the file again; an edit
// made by another program is seen.
TEST_F(Transactions, OwnEditsKeepTheCacheAndOthersAreSeen) {
    Reset();
    ASSERT_TRUE(ReadMmpDirectory(path_).ok());
    const std::uint64_t opens = MmpFileOpensForTesting();
    ASSERT_EQ(AppendMmpImage(path_, test::PatternImage(24, 2, 2), "n1", 4), 5);
    ASSERT_EQ(RenameMmpImage(path_, "n1", "n-one", false), 0);
    ASSERT_EQ(DeleteMmpImages(path_, {"a"}), 0);
    const MmpDirectoryResult read = ReadMmpDirectory(path_);
    EXPECT_EQ(MmpFileOpensForTesting(), opens);
    ASSERT_EQ(read.directory.size(), 4u);
    EXPECT_EQ(read.directory[3].name, "n-one");
    // What the cache says is what a fresh walk finds.
    const MmpDirectory known = read.directory;
    DropMmpCaches();
    EXPECT_EQ(ReadMmpDirectory(path_).directory, known);

    test::WriteBytes(path_, MmpBytes({kLast}));
    const MmpDirectoryResult changed = ReadMmpDirectory(path_);
    ASSERT_EQ(changed.directory.size(), 1u);
    EXPECT_EQ(changed.directory[0].name, "last");
}

}  // namespace
}  // namespace texorel
