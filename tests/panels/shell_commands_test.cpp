// The shell commands of a panel: copy, move, delete and recycle with their questions and failure
// report, the new directory, the new empty MMP file, and opening the cursor row.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;
using panels::PanelContext;

// Native turns a path in the program's form into the real one. Missing parent directories are
// made, an existing file is replaced, and the temporary stream is closed before the function
// returns.
void File(const std::string& program, const std::string& content = "x") {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << content;
}

// A file that is missing or cannot be opened reads as an empty string, so a match with a non-empty
// text also proves that the file is there.
std::string Content(const std::string& program) {
    std::ifstream in(TempDrives::Native(program), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& program) {
    return fs::exists(fs::symlink_status(TempDrives::Native(program)));
}

// The progress window of the file operations, while it exists.
QProgressDialog* FileProgress() {
    // The list holds hidden windows too, which is why FileProgressShows asks for visibility
    // separately.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("ShellProgress"))
            return qobject_cast<QProgressDialog*>(top);
    return nullptr;
}

bool FileProgressShows() {
    const QProgressDialog* progress = FileProgress();
    return progress && progress->isVisible();
}

QMessageBox* ShownMessageBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
}

// Lets a test run a command and then look at what was asked, opened or started. A test makes its
// files first and then calls Show, which reads them into the panels and sets the recording
// callbacks. Text needs that call too, since host_ is empty until then.
class ShellCommands : public ::testing::Test {
  protected:
    // Both panels on their paths, the left one active, every box and desktop call recorded.
    FilesPanel& Show(const std::string& left, const std::string& right = "D:\\") {
        host_.emplace();
        host_->ShowPaths(left, right);
        PanelContext& context = host_->context();
        // Answers are used up from the front in the order the boxes come. With none left the box
        // gets OK, so a test that just confirms can leave answers_ empty.
        context.messageBox = [this](const PanelContext::MessageRequest& request) {
            boxes_.push_back(request);
            if (answers_.empty()) return static_cast<int>(QMessageBox::Ok);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
        context.openWithDesktop = [this](const std::string& native) {
            opened_.push_back(native);
            return desktopWorks_;
        };
        context.startProgram = [this](const std::string& program, const std::vector<std::string>&,
                                      const std::string& directory) {
            started_.push_back(program + "|" + directory);
            return true;
        };
        context.askDirectoryName = [this] { return enteredName_; };
        context.askMmpName = [this] { return enteredName_; };
        return host_->left();
    }
    const std::string& Text(int id) { return host_->context().texts.Text(id); }
    // Row names come without the extension, so a.txt is looked up as "a". The result is the index
    // that MoveCursorTo takes, or -1 for no such row, which the tests use to show that a row has
    // gone.
    static int RowOf(const FilesPanel& panel, const std::string& name) {
        for (std::size_t i = 0; i < panel.rows().size(); ++i)
            if (panel.rows()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    void OpenNamed(FilesPanel& panel, const std::string& name) {
        const int row = RowOf(panel, name);
        // A failed ASSERT returns from this helper alone: the cursor is never sent to row -1, but
        // the calling test goes on.
        ASSERT_GE(row, 0) << name;
        panel.MoveCursorTo(row);
        panel.OpenObject();
    }

    // Members are made in order and destroyed in reverse, so standing before host_ keeps the
    // drives in place for as long as the panels exist.
    TempDrives drives_;
    std::optional<PanelHost> host_;
    std::vector<PanelContext::MessageRequest> boxes_;
    std::deque<int> answers_;
    std::vector<std::string> opened_;
    std::vector<std::string> started_;
    bool desktopWorks_ = true;
    std::string enteredName_;
};

TEST_F(ShellCommands, CopyAsksWithOkDefaultCopiesTreesAndRefreshesTheTargetPanel) {
    File("C:\\src\\a.txt", "A");
    File("C:\\src\\sub\\b.txt", "B");
    FilesPanel& panel = Show("C:\\src\\");
    panel.ShellFileOperation(FilesPanel::OP_COPY, {"C:\\src\\a.txt", "C:\\src\\sub"}, "D:\\");

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption.toStdString(), Text(30));
    EXPECT_EQ(boxes_[0].text.toStdString(), Text(178) + "D:\\");
    EXPECT_EQ(boxes_[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(boxes_[0].defaultButton, QMessageBox::Ok);
    EXPECT_EQ(Content("D:\\a.txt"), "A");
    EXPECT_EQ(Content("D:\\sub\\b.txt"), "B");
    EXPECT_TRUE(Exists("C:\\src\\a.txt"));
    EXPECT_GE(RowOf(host_->right(), "a"), 0);
    EXPECT_GE(RowOf(host_->right(), "sub"), 0);
}

TEST_F(ShellCommands, MoveCancelledDoesNothingAndConfirmedMovesWithTheReplaceQuestion) {
    File("C:\\src\\a.txt", "new");
    File("C:\\src\\b.txt", "new");
    File("D:\\a.txt", "old");
    File("D:\\b.txt", "old");
    FilesPanel& panel = Show("C:\\src\\");
    const std::vector<std::string> sources = {"C:\\src\\a.txt", "C:\\src\\b.txt"};

    answers_ = {QMessageBox::Cancel};
    panel.ShellFileOperation(FilesPanel::OP_MOVE, sources, "D:\\");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), Text(179) + "D:\\");
    EXPECT_EQ(boxes_[0].defaultButton, QMessageBox::Cancel);
    EXPECT_EQ(Content("D:\\a.txt"), "old");
    EXPECT_TRUE(Exists("C:\\src\\a.txt"));

    // OK, then No for a.txt (kept on both sides) and Yes for b.txt (replaced, source gone).
    boxes_.clear();
    answers_ = {QMessageBox::Ok, QMessageBox::No, QMessageBox::Yes};
    panel.ShellFileOperation(FilesPanel::OP_MOVE, sources, "D:\\");
    ASSERT_EQ(boxes_.size(), 3u);
    EXPECT_EQ(boxes_[1].text.toStdString(),
              Text(14) + "D:\\a.txt" + Text(43) + "\n" + Text(51) + " ?");
    EXPECT_EQ(boxes_[1].defaultButton, QMessageBox::No);
    EXPECT_EQ(Content("D:\\a.txt"), "old");
    EXPECT_TRUE(Exists("C:\\src\\a.txt"));
    EXPECT_EQ(Content("D:\\b.txt"), "new");
    EXPECT_FALSE(Exists("C:\\src\\b.txt"));
    EXPECT_LT(RowOf(panel, "b"), 0);
}

TEST_F(ShellCommands, AFailedFileIsReportedByNameAndTheRestIsDone) {
    File("C:\\src\\a.txt");
    File("C:\\src\\b.txt", "B");
    fs::create_directories(TempDrives::Native("D:\\a.txt"));  // a directory in the file's way
    FilesPanel& panel = Show("C:\\src\\");
    panel.ShellFileOperation(FilesPanel::OP_COPY, {"C:\\src\\a.txt", "C:\\src\\b.txt"}, "D:\\");

    // The question and the report. The directory D:\a.txt is treated as a failure and not as a
    // file to replace, so no replace question comes between them.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].caption.toStdString(), Text(41));
    EXPECT_EQ(boxes_[1].icon, QMessageBox::Warning);
    EXPECT_NE(boxes_[1].text.indexOf("D:\\a.txt"), -1) << boxes_[1].text.toStdString();
    EXPECT_EQ(boxes_[1].text.indexOf("b.txt"), -1);
    EXPECT_EQ(Content("D:\\b.txt"), "B");
}

TEST_F(ShellCommands, ADirectoryIsNeverCopiedIntoItselfButASiblingWithALongerNameIsNoObstacle) {
    File("C:\\Pic\\p.txt", "P");
    File("C:\\Pics\\keep.txt");
    // The target exists beforehand, so the refusal below comes from its place inside the source
    // and not from a missing directory.
    fs::create_directories(TempDrives::Native("C:\\Pic\\sub"));
    FilesPanel& panel = Show("C:\\");

    panel.ShellFileOperation(FilesPanel::OP_COPY, {"C:\\Pic"}, "C:\\Pic\\sub\\");
    EXPECT_EQ(boxes_.size(), 1u);  // the question only: no failure report
    EXPECT_FALSE(Exists("C:\\Pic\\sub\\Pic"));

    // "C:\Pic" is only the start of the text "C:\Pics\": it is copied there.
    panel.ShellFileOperation(FilesPanel::OP_COPY, {"C:\\Pic"}, "C:\\Pics\\");
    EXPECT_EQ(Content("C:\\Pics\\Pic\\p.txt"), "P");
}

TEST_F(ShellCommands, DeleteForGoodAndToTheTrashAskTheirOwnQuestionOnce) {
    File("C:\\gone\\a.txt");
    File("C:\\junk.txt", "junk");
    // The desktop trash lies under XDG_DATA_HOME, or under HOME when that is not set. Both point
    // into the test's drives before anything is deleted, so junk.txt ends up in data/Trash/files
    // there and not in the user's own trash.
    const ScopedEnv home("HOME", drives_.path());
    const ScopedEnv data("XDG_DATA_HOME", drives_.path() + "/data");
    FilesPanel& panel = Show("C:\\");

    panel.context().useRecycleBin = false;
    panel.ShellFileOperation(FilesPanel::OP_DELETE, {"C:\\gone"}, "D:\\");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), Text(180));
    EXPECT_EQ(boxes_[0].defaultButton, QMessageBox::Cancel);
    EXPECT_FALSE(Exists("C:\\gone"));
    EXPECT_LT(RowOf(panel, "gone"), 0);

