// Renaming files, directories and MMP images on real files in a temporary drive: the question
// before replacing, refused names, exact Windows-1251 names and reported failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>

#include "mmp/editing.h"
#include "mmp/reader.h"
#include "mmp_files.h"
#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "support/test_support.h"
#include "translate/rename.h"

namespace texorel::translate {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Answers the replace question from a script (No once it runs out) and records everything.
class RenameHost : public EditHost {
  public:
    // Taken from the front, one for each question. With none set, a question that should not come
    // up is answered No and still shows in `questions`.
    std::deque<bool> answers;
    // The path asked about, with true for an image inside a container and false for a file on
    // disk.
    std::vector<std::pair<std::string, bool>> questions;
    std::vector<EditProblem> problems;

    void Started(std::size_t) override {}
    void Advanced(std::size_t, std::size_t, std::size_t) override {}
    bool CancelRequested() override { return false; }
    Answer Ask(const Problem&) override { return Answer::Abort; }
    void Report(const Problem&) override {}
    bool ConfirmReplace(const std::string& path, bool image) override {
        // Recorded before the script is looked at, so that a question without an answer left is
        // not lost.
        questions.emplace_back(path, image);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ReportEdit(const EditProblem& problem) override { problems.push_back(problem); }
    // A rename has nothing to set aside, so a call fails the running test.
    void SetAside(const Strings&, const std::string&) override { ADD_FAILURE() << "set aside"; }
};

// Each test gets its own drives and its own host, so nothing carries over from one test to the
// next. The tests speak in drive paths, and Native turns these into real ones for setting up and
// checking, so the checks look at the disk itself and not just at what RenameObject returns.
class Rename : public ::testing::Test {
  protected:
    // Drive C is the folder "c" under the temporary root, so this makes C:\T.
    void SetUp() override { fs::create_directories(drives_.path() + "/c/T"); }

    static std::string Native(const std::string& path) { return test::TempDrives::Native(path); }

