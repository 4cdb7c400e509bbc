/*
 * Runs copy, move, delete and recycle operations on real files in temporary drives and checks both
 * the returned result and what is left on disk. RunShellOperation gets program paths such as
 * C:\Src\a.txt as they are, while the helpers turn them into native paths before touching the file
 * system. Host plays the user: it answers the questions, records them, and decides from the
 * progress reports when to cancel. Tests that touch files create their TempDrives first, because
 * the helpers look paths up through a static function and take no drives object.
 */
#include "fileops/shell_operation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "support/test_support.h"

namespace texorel::fileops {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDrives;

std::string N(const std::string& programPath) {
    return TempDrives::Native(programPath);
}

// Creates missing parent directories, so a test can name a deep path directly, and replaces a file
// that is already there. The stream is a temporary, so the file is flushed and closed before the
// next statement runs the operation.
void Write(const std::string& programPath, const std::string& text) {
    const fs::path path = N(programPath);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives nullopt, which equals no string, so a missing file cannot
// pass for an empty one. Callers that use -> on the result need the file to exist.
std::optional<std::string> Read(const std::string& programPath) {
    std::ifstream in(N(programPath), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // For an empty file this inserts nothing and sets the fail bit on text, but str() still
    // returns the empty string.
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& programPath) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link counts as existing even if its target is
    // gone. The tests that remove or move links depend on this. The error code keeps a missing
    // path from throwing and makes it count as absent.
    return fs::exists(fs::symlink_status(N(programPath), ec));
}

// Temporary files of unfinished copies left anywhere below the drives.
int PartialFiles(const TempDrives& drives) {
    int count = 0;
    // The iterator does not descend into directory links by default, so the link made by MakeTree
    // is not followed and nothing is counted twice.
    for (const auto& entry : fs::recursive_directory_iterator(drives.path()))
        if (entry.path().filename().string().starts_with(".texorel-partial")) ++count;
    return count;
}

// Scripted user for one or more operations. Questions and replace requests are only recorded here
// and compared by the tests afterwards; the progress reports also drive cancelling.
struct Host : ShellHost {
    bool confirm = true;
    std::vector<ReplaceAnswer> answers;  // taken in order; No once they run out
    std::vector<ShellQuestion> questions;
    std::vector<std::string> replaceAsked;
    std::optional<ShellProgress> last;
    int cancelAfter = -1;  // progress reports before CancelRequested turns true
    int reports = 0;

    // Gives the same answer to each question. Only the kind of question is recorded, not the
    // string that comes with it.
    bool Confirm(ShellQuestion question, const std::string&) override {
        questions.push_back(question);
        return confirm;
    }
    ReplaceAnswer ConfirmReplace(const std::string& target) override {
        // Recorded before the answer is looked up, so a question beyond the scripted answers still
        // shows in the count.
        replaceAsked.push_back(target);
        if (answers.empty()) return ReplaceAnswer::No;
        const ReplaceAnswer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void Progress(const ShellProgress& progress) override {
        // Checked at each report rather than only at the end, so a counter that overshoots its
        // total for a moment is noticed too.
        EXPECT_LE(progress.bytesDone, progress.bytesTotal);
        EXPECT_LE(progress.itemsDone, progress.itemsTotal);
        last = progress;
        ++reports;
    }
    // Set: cancels once the progress meets it.
    std::function<bool(const ShellProgress&)> cancelWhen;
    bool CancelRequested() override {
        // Takes precedence over cancelAfter. Before the first report there is nothing to test, so
        // the answer is false.
        if (cancelWhen) return last && cancelWhen(*last);
        // With cancelAfter at 1, the first report leaves this false and the second turns it true.
        // It then stays true because reports only grows. The default of -1 never cancels.
        return cancelAfter >= 0 && reports > cancelAfter;
    }
};

// Keeps order and duplicates, so comparing the outcome with a vector also checks how many failures
// there were.
std::vector<ShellFailureKind> Kinds(const ShellResult& result) {
    std::vector<ShellFailureKind> kinds;
    for (const auto& failure : result.failures)
        kinds.push_back(failure.kind);
    return kinds;
}

// C:\Src\a.txt, C:\Src\Tree\one.txt, C:\Src\Tree\deep\two.txt and C:\Src\Tree\up, a link to a
// directory outside the tree.
void MakeTree() {
    Write("C:\\Src\\a.txt", "alpha");
    Write("C:\\Src\\Tree\\one.txt", "one");
    Write("C:\\Src\\Tree\\deep\\two.txt", std::string(3 << 20, 'x'));  // several pieces
    // Lies outside C:\Src, so an operation that follows the link instead of handling the link
    // itself would copy or delete this file.
    Write("C:\\Outside\\keep.txt", "keep");
    fs::create_directory_symlink(N("C:\\Outside"), N("C:\\Src\\Tree\\up"));
}

void ExpectTreeAt(const std::string& root) {
    EXPECT_EQ(Read(root + "\\a.txt"), "alpha");
    EXPECT_EQ(Read(root + "\\Tree\\one.txt"), "one");
    // Only the size of the large file is compared. A missing file here would dereference an empty
    // optional.
    EXPECT_EQ(Read(root + "\\Tree\\deep\\two.txt")->size(), std::size_t{3 << 20});
    // read_symlink throws on anything that is not a link, so the check must stop this helper
    // first. ASSERT returns from the helper only; the calling test goes on.
    ASSERT_TRUE(fs::is_symlink(N(root + "\\Tree\\up")));
    EXPECT_EQ(fs::read_symlink(N(root + "\\Tree\\up")), N("C:\\Outside"));
}

TEST(ShellOperation, CopiesFilesAndTreesWithLinksAsLinks) {
    TempDrives drives;
    MakeTree();
    Host host;
    // D:\Out does not exist yet and has no trailing separator, but it is still taken as the
    // directory to copy into.
    const auto result = RunShellOperation({"C:\\Src\\a.txt", "C:\\Src\\Tree"}, "D:\\Out",
                                          ShellKind::Copy, false, host);
    EXPECT_TRUE(result.confirmed);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(host.questions, std::vector{ShellQuestion::Copy});
    ExpectTreeAt("D:\\Out");
    ExpectTreeAt("C:\\Src");  // the sources stay
    ASSERT_TRUE(host.last);
    EXPECT_EQ(host.last->bytesDone, host.last->bytesTotal);
    // 5 bytes of "alpha", 3 of "one" and 3145728 of the large file make 3145736. The link adds
    // nothing; following it would add the 4 bytes of keep.txt.
    EXPECT_EQ(host.last->bytesTotal, std::uint64_t{5 + 3 + (3 << 20)});
    EXPECT_EQ(PartialFiles(drives), 0);
}

TEST(ShellOperation, MovesTreesByRenameAndByCopyThenDelete) {
    for (const bool copyThenDelete : {false, true}) {
        SCOPED_TRACE(copyThenDelete);
        TempDrives drives;
        MakeTree();
        // A directory cannot be renamed onto one that is not empty, so even the rename pass has to
        // merge the contents of Tree into the existing directory.
        Write("D:\\Out\\Tree\\old.txt", "already there");  // the tree merges into it
        Host host;
        ShellOptions options;
        // Both drives lie below one temporary directory, where a rename is enough. The option
        // makes the copying path run as well.
        options.copyThenDelete = copyThenDelete;
        const auto result = RunShellOperation({"C:\\Src\\a.txt", "C:\\Src\\Tree"}, "D:\\Out\\",
                                              ShellKind::Move, false, host, options);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ(host.questions, std::vector{ShellQuestion::Move});
        ExpectTreeAt("D:\\Out");
        EXPECT_EQ(Read("D:\\Out\\Tree\\old.txt"), "already there");
        EXPECT_FALSE(Exists("C:\\Src\\a.txt"));
        EXPECT_FALSE(Exists("C:\\Src\\Tree"));
        EXPECT_EQ(Read("C:\\Outside\\keep.txt"), "keep");  // the link was moved, not followed
    }
}

TEST(ShellOperation, ReplaceQuestionDecidesPerFile) {
    struct Case {
        std::vector<ReplaceAnswer> answers;
        std::string first, second;  // the targets' contents afterwards
        // How many replace questions are expected. The ToAll answers and Cancel settle both files
        // with one question, while Yes and No apply to a single file.
        std::size_t asked;
        bool cancelled;
    };
    const std::vector<Case> cases = {
        {{ReplaceAnswer::Yes, ReplaceAnswer::No}, "new1", "old2", 2, false},
        {{ReplaceAnswer::No, ReplaceAnswer::Yes}, "old1", "new2", 2, false},
        {{ReplaceAnswer::YesToAll}, "new1", "new2", 1, false},
        {{ReplaceAnswer::NoToAll}, "old1", "old2", 1, false},
        {{ReplaceAnswer::Cancel}, "old1", "old2", 1, true},
    };
    for (const auto kind : {ShellKind::Copy, ShellKind::Move}) {
        for (const auto& c : cases) {
            // Packs the kind and the first answer into one number, so a failing combination can be
            // told from the others in the output.
            SCOPED_TRACE(static_cast<int>(kind) * 100 + static_cast<int>(c.answers.front()));
            TempDrives drives;
            Write("C:\\1.txt", "new1");
            Write("C:\\2.txt", "new2");
            Write("D:\\1.txt", "old1");
            Write("D:\\2.txt", "old2");
            Host host;
            host.answers = c.answers;
            const auto result =
                RunShellOperation({"C:\\1.txt", "C:\\2.txt"}, "D:\\", kind, false, host);
            // Keeping a target, or cancelling at the question, is the user's choice and is not
            // listed as a failure.
            EXPECT_TRUE(result.failures.empty());
            EXPECT_EQ(result.cancelled, c.cancelled);
            EXPECT_EQ(host.replaceAsked.size(), c.asked);
            EXPECT_EQ(host.replaceAsked.front(), "D:\\1.txt");
            EXPECT_EQ(Read("D:\\1.txt"), c.first);
            EXPECT_EQ(Read("D:\\2.txt"), c.second);
            // A kept target keeps its source too, also when moving.
            const bool moved1 = kind == ShellKind::Move && c.first == "new1";
            const bool moved2 = kind == ShellKind::Move && c.second == "new2";
            // For a move answered Yes then No, the first target reads "new1", so C:\1.txt must be
            // gone; the second still reads "old2", so C:\2.txt must remain. A copy keeps both.
            EXPECT_EQ(Exists("C:\\1.txt"), !moved1);
            EXPECT_EQ(Exists("C:\\2.txt"), !moved2);
            EXPECT_EQ(PartialFiles(drives), 0);
        }
    }
}

TEST(ShellOperation, DirectoryIntoItselfIsRefusedAndSameFileReported) {
    TempDrives drives;
    Write("C:\\Pic\\a.txt", "a");
    fs::create_directories(N("C:\\Pic\\Sub"));
    // Shares its first letters with C:\Pic, to catch a check that compares plain string prefixes.
    fs::create_directories(N("C:\\Pictures"));
    for (const auto kind : {ShellKind::Copy, ShellKind::Move}) {
        Host host;
        const auto result = RunShellOperation({"C:\\Pic"}, "C:\\Pic\\Sub\\", kind, false, host);
        // Refused sources have a list of their own, apart from the failures, and hold the path as
        // it was passed in.
        EXPECT_EQ(result.refused, std::vector<std::string>{"C:\\Pic"});
        EXPECT_FALSE(result.confirmed);
        EXPECT_FALSE(Exists("C:\\Pic\\Sub\\Pic"));
        EXPECT_TRUE(Exists("C:\\Pic\\a.txt"));
    }
    // A file copied into its own directory would be its own target: reported, left alone.
    Host host;
    // This host also serves the next operation. It keeps the default confirm, so both operations
    // get past the question.
    auto result = RunShellOperation({"C:\\Pic\\a.txt"}, "C:\\Pic\\", ShellKind::Copy, false, host);
    EXPECT_EQ(Kinds(result), std::vector{ShellFailureKind::SameFile});
    EXPECT_EQ(Read("C:\\Pic\\a.txt"), "a");
    // A directory whose name merely starts the destination's name is no part of it.
    result = RunShellOperation({"C:\\Pic"}, "C:\\Pictures\\", ShellKind::Copy, false, host);
    EXPECT_TRUE(result.refused.empty());
    // Shows that the copy really took place, not merely that the source was missing from the
    // refused list.
    EXPECT_EQ(Read("C:\\Pictures\\Pic\\a.txt"), "a");
}

TEST(ShellOperation, PathsThatNameNoFileAreRefused) {
    TempDrives drives;
    Write("C:\\Dir\\a.txt", "a");
    Host host;
    // A trailing separator still names the directory itself, not its contents.
    auto result = RunShellOperation({"C:\\Dir\\"}, "D:\\", ShellKind::Copy, false, host);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(Read("D:\\Dir\\a.txt"), "a");
    EXPECT_FALSE(Exists("D:\\a.txt"));
    // A drive root, a drive that is not mapped and a path with a :: part each give a BadPath of
    // their own; one bad source does not hide the next.
    result = RunShellOperation({"C:\\", "Q:\\x", "C:\\Dir\\a.txt::img"}, "D:\\", ShellKind::Copy,
                               false, host);
    EXPECT_EQ(Kinds(result), (std::vector<ShellFailureKind>(3, ShellFailureKind::BadPath)));
    // A destination with a :: part is a bad path as well, even though the source is a proper file.
    result = RunShellOperation({"C:\\Dir\\a.txt"}, "D:\\Maps.MMP::", ShellKind::Copy, false, host);
    EXPECT_EQ(Kinds(result), std::vector{ShellFailureKind::BadPath});
    // Such a destination must not be created as a directory that literally carries this name.
    EXPECT_FALSE(Exists("D:\\Maps.MMP::"));
    EXPECT_EQ(Read("C:\\Dir\\a.txt"), "a");
}

TEST(ShellOperation, FailuresAreListedTheRestIsDoneAndNothingUncopiedDeleted) {
    for (const auto kind : {ShellKind::Copy, ShellKind::Move}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempDrives drives;
        Write("C:\\Src\\good1.txt", "g1");
        Write("C:\\Src\\blocked.txt", "b");
        Write("C:\\Src\\good2.txt", "g2");
        // Opening a pipe for reading blocks until a writer appears, so the copy has to look at the
        // file type before it opens anything.
        ASSERT_EQ(::mkfifo(N("C:\\Src\\pipe").c_str(), 0644), 0);  // copying it must not hang
        // Write creates the parents, so D:\Src\blocked.txt becomes a directory where the copy
        // needs to put a file.
        Write("D:\\Src\\blocked.txt\\inside.txt", "a directory in the way");
        Host host;
        ShellOptions options;
        // Sends the move through copying and deleting, where a source could be deleted although
        // its copy failed.
        options.copyThenDelete = true;
        const auto result =
            RunShellOperation({"C:\\Src", "C:\\Missing"}, "D:\\", kind, false, host, options);
        ASSERT_EQ(result.failures.size(), 3u);
        std::vector<std::pair<ShellFailureKind, std::string>> failed;
        for (const auto& failure : result.failures)
            failed.emplace_back(failure.kind, failure.path);
        // Directory entries come in no fixed order, so the failures are sorted before comparing.
        // Pairs sort by kind first, so the expected list has to follow the order of the
        // enumerators.
        std::sort(failed.begin(), failed.end());
        const std::vector<std::pair<ShellFailureKind, std::string>> expected = {
            {ShellFailureKind::NotFound, "C:\\Missing"},
            {ShellFailureKind::InTheWay, "C:\\Src\\blocked.txt"},
            {ShellFailureKind::NotCopyable, "C:\\Src\\pipe"},
        };
        EXPECT_EQ(failed, expected);
        EXPECT_EQ(Read("D:\\Src\\good1.txt"), "g1");
        EXPECT_EQ(Read("D:\\Src\\good2.txt"), "g2");
        EXPECT_EQ(Read("D:\\Src\\blocked.txt\\inside.txt"), "a directory in the way");
        // What failed stays in the source, and so does the directory that holds it.
        EXPECT_EQ(Read("C:\\Src\\blocked.txt"), "b");
        EXPECT_TRUE(fs::is_fifo(N("C:\\Src\\pipe")));
        // A copy keeps the file that succeeded, while a move removes it even though its neighbours
        // failed.
        EXPECT_EQ(Exists("C:\\Src\\good1.txt"), kind == ShellKind::Copy);
        EXPECT_EQ(PartialFiles(drives), 0);
    }
}

TEST(ShellOperation, DeleteRemovesLinksNotWhatTheyPointTo) {
    TempDrives drives;
    Write("C:\\Outside\\keep.txt", "keep");
    Write("C:\\Del\\file.txt", "x");
    fs::create_directory_symlink(N("C:\\Outside"), N("C:\\Del\\up"));
    // The link inside C:\Del is met while walking the tree and this one is named as a source, so
    // both ways of reaching a link are covered.
    fs::create_directory_symlink(N("C:\\Outside"), N("C:\\link"));
    Host host;
    const auto result =
        RunShellOperation({"C:\\Del", "C:\\link"}, "D:\\", ShellKind::Delete, false, host);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(host.questions, std::vector{ShellQuestion::Delete});
    EXPECT_FALSE(Exists("C:\\Del"));
    EXPECT_FALSE(Exists("C:\\link"));
    EXPECT_EQ(Read("C:\\Outside\\keep.txt"), "keep");
    ASSERT_TRUE(host.last);
    // A directory counts as one item besides its entries, and a link as one item without what lies
    // behind it.
    EXPECT_EQ(host.last->itemsDone, 4u);  // Del, file.txt, up, link
}

TEST(ShellOperation, DeclinedQuestionDoesNothing) {
    TempDrives drives;
    Write("C:\\a.txt", "a");
    for (const auto kind : {ShellKind::Copy, ShellKind::Move, ShellKind::Delete}) {
        for (const bool recycle : {false, true}) {
            Host host;
            host.confirm = false;
            const auto result = RunShellOperation({"C:\\a.txt"}, "D:\\", kind, recycle, host);
            EXPECT_FALSE(result.confirmed);
            // One question per operation, whatever the kind and the recycle flag; a refusal is not
            // followed by a second question.
            EXPECT_EQ(host.questions.size(), 1u);
        }
    }
    EXPECT_EQ(Read("C:\\a.txt"), "a");
    EXPECT_FALSE(Exists("D:\\a.txt"));
    // A fresh host that would confirm, so the unconfirmed results below come from the empty source
    // list and the empty destination, before any question is asked.
    Host host;
    EXPECT_FALSE(RunShellOperation({}, "D:\\", ShellKind::Copy, false, host).confirmed);
    EXPECT_FALSE(RunShellOperation({"C:\\a.txt"}, "", ShellKind::Copy, false, host).confirmed);
    EXPECT_TRUE(host.questions.empty());
}

// Cancel takes effect once the file in hand is complete: a large file copied in pieces is
// finished, and what was not reached is named and stays as it was, at the top and inside a
// directory that was partly done.
TEST(ShellOperation, CancelFinishesTheCurrentFileAndNamesWhatWasNotDone) {
    for (const auto kind : {ShellKind::Copy, ShellKind::Move, ShellKind::Delete}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const bool copy = kind == ShellKind::Copy;
        const bool toTarget = kind != ShellKind::Delete;
        {
            TempDrives drives;
            Write("C:\\Src\\big.bin", std::string(4 << 20, 'b'));
            Write("C:\\Src\\Dir\\a.txt", "a");
            Write("C:\\Src\\z.txt", "z");
            Host host;
            host.cancelAfter = 1;  // the start, then the first piece of the big file
            const auto result =
                RunShellOperation({"C:\\Src\\big.bin", "C:\\Src\\Dir", "C:\\Src\\z.txt"}, "D:\\",
                                  kind, false, host, {true});
            EXPECT_TRUE(result.cancelled);
            EXPECT_TRUE(result.failures.empty());
            // Nothing inside Dir was reached, so the directory is named once as a whole and a.txt
            // is not listed separately.
            EXPECT_EQ(result.notDone, (std::vector<std::string>{"C:\\Src\\Dir", "C:\\Src\\z.txt"}));
            EXPECT_EQ(Exists("C:\\Src\\big.bin"), copy);
            if (toTarget) {
                EXPECT_EQ(Read("D:\\big.bin")->size(), std::size_t{4 << 20});
            }
            EXPECT_EQ(Read("C:\\Src\\Dir\\a.txt"), "a");
            EXPECT_EQ(Read("C:\\Src\\z.txt"), "z");
            // A directory that was not reached is not created at the target either, not even
            // empty.
            EXPECT_FALSE(Exists("D:\\Dir"));
            EXPECT_FALSE(Exists("D:\\z.txt"));
            EXPECT_EQ(PartialFiles(drives), 0);
        }
        {
            TempDrives drives;
            // The order in which the entries are visited is not fixed, so the checks below work
            // for whichever of the three comes first.
            const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
            for (const auto& name : names)
                Write("C:\\Src\\Dir\\" + name, name);
            Write("C:\\Src\\z.txt", "z");
            Host host;
            // Once the first entry of the directory is done.
            host.cancelWhen = [](const ShellProgress& progress) { return progress.itemsDone >= 1; };
            const auto result = RunShellOperation({"C:\\Src\\Dir", "C:\\Src\\z.txt"}, "D:\\", kind,
                                                  false, host, {true});
            EXPECT_TRUE(result.cancelled);
            EXPECT_TRUE(result.failures.empty());
            // If a.txt was done, the list holds b.txt, c.txt and z.txt. The check must stop the
            // test on a mismatch, since back() needs an entry.
            ASSERT_EQ(result.notDone.size(), 3u);
            EXPECT_EQ(result.notDone.back(), "C:\\Src\\z.txt");
            int done = 0;
            for (const auto& name : names) {
                SCOPED_TRACE(name);
                const std::string source = "C:\\Src\\Dir\\" + name;
                const bool named = std::find(result.notDone.begin(), result.notDone.end(),
                                             source) != result.notDone.end();
                done += named ? 0 : 1;
                // A copy leaves each source in place; move and delete leave just the ones named as
                // not done.
                EXPECT_EQ(Exists(source), named || copy);
                if (toTarget) {
                    EXPECT_EQ(Exists("D:\\Dir\\" + name), !named);
                }
            }
            EXPECT_EQ(done, 1);
            // The directory still holds two files, so moving or deleting must not remove it.
            EXPECT_TRUE(Exists("C:\\Src\\Dir"));
            EXPECT_EQ(Read("C:\\Src\\z.txt"), "z");
            EXPECT_FALSE(Exists("D:\\z.txt"));
        }
    }
}

TEST(ShellOperation, RecycleMovesToTheTrashLinksAsLinks) {
    TempDrives drives;
    // The trash under the test's own folder, on the same file system as the drives.
    const ScopedEnv home("HOME", drives.path());
    // The desktop trash lies in the Trash folder below this directory, so the test finds its files
    // there and leaves the user's own trash alone.
    const ScopedEnv data("XDG_DATA_HOME", drives.path() + "/data");
    Write("C:\\Outside\\keep.txt", "keep");
    Write("C:\\junk.txt", "junk");
    fs::create_directory_symlink(N("C:\\Outside"), N("C:\\link"));
    Host host;
    // C:\gone does not exist. It must give one NotFound while the other two still reach the trash.
    const auto result = RunShellOperation({"C:\\junk.txt", "C:\\link", "C:\\gone"}, "D:\\",
                                          ShellKind::Delete, true, host);
    EXPECT_EQ(host.questions, std::vector{ShellQuestion::Recycle});
    EXPECT_EQ(Kinds(result), std::vector{ShellFailureKind::NotFound});
    EXPECT_FALSE(Exists("C:\\junk.txt"));
    EXPECT_FALSE(Exists("C:\\link"));
    EXPECT_EQ(Read("C:\\Outside\\keep.txt"), "keep");
    const std::string trash = drives.path() + "/data/Trash";
    std::ifstream junk(trash + "/files/junk.txt");
    // A file missing from the trash would read as an empty string here and fail the comparison.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(junk), {}), "junk");
    EXPECT_TRUE(fs::is_symlink(trash + "/files/link"));
    // The trash keeps a record beside each item: the content goes under files, and an info entry
    // of the same name with .trashinfo added goes under info.
    EXPECT_TRUE(fs::exists(trash + "/info/junk.txt.trashinfo"));
}

TEST(ShellOperation, SameOrBelowComparesWholeComponents) {
    struct Case {
        const char* inner;
        const char* outer;
        bool below;
    };
    // /a/bc shares letters with /a/b but not a whole component. /a/b/../c resolves to /a/c and is
    // outside, while a lone dot or a trailing slash changes nothing.
    const Case cases[] = {
        {"/a/b", "/a/b", true},     {"/a/b/c", "/a/b", true}, {"/a/b/", "/a/b", true},
        {"/a/bc", "/a/b", false},   {"/a", "/a/b", false},    {"/a/b/../c", "/a/b", false},
        {"/a/./b/x", "/a/b", true}, {"/x", "/", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameOrBelow(c.inner, c.outer), c.below) << c.inner;
}

}  // namespace
}  // namespace texorel::fileops