    boxes_.clear();
    panel.context().useRecycleBin = true;
    panel.ShellFileOperation(FilesPanel::OP_DELETE, {"C:\\junk.txt"}, "");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(), Text(177));
    EXPECT_EQ(boxes_[0].defaultButton, QMessageBox::Cancel);
    EXPECT_FALSE(Exists("C:\\junk.txt"));
    std::ifstream trashed(drives_.path() + "/data/Trash/files/junk.txt");
    EXPECT_TRUE(trashed.good());
}

// Real message boxes while the progress window is up: each question and the failure report is
// the active modal window with the focus, also after the progress would have come up, the
// progress is out of the way meanwhile, and Enter answers the box with its default button.
TEST_F(ShellCommands, QuestionsAndReportsComeInFrontOfTheProgressAndEnterAnswersThem) {
    // Three sources with three outcomes: a.txt copies without a question, b.txt meets a file of
    // its name and brings the replace question, and the directory c meets a file and is reported
    // as failed.
    File("C:\\src\\a.txt", "new");
    File("C:\\src\\b.txt", "new");
    File("C:\\src\\c\\x.txt");
    File("D:\\b.txt", "old");
    File("D:\\c", "a file in the directory's way");
    FilesPanel& panel = Show("C:\\src\\");
    PanelContext& context = host_->context();
    // Without the callback the panel shows real message boxes, which wait for an answer inside
    // ShellFileOperation. The zero delay brings the progress window up at once.
    context.messageBox = nullptr;
    context.fileProgressDelay = 0;

    struct Seen {
        QString text;
        bool progressShowedBefore = false;
        bool inFront = false;
    };
    std::vector<Seen> seen;
    bool progressShowed = false;
    QMessageBox* current = nullptr;
    QElapsedTimer since;
    QTimer watch;
    // ShellFileOperation does not return until the boxes are answered, so the answers come from a
    // timer that fires in the meantime. One pass notes a new box and starts its clock; a later one
    // judges and answers it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        progressShowed = progressShowed || FileProgressShows();
        QMessageBox* box = ShownMessageBox();
        if (!box) return;
        // A new box may get the address of one already destroyed, so the text is compared too.
        if (box != current || seen.empty() || seen.back().text != box->text()) {
            current = box;
            seen.push_back({box->text(), progressShowed, false});
            since.start();
            return;
        }
        // Longer than the progress took to come up on its own.
        if (since.elapsed() < 700) return;
        // Judged at the end of the wait, so that a progress window coming up late over the box is
        // caught. The focus has to be on a widget inside the box, or a user's Enter would go
        // elsewhere.
        seen.back().inFront = QApplication::activeModalWidget() == box && !FileProgressShows() &&
                              QApplication::focusWidget() &&
                              QApplication::focusWidget()->window() == box;
        KeyDown(*box, Qt::Key_Return);
        KeyUp(*box, Qt::Key_Return);
        // A box that Enter left open would keep the operation waiting and the test would hang.
        // Closing it here turns that into a plain failure.
        if (box->isVisible()) {
            ADD_FAILURE() << "Enter did not answer " << box->text().toStdString();
            box->done(QMessageBox::Cancel);
        }
        // Forgets the answered box, so the next one counts as new even with the same address and
        // text.
        current = nullptr;
    });
    watch.start(0);
    panel.ShellFileOperation(FilesPanel::OP_COPY,
                             {"C:\\src\\a.txt", "C:\\src\\b.txt", "C:\\src\\c"}, "D:\\");
    watch.stop();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text.toStdString(), Text(178) + "D:\\");
    EXPECT_EQ(seen[1].text.toStdString(),
              Text(14) + "D:\\b.txt" + Text(43) + "\n" + Text(51) + " ?");
    EXPECT_NE(seen[2].text.indexOf("D:\\c"), -1) << seen[2].text.toStdString();
    // Checked for the second box alone, because the first one asks whether to copy at all and
    // comes before the work starts.
    EXPECT_TRUE(seen[1].progressShowedBefore);
    for (const Seen& box : seen)
        EXPECT_TRUE(box.inFront) << box.text.toStdString();
    // Enter gave OK to the copy, No to the replace question.
    EXPECT_EQ(Content("D:\\a.txt"), "new");
    EXPECT_EQ(Content("D:\\b.txt"), "old");
    EXPECT_EQ(FileProgress(), nullptr);
}