    static void WriteText(const std::string& path, const std::string& text) {
        // The stream is a temporary: it is flushed and closed at the end of the statement, before
        // a test goes on to rename the file.
        std::ofstream(Native(path), std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path) {
        const test::Bytes bytes = test::ReadBytes(Native(path));
        return std::string(bytes.begin(), bytes.end());
    }

    // Images named as given; the i-th is i + 1 pixels wide, so that each can be told apart.
    static void MakeMmp(const std::string& path, const Strings& names) {
        test::MakeMmp(Native(path), names,
                      [](std::size_t i) { return static_cast<std::uint32_t>(i + 1); });
    }
    static Strings Images(const std::string& path) { return test::Images(path); }

    test::TempDrives drives_;
    RenameHost host_;
};

const std::string kMmp = "C:\\T\\Maps.mmp";

// The same rename is run twice, and the script alone decides the outcome. A No has to leave the
// container the same byte for byte, not merely with the same list of images.
TEST_F(Rename, ImageOntoAnotherImagesNameAsksAndReplacesOnlyOnYes) {
    MakeMmp(kMmp, {"wall", "floor", "roof"});
    const test::Bytes before = test::ReadBytes(Native(kMmp));

    host_.answers = {false};
    EXPECT_EQ(RenameObject(kMmp + "::wall", kMmp + "::floor", host_), RenameOutcome::Declined);
    EXPECT_EQ(test::ReadBytes(Native(kMmp)), before);

    host_.answers = {true};
    EXPECT_EQ(RenameObject(kMmp + "::wall", kMmp + "::floor", host_), RenameOutcome::Renamed);
    // The widths tell which image survived: "wall", one pixel wide, keeps its first place under
    // the new name, the old "floor" of width 2 is gone, and "roof" is untouched.
    EXPECT_EQ(Images(kMmp), (Strings{"floor:1", "roof:3"}));

    // Two equal entries: one question for the call that was declined and one for the call that was
    // agreed to.
    const std::vector<std::pair<std::string, bool>> asked(2, {kMmp + "::floor", true});
    EXPECT_EQ(host_.questions, asked);
    EXPECT_TRUE(host_.problems.empty());
}

// The target name is taken, but by the image itself. That must not count as a clash: the script is
// empty, so a question would be answered No and turn the outcome into Declined.
TEST_F(Rename, ImageToItsOwnNameChangesNothingAndAsksNothing) {
    MakeMmp(kMmp, {"wall", "floor"});
    const test::Bytes before = test::ReadBytes(Native(kMmp));
    EXPECT_EQ(RenameObject(kMmp + "::wall", kMmp + "::wall", host_), RenameOutcome::Renamed);
    EXPECT_EQ(test::ReadBytes(Native(kMmp)), before);
    EXPECT_TRUE(host_.questions.empty());
    EXPECT_TRUE(host_.problems.empty());
}

TEST_F(Rename, ImageNamesAreStoredAsWindows1251Exactly) {
    MakeMmp(kMmp, {"wall", "floor"});
    EXPECT_EQ(RenameObject(kMmp + "::wall", kMmp + "::Стена №1", host_), RenameOutcome::Renamed);
    const MmpDirectoryResult read = ReadMmpDirectory(kMmp);
    ASSERT_TRUE(read.ok());
    // One byte for each character, whereas the path given was UTF-8. The literal is split before
    // the 1 because a hex escape takes in all the hex digits that follow it, and \xB91 would be
    // read as a single number.
    EXPECT_EQ(read.directory[0].name,
              "\xD1\xF2\xE5\xED\xE0 \xB9"
              "1");
    // The way back shows that the old name is converted too when the image is looked up, not just
    // the new name when it is stored.
    EXPECT_EQ(RenameObject(kMmp + "::Стена №1", kMmp + "::wall", host_), RenameOutcome::Renamed);
    EXPECT_EQ(Images(kMmp), (Strings{"wall:1", "floor:2"}));
    EXPECT_TRUE(host_.problems.empty());
}

// Two kinds of failure are told apart. A new name that cannot be used gives NameRejected with code
// 0; a rename that was tried and failed gives RenameFailed with a negative code, which differs
// between an image that is not there, a malformed container and a missing one.
TEST_F(Rename, ImageRenamesThatCannotBeDoneAreReportedAndChangeNothing) {
    MakeMmp(kMmp, {"wall", "floor"});
    test::WriteBytes(Native("C:\\T\\Bad.mmp"), {7, 0, 0, 0, 1, 2});
    const test::Bytes before = test::ReadBytes(Native(kMmp));
    struct Case {
        std::string oldPath, newPath;
        EditProblemKind kind;
        // -4 stands for any negative code; the other values have to match exactly.
        int code;
    };
    const std::vector<Case> cases = {
        // The snowman has no place in the code page: "?" would name another image.
        {kMmp + "::wall", kMmp + "::wall\u2603", EditProblemKind::NameRejected, 0},
        {kMmp + "::wall", kMmp + "::", EditProblemKind::NameRejected, 0},
        // Another MMP file than the image's own.
        {kMmp + "::wall", "C:\\T\\Other.mmp::wall2", EditProblemKind::NameRejected, 0},
        {kMmp + "::door", kMmp + "::gate", EditProblemKind::RenameFailed, -3},
        {kMmp + "::door\u2603", kMmp + "::gate", EditProblemKind::RenameFailed, -3},
        {"C:\\T\\Bad.mmp::wall", "C:\\T\\Bad.mmp::gate", EditProblemKind::RenameFailed, -4},
        {"C:\\T\\Missing.mmp::wall", "C:\\T\\Missing.mmp::gate", EditProblemKind::RenameFailed, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldPath + " -> " + c.newPath);
        // The host is shared by the cases, so the list is emptied to count the problems of this
        // case alone. `questions` is left to grow and is checked once after the loop.
        host_.problems.clear();
        EXPECT_EQ(RenameObject(c.oldPath, c.newPath, host_), RenameOutcome::Failed);
        ASSERT_EQ(host_.problems.size(), 1u);
        EXPECT_EQ(host_.problems[0].kind, c.kind);
        // Both paths come back whole, in the form the caller gave them, even when the name in them
        // was refused.
        EXPECT_EQ(host_.problems[0].path, c.oldPath);
        EXPECT_EQ(host_.problems[0].target, c.newPath);
        // Malformed files give -1 or -4 depending on where the engine stops.
        if (c.code == -4) {
            EXPECT_LT(host_.problems[0].code, 0);
        } else {
            EXPECT_EQ(host_.problems[0].code, c.code);
        }
    }
    EXPECT_EQ(test::ReadBytes(Native(kMmp)), before);
    EXPECT_EQ(test::ReadBytes(Native("C:\\T\\Bad.mmp")), (test::Bytes{7, 0, 0, 0, 1, 2}));
    EXPECT_TRUE(host_.questions.empty());
}

// The two names differ in letter case alone. If the file were taken for an obstacle to itself, the
// empty script would answer No and the outcome would be Declined.
TEST_F(Rename, FileTakesANewLetterCase) {
    WriteText("C:\\T\\a.bmp", "pixels");
    EXPECT_EQ(RenameObject("C:\\T\\a.bmp", "C:\\T\\A.BMP", host_), RenameOutcome::Renamed);
    EXPECT_FALSE(fs::exists(Native("C:\\T\\a.bmp")));
    EXPECT_EQ(ReadText("C:\\T\\A.BMP"), "pixels");
    EXPECT_TRUE(host_.problems.empty());
}

// The file counterpart of the image test: the flag in the recorded question is false here, and
// after a Yes the file under the new name holds the text of the renamed one.
TEST_F(Rename, FileOntoAnExistingFileAsksAndReplacesOnlyOnYes) {
    WriteText("C:\\T\\old.txt", "old");
    WriteText("C:\\T\\new.txt", "new");

    host_.answers = {false};
    EXPECT_EQ(RenameObject("C:\\T\\old.txt", "C:\\T\\new.txt", host_), RenameOutcome::Declined);
    EXPECT_EQ(ReadText("C:\\T\\old.txt"), "old");
    EXPECT_EQ(ReadText("C:\\T\\new.txt"), "new");

    host_.answers = {true};
    EXPECT_EQ(RenameObject("C:\\T\\old.txt", "C:\\T\\new.txt", host_), RenameOutcome::Renamed);
    EXPECT_FALSE(fs::exists(Native("C:\\T\\old.txt")));
    EXPECT_EQ(ReadText("C:\\T\\new.txt"), "old");

    const std::vector<std::pair<std::string, bool>> asked(2, {"C:\\T\\new.txt", false});
    EXPECT_EQ(host_.questions, asked);
    EXPECT_TRUE(host_.problems.empty());
}

TEST_F(Rename, DirectoryKeepsItsContents) {
    fs::create_directories(Native("C:\\T\\Pics\\Sub"));
    WriteText("C:\\T\\Pics\\Sub\\x.txt", "x");
    // The old path may end with a backslash, and the new one need not match it in this.
    EXPECT_EQ(RenameObject("C:\\T\\Pics\\", "C:\\T\\Photos", host_), RenameOutcome::Renamed);
    EXPECT_FALSE(fs::exists(Native("C:\\T\\Pics")));
    EXPECT_EQ(ReadText("C:\\T\\Photos\\Sub\\x.txt"), "x");

    // Native paths, as the command line passes them.
    const std::string native = Native("C:\\T");
    EXPECT_EQ(RenameObject(native + "/Photos", native + "/Pics", host_), RenameOutcome::Renamed);
    EXPECT_EQ(ReadText("C:\\T\\Pics\\Sub\\x.txt"), "x");
    EXPECT_TRUE(host_.problems.empty());
}

// A rename may change the last name of a path and nothing before it. Whatever would move the file
// elsewhere, or leaves no usable name, is refused before a question is asked or anything on disk
// is touched.
TEST_F(Rename, NamesThatLeaveTheFolderAreRefused) {
    fs::create_directories(Native("C:\\T\\Sub"));
    fs::create_directories(Native("C:\\Other"));
    WriteText("C:\\T\\a.txt", "a");
    const std::string native = Native("C:\\T");
    // Covered are separators of both kinds inside the name, another folder, an empty name, the two
    // dot names, and a backslash in a native path. In the last one the NUL is a real character of
    // the string; a C call would stop at it and see just "a".
    for (const std::string& newPath :
         {std::string("C:\\T\\Sub/b.txt"), std::string("C:\\T\\Sub\\b.txt"),
          std::string("C:\\Other\\a.txt"), std::string("C:\\T\\"), std::string("C:\\T\\.."),
          std::string("C:\\T\\."), native + "/Sub/b.txt", native + "/x\\y",
          std::string("C:\\T\\a") + '\0' + "b"}) {
        SCOPED_TRACE(newPath);
        host_.problems.clear();
        EXPECT_EQ(RenameObject("C:\\T\\a.txt", newPath, host_), RenameOutcome::Failed);
        ASSERT_EQ(host_.problems.size(), 1u);
        EXPECT_EQ(host_.problems[0].kind, EditProblemKind::NameRejected);
        EXPECT_EQ(host_.problems[0].target, newPath);
    }
    EXPECT_EQ(ReadText("C:\\T\\a.txt"), "a");
    // The folders aimed at must be as empty as before, so the file was not copied there either.
    EXPECT_TRUE(fs::is_empty(Native("C:\\T\\Sub")));
    EXPECT_TRUE(fs::is_empty(Native("C:\\Other")));
    EXPECT_TRUE(host_.questions.empty());
}

TEST_F(Rename, FailedFileRenamesAreReportedWithTheirErrno) {
    fs::create_directories(Native("C:\\T\\A"));
    fs::create_directories(Native("C:\\T\\B"));
    WriteText("C:\\T\\A\\a.txt", "a");
    WriteText("C:\\T\\B\\b.txt", "b");

    // A directory cannot replace one that is not empty, even when the user agrees.
    host_.answers = {true};
    EXPECT_EQ(RenameObject("C:\\T\\A", "C:\\T\\B", host_), RenameOutcome::Failed);
    ASSERT_EQ(host_.problems.size(), 1u);
    EXPECT_EQ(host_.problems[0].kind, EditProblemKind::RenameFailed);
    // POSIX lets rename report a directory that is not empty with either of the two codes.
    EXPECT_TRUE(host_.problems[0].code == ENOTEMPTY || host_.problems[0].code == EEXIST)
        << host_.problems[0].code;
    EXPECT_EQ(ReadText("C:\\T\\A\\a.txt"), "a");
    EXPECT_EQ(ReadText("C:\\T\\B\\b.txt"), "b");

    host_.problems.clear();
    // Nothing exists under the new name, so the missing source is what fails. The errno has to
    // arrive twice, as the plain code and inside the reason.
    EXPECT_EQ(RenameObject("C:\\T\\gone.txt", "C:\\T\\here.txt", host_), RenameOutcome::Failed);
    ASSERT_EQ(host_.problems.size(), 1u);
    EXPECT_EQ(host_.problems[0].kind, EditProblemKind::RenameFailed);
    EXPECT_EQ(host_.problems[0].code, ENOENT);
    EXPECT_EQ(host_.problems[0].path, "C:\\T\\gone.txt");
    EXPECT_EQ(host_.problems[0].reason, platform::FailureReason::System(ENOENT));

    host_.problems.clear();
    // The fixture makes folders on drive C alone. For Q the kind of the problem is checked, but
    // not its code.
    EXPECT_EQ(RenameObject("Q:\\a.txt", "Q:\\b.txt", host_), RenameOutcome::Failed);
    ASSERT_EQ(host_.problems.size(), 1u);
    EXPECT_EQ(host_.problems[0].kind, EditProblemKind::RenameFailed);
}

TEST_F(Rename, FailuresCarryTheirReason) {
    // Renaming changes the folder, not the file, so taking away the folder's write permission is
    // what makes it fail. The mode is set back afterwards, since a folder that cannot be written
    // cannot be emptied either.
    fs::create_directories(Native("C:\\T\\Shut"));
    WriteText("C:\\T\\Shut\\a.txt", "a");
    ::chmod(Native("C:\\T\\Shut").c_str(), 0555);
    {
        // Permission bits do not hold back root, so the rename has to run as an ordinary user for
        // the test to see EACCES. This lasts until the end of the block.
        test::OrdinaryUser user(drives_);
        EXPECT_EQ(RenameObject("C:\\T\\Shut\\a.txt", "C:\\T\\Shut\\b.txt", host_),
                  RenameOutcome::Failed);
    }
    ::chmod(Native("C:\\T\\Shut").c_str(), 0755);
    // A container whose count promises more entries than it holds.
    test::WriteBytes(Native("C:\\T\\Bad.mmp"), {5, 0, 0, 0, 'x'});
    EXPECT_EQ(RenameObject("C:\\T\\Bad.mmp::wall", "C:\\T\\Bad.mmp::roof", host_),
              RenameOutcome::Failed);
    // The host was not cleared between the two calls, so the problems stand in the order of the
    // calls: the file first, then the image.
    ASSERT_EQ(host_.problems.size(), 2u);
    EXPECT_EQ(host_.problems[0].reason, platform::FailureReason::System(EACCES));
    EXPECT_EQ(ReadText("C:\\T\\Shut\\a.txt"), "a");
    EXPECT_EQ(host_.problems[1].reason, platform::FailureReason::Malformed());
}

}  // namespace
}  // namespace texorel::translate