// The name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
struct FileCancelCase {
    const char* name;
    bool byEsc;
};

class CancelFileOperation : public ShellCommands,
                            public ::testing::WithParamInterface<FileCancelCase> {};

// Cancel in the progress window (its button or Esc) stops once the file in hand is done; what
// was done stays, the rest is named in the report. No other command starts meanwhile.
TEST_P(CancelFileOperation, StopsAfterTheCurrentFileAndReportsTheRest) {
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt", "d.txt"};
    std::vector<std::string> sources;
    for (const std::string& name : names) {
        File("C:\\src\\" + name, name);
        sources.push_back("C:\\src\\" + name);
    }
    // Should the refused deletion run after all, it trashes into the test's own folder.
    const ScopedEnv home("HOME", drives_.path());
    const ScopedEnv data("XDG_DATA_HOME", drives_.path() + "/data");
    FilesPanel& panel = Show("C:\\src\\");
    // With a delay the four small files might be copied before the progress window came up, and
    // there would be nothing to cancel.
    host_->context().fileProgressDelay = 0;

    bool cancelled = false;
    bool buttonOff = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* progress = FileProgress();
        // Acts once, and not before the progress window is visible and a.txt has appeared in D:\.
        // The cancel thus falls on the first file and leaves three to report.
        if (cancelled || !progress || !progress->isVisible() || !Exists("D:\\a.txt")) return;
        // Another command meanwhile is refused: it asks nothing and deletes nothing.
        panel.DispatchOperation(FilesPanel::OP_DELETE, {"C:\\src\\d.txt"}, "");
        auto* button = progress->findChild<QPushButton*>();
        // A failure here leaves only this slot, with cancelled still false, so the ASSERT_TRUE
        // after the operation ends the test.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), Text(139));
        if (GetParam().byEsc) {
            KeyDown(*progress, Qt::Key_Escape);
            KeyUp(*progress, Qt::Key_Escape);
        } else {
            button->click();
        }
        cancelled = true;
        // Taken straight after the cancel, while the operation is still running: the button is off
        // but the window still stands.
        buttonOff = !button->isEnabled() && progress->isVisible();
    });
    watch.start(0);
    panel.ShellFileOperation(FilesPanel::OP_COPY, sources, "D:\\");
    watch.stop();

    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(buttonOff);  // the window stays until the work has stopped
    EXPECT_EQ(Content("D:\\a.txt"), "a.txt");
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_FALSE(Exists("D:\\" + names[i])) << names[i];
    // The copy question and the report. A deletion that had not been refused would have added its
    // own question.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(Content("C:\\src\\d.txt"), "d.txt");
    EXPECT_EQ(boxes_[1].caption.toStdString(), Text(30));
    // The heading, then one line for each source not copied: C:\src\b.txt, C:\src\c.txt and
    // C:\src\d.txt, with full paths and in the order given.
    std::string expected = Text(220);
    for (std::size_t i = 1; i < sources.size(); ++i)
        expected += "\n" + sources[i];
    EXPECT_EQ(boxes_[1].text.toStdString(), expected);
    EXPECT_EQ(FileProgress(), nullptr);
    EXPECT_GE(RowOf(host_->right(), "a"), 0);
}

INSTANTIATE_TEST_SUITE_P(, CancelFileOperation,
                         ::testing::Values(FileCancelCase{"Button", false},
                                           FileCancelCase{"Esc", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ShellCommands, NewDirectoryPutsTheCursorOnItAndRefusesAnExistingName) {
    File("C:\\taken");
    FilesPanel& panel = Show("C:\\");

    enteredName_ = "";
    panel.NewDirectory();
    EXPECT_TRUE(boxes_.empty());

    enteredName_ = "Made";
    panel.NewDirectory();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(fs::is_directory(TempDrives::Native("C:\\Made")));
    // Has to hold before the next line, where -1 cast to size_t would become a huge index.
    ASSERT_GE(panel.cursorRow(), 0);
    EXPECT_EQ(panel.rows()[static_cast<std::size_t>(panel.cursorRow())].name, "Made");

    // An existing file of that name: the warning with the explanation.
    enteredName_ = "taken";
    panel.NewDirectory();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption.toStdString(), Text(41));
    EXPECT_EQ(boxes_[0].text.toStdString(), Text(79) + "C:\\taken" + Text(80) + "\n" + Text(81));
    EXPECT_FALSE(fs::is_directory(TempDrives::Native("C:\\taken")));
}

TEST_F(ShellCommands, NewEmptyMmpWritesACountOfZeroAndAsksBeforeOverwriting) {
    FilesPanel& panel = Show("C:\\");
    enteredName_ = "Tex.mmp";
    panel.NewEmptyMmp();
    EXPECT_TRUE(boxes_.empty());
    // The file is four zero bytes, the count alone. The string is built by length because one made
    // from a literal would end at its first zero byte.
    EXPECT_EQ(Content("C:\\Tex.mmp"), std::string(4, '\0'));
    ASSERT_GE(panel.cursorRow(), 0);
    EXPECT_EQ(panel.rows()[static_cast<std::size_t>(panel.cursorRow())].name, "Tex");

    // No keeps the file as it is; Yes makes it empty again.
    File("C:\\Tex.mmp", "something");
    answers_ = {QMessageBox::No};
    panel.NewEmptyMmp();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.toStdString(),
              Text(14) + "C:\\Tex.mmp" + Text(43) + "\n" + Text(51) + " ?");
    EXPECT_EQ(boxes_[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(Content("C:\\Tex.mmp"), "something");
    answers_ = {QMessageBox::Yes};
    panel.NewEmptyMmp();
    EXPECT_EQ(Content("C:\\Tex.mmp"), std::string(4, '\0'));
}

TEST_F(ShellCommands, NothingIsCreatedInsideAContainer) {
    WriteBytes(TempDrives::Native("C:\\Maps.mmp"), MmpBytes({EntrySpec{"wall"}}));
    FilesPanel& panel = Show("C:\\");
    OpenNamed(panel, "Maps");
    ASSERT_TRUE(panel.inContainer());

    enteredName_ = "New";
    panel.NewDirectory();
    panel.NewEmptyMmp();
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].caption.toStdString(), Text(41));
    EXPECT_EQ(boxes_[1].text.toStdString(),
              Text(41) + "\n" + Text(14) + panel.path() + "New" + Text(80));
    // The whole directory is listed, since a check for "New" alone would miss a file created with
    // an extension, such as New.mmp.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TempDrives::Native("C:\\")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Maps.mmp"});
}

TEST_F(ShellCommands, OpenObjectEntersDirectoriesAndContainersAndLeavesThemByDotDot) {
    fs::create_directories(TempDrives::Native("C:\\Dir"));
    WriteBytes(TempDrives::Native("C:\\Dir\\Maps.mmp"), MmpBytes({EntrySpec{"wall"}}));
    FilesPanel& panel = Show("C:\\");

    OpenNamed(panel, "Dir");
    EXPECT_EQ(panel.path(), "C:\\Dir\\");
    OpenNamed(panel, "Maps");
    EXPECT_TRUE(panel.inContainer());
    const std::string inside = panel.path();

    // An image row inside the container opens nothing.
    ASSERT_GE(panel.rowCount(), 2);
    panel.MoveCursorTo(1);
    panel.OpenObject();
    EXPECT_EQ(panel.path(), inside);
    EXPECT_TRUE(opened_.empty());

    OpenNamed(panel, "..");
    EXPECT_EQ(panel.path(), "C:\\Dir\\");
    EXPECT_FALSE(panel.inContainer());
    OpenNamed(panel, "..");
    EXPECT_EQ(panel.path(), "C:\\");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ShellCommands, OpenObjectHandsFilesToTheDesktopStartsProgramsAndReportsFailures) {
    File("C:\\note.txt");
    File("C:\\run.sh", "#!/bin/sh\n");
    fs::permissions(TempDrives::Native("C:\\run.sh"), fs::perms::owner_exec, fs::perm_options::add);
    File("C:\\gone.txt");
    FilesPanel& panel = Show("C:\\");

    OpenNamed(panel, "note");
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], TempDrives::Native("C:\\note.txt"));

    OpenNamed(panel, "run");
    ASSERT_EQ(started_.size(), 1u);
    // The record is program, bar, directory, so the part before the bar is the program. Comparing
    // as fs::path lets doubled separators pass as equal.
    EXPECT_EQ(fs::path(started_[0].substr(0, started_[0].find('|'))),
              fs::path(TempDrives::Native("C:\\run.sh")));
    EXPECT_TRUE(boxes_.empty());

    desktopWorks_ = false;
    OpenNamed(panel, "note");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "ERROR");
    EXPECT_EQ(boxes_[0].text,
              "There is no application associated with the given filename extension");

    // The row is still listed but the file went away meanwhile.
    fs::remove(TempDrives::Native("C:\\gone.txt"));
    OpenNamed(panel, "gone");
    // The desktop is still set to fail, yet the text differs from the one above: a missing file is
    // told apart from one without an application.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "The specified file was not found");
}

}  // namespace
}  // namespace texorel::test
