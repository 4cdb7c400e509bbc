// Renaming a row in place: the editor's opening after a slow second click, its place and look,
// Enter and Esc in it, and the renames of files, directories and MMP images it makes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "panels/paint_box.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;

// Writes a file at a program path such as "C:\\a.txt", which Native turns into a path below the
// test's folder. The parent folders are made first because an output stream does not create them.
// A file already there is cut to nothing and written anew, so the tests that loop can call this
// again to restore their starting state.
void File(const std::string& program, const std::string& content = "x") {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << content;
}

// Reads the bytes unchanged, white space included. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string Content(const std::string& program) {
    std::ifstream in(TempDrives::Native(program), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& program) {
    return fs::exists(TempDrives::Native(program));
}

// Builds an MMP file with one image per name, in the order given. Only the names are set; the
// other fields of each entry keep their defaults.
void Mmp(const std::string& program, const std::vector<std::string>& names) {
    std::vector<EntrySpec> entries(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        entries[i].name = names[i];
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    WriteBytes(native, MmpBytes(entries));
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    // Qt's buttons are those still held after the event: none once the left button is released,
    // but the left one for a press, a double click and also a move, which thus counts as a drag.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // Delivered straight to the widget, so its handlers have run on return. Qt does not turn two
    // quick presses sent this way into a double click; a test has to send that event itself.
    QCoreApplication::sendEvent(widget, &event);
}

void Key(QWidget* widget, int key) {
    test::Chord(*widget, key);
}

class InlineRename : public ::testing::Test {
  protected:
    // Builds a new host each time. An earlier one is destroyed by emplace, so panel and editor
    // pointers from a previous call must not be used afterwards. The window is activated because a
    // widget gets the keyboard focus only in the active window.
    FilesPanel& Show(const std::string& left, const std::string& right = "D:\\") {
        host_.emplace();
        host_->window().activateWindow();
        host_->ShowPaths(left, right);
        FilesPanel& panel = host_->left();
        // Caption and text are joined with "|" so that one comparison checks both. The answer is
        // read when the question comes, so a test may set answer_ after Show.
        panel.SetRenameQuestion([this](const QString& caption, const QString& text) {
            questions_.push_back((caption + "|" + text).toStdString());
            return answer_;
        });
        panel.SetRenameErrorReport([this](const QString& caption, const QString& text) {
            errors_.push_back((caption + "|" + text).toStdString());
        });
        return panel;
    }
    QWidget* box() { return host_->controls(0).paintBox; }
    // The middle of a row, counted from the first row in view. With a row height of 20 and topRow
    // 3, row 5 gives y = (5 - 3) * 20 + 10 = 50. The row must be scrolled into view for the point
    // to hit it.
    QPoint RowPoint(int row) {
        const FilesPanel& panel = host_->left();
        return {40, (row - panel.topRow()) * panel.rowHeight() + panel.rowHeight() / 2};
    }
    void Click(int row) {
        SendMouse(box(), QEvent::MouseButtonPress, RowPoint(row));
        SendMouse(box(), QEvent::MouseButtonRelease, RowPoint(row));
    }
    // Compares with the row's name, which for a file lacks the extension: "b" finds b.txt. Gives
    // the first match, or -1 if there is none, which the tests use to show that a row is gone.
    static int RowOf(const FilesPanel& panel, const std::string& name) {
        for (std::size_t i = 0; i < panel.rows().size(); ++i)
            if (panel.rows()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // Opens the editor on the row of that name, as Shift-F6 does.
    QLineEdit* OpenOn(FilesPanel& panel, const std::string& name) {
        const int row = RowOf(panel, name);
        EXPECT_GE(row, 0) << name;
        panel.MoveCursorTo(row);
        panel.BeginInlineRename();
        // Null when no editor opened; the callers check for that before they use it.
        return panel.renameEditor();
    }
    // Types the text into the open editor and presses Enter in it.
    void Commit(FilesPanel& panel, const QString& text) {
        QLineEdit* editor = panel.renameEditor();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        Key(editor, Qt::Key_Return);
        // Lets events queued by the Enter run before the caller looks at the panel and the files.
        ProcessEvents();
    }

    // Declared before the host so that it is destroyed after it: the panels are gone before their
    // drives are.
    TempDrives drives_;
    std::optional<PanelHost> host_;
    std::vector<std::string> questions_;
    std::vector<std::string> errors_;
    // False answers No, so a test must set it to let a file or image be replaced.
    bool answer_ = false;
};

TEST_F(InlineRename, ASlowSecondClickOnTheCursorRowOpensTheEditorThirteenTicksAfterTheRelease) {
    File("C:\\a.txt");
    File("C:\\b.txt");
    FilesPanel& panel = Show("C:\\");
    const int row = RowOf(panel, "b");
    // On row 0 the row's share of the editor's y below would be zero, and the check of its place
    // would show little.
    ASSERT_GT(row, 0);

    // The first click only moves the cursor onto the row.
    Click(row);
    EXPECT_EQ(panel.cursorRow(), row);
    EXPECT_FALSE(panel.renameTimerActive());

    Click(row);
    ASSERT_TRUE(panel.renameTimerActive());
    // The ticks are called by hand instead of waiting for the timer. The loop makes twelve, after
    // which there must be no editor yet; the thirteenth opens it.
    for (int tick = 1; tick < 13; ++tick)
        panel.RenameTimerTick();
    EXPECT_EQ(panel.renameEditor(), nullptr);
    panel.RenameTimerTick();
    QLineEdit* editor = panel.renameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(panel.renameTimerActive());

    EXPECT_EQ(editor->text().toStdString(), "b.txt");
    // The whole name is selected, extension included, so typing replaces it.
    EXPECT_EQ(editor->selectedText(), editor->text());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(panel.cursorShown());
    // Over the Name and Type cells of the cursor row, in the rows' bold font.
    EXPECT_EQ(editor->parentWidget(), host_->controls(0).rowsArea);
    // With a row height of 20, row 1 puts the editor at y = 1 * 20 + 2 = 22. The formula holds
    // only while the list is not scrolled.
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(18, row * panel.rowHeight() + 2));
    EXPECT_EQ(editor->height(), panel.rowHeight());
    const QWidget* sizeHeader = host_->controls(0).headers[2];
    // The editor's right edge meets the left edge of the header at index 2. The two have different
    // parents, so both are mapped to the panel half that contains them.
    EXPECT_EQ(editor->mapTo(host_->controls(0).half, QPoint(editor->width(), 0)).x(),
              sizeHeader->mapTo(host_->controls(0).half, QPoint(0, 0)).x());
    EXPECT_TRUE(editor->font().bold());
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(InlineRename, NoEditorOpensAfterAFastDoubleClickAMoveToAnotherRowOrOnTheWayUp) {
    Mmp("C:\\m.MMP", {"wall", "roof", "sky"});
    FilesPanel& panel = Show("C:\\m.MMP::");
    const int row = RowOf(panel, "roof");
    ASSERT_GT(row, 0);
    Click(row);

    // Press, release, double click, release: a double click, not a second slow click.
    SendMouse(box(), QEvent::MouseButtonPress, RowPoint(row));
    // This release ends a second click on the cursor row, which alone would start the timer as in
    // the test above. The double click that follows has to undo that.
    SendMouse(box(), QEvent::MouseButtonRelease, RowPoint(row));
    SendMouse(box(), QEvent::MouseButtonDblClick, RowPoint(row));
    SendMouse(box(), QEvent::MouseButtonRelease, RowPoint(row));
    // Twenty ticks are more than the thirteen needed, so a count still running would have opened
    // the editor.
    for (int tick = 0; tick < 20; ++tick)
        panel.RenameTimerTick();
    EXPECT_EQ(panel.renameEditor(), nullptr);

    // A slow second click, then the mouse goes on to another row before the time is up.
    Click(row);
    ASSERT_TRUE(panel.renameTimerActive());
    // Only the move comes between the active timer and the ticks, so it must be what ends the
    // wait.
    SendMouse(box(), QEvent::MouseMove, RowPoint(row + 1));
    for (int tick = 0; tick < 20; ++tick)
        panel.RenameTimerTick();
    EXPECT_FALSE(panel.renameTimerActive());
    EXPECT_EQ(panel.renameEditor(), nullptr);

    // ".." is the way up: neither clicks nor Shift-F6 open the editor on it.
    ASSERT_EQ(panel.rows()[0].name, "..");
    // The first click puts the cursor on the row; the second would start the timer on a row that
    // can be renamed.
    Click(0);
    Click(0);
    EXPECT_FALSE(panel.renameTimerActive());
    panel.MoveCursorTo(0);
    panel.BeginInlineRename();
    EXPECT_EQ(panel.renameEditor(), nullptr);
}

TEST_F(InlineRename, TheEditorMovesWithItsRowByTheRowsActuallyScrolled) {
    std::vector<std::string> names;
    // Enough images to scroll by three rows. The zero-padded numbers make the order by name the
    // same as the order in the file.
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%03d", i);
        names.push_back(name);
    }
    Mmp("C:\\many.MMP", names);
    FilesPanel& panel = Show("C:\\many.MMP::");
    QLineEdit* editor = OpenOn(panel, "t004");
    ASSERT_NE(editor, nullptr);
    const int rh = panel.rowHeight();
    const int row = panel.cursorRow();
    EXPECT_EQ(editor->y(), row * rh + 2);

    panel.ScrollBy(3);
    // With a row height of 20 and the editor on row 5, y goes from 102 to 42 here and back to 102
    // below.
    EXPECT_EQ(editor->y(), (row - 3) * rh + 2);
    // Only three rows can go back up: the editor goes back by three rows, not by a hundred.
    panel.ScrollBy(-100);
    ASSERT_EQ(panel.topRow(), 0);
    EXPECT_EQ(editor->y(), row * rh + 2);
    // Still the same widget: scrolling moves the editor and does not close and reopen it.
    EXPECT_EQ(panel.renameEditor(), editor);
}

TEST_F(InlineRename, ALeadingDotWithoutASecondDotKeepsTheEditorOpenAndRenamesNothing) {
    File("C:\\a.txt");
    FilesPanel& panel = Show("C:\\");
    ASSERT_NE(OpenOn(panel, "a"), nullptr);
    Commit(panel, ".abc");
    EXPECT_NE(panel.renameEditor(), nullptr);
    EXPECT_TRUE(Exists("C:\\a.txt"));
    EXPECT_FALSE(Exists("C:\\.abc"));

    // Typed into the editor that the refused name left open. This name has a second dot and is
    // accepted.
    Commit(panel, ".a.b");
    EXPECT_EQ(panel.renameEditor(), nullptr);
    EXPECT_FALSE(Exists("C:\\a.txt"));
    EXPECT_TRUE(Exists("C:\\.a.b"));
    // Neither name led to a question or an error message, so the first refusal was silent.
    EXPECT_TRUE(questions_.empty());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(InlineRename, RenamingOntoAnExistingNameAsksAndReplacesOnlyOnYes) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        File("C:\\a.txt", "first");
        File("C:\\b.txt", "second");
        FilesPanel& panel = Show("C:\\");
        answer_ = yes;
        // The recorded questions outlive the host, so those of the previous round must go before
        // they are counted.
        questions_.clear();
        ASSERT_NE(OpenOn(panel, "a"), nullptr);
        Commit(panel, "b.txt");

        ASSERT_EQ(questions_.size(), 1u);
        EXPECT_EQ(questions_[0], "Texorel v.2.1|The file C:\\b.txt does exist\nOverwrite file ?");
        EXPECT_EQ(panel.renameEditor(), nullptr);
        EXPECT_TRUE(panel.cursorShown());
        EXPECT_EQ(Exists("C:\\a.txt"), !yes);
        // The content tells the two files apart: "first" under b.txt means that a.txt took its
        // place, "second" that b.txt was left alone.
        EXPECT_EQ(Content("C:\\b.txt"), yes ? "first" : "second");
        EXPECT_EQ(RowOf(panel, "a") >= 0, !yes);
        // The panels go before the file they show is removed, and the next round starts with new
        // ones.
        host_.reset();
        fs::remove(TempDrives::Native("C:\\b.txt"));
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(InlineRename, EnterRenamesAFileADirectoryAndAnMmpImageAndBothPanelsShowIt) {
    struct Case {
        const char* place;
        const char* row;
        const char* shown;  // the editor's text
        const char* typed;
        const char* renamed;  // the new row name
        QColor colour;        // the editor's text: red for a directory, blue otherwise
    };
    const Case cases[] = {
        {"C:\\Pics\\", "photo", "photo.txt", "holiday.txt", "holiday", Qt::blue},
        {"C:\\Pics\\", "Sub", "Sub", "Old", "Old", Qt::red},
        {"C:\\Pics\\Maps.MMP::", "wall", "wall", "brick", "brick", Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        File("C:\\Pics\\photo.txt");
        File("C:\\Pics\\Sub\\inner.txt");
        Mmp("C:\\Pics\\Maps.MMP", {"wall", "roof"});
        // Both panels show the same place, so the right one can be checked for the new name
        // although the rename is made in the left.
        FilesPanel& panel = Show(c.place, c.place);
        // In a Windows colour value the lowest byte is red, so 0x0000FF is red and 0xFF0000 blue.
        // They are set before the editor opens, since its text colour is checked right after.
        host_->context().settings.ColorFontPanelObjCat = 0x0000FF;  // Windows colour values
        host_->context().settings.ColorFontPanelObjFil = 0xFF0000;
        QLineEdit* editor = OpenOn(panel, c.row);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text().toStdString(), c.shown);
        EXPECT_EQ(editor->palette().color(QPalette::Text), c.colour);
        Commit(panel, c.typed);

        EXPECT_EQ(panel.renameEditor(), nullptr);
        EXPECT_EQ(RowOf(panel, c.row), -1);
        EXPECT_GE(RowOf(panel, c.renamed), 0);
        EXPECT_GE(RowOf(host_->right(), c.renamed), 0);
        // The new name sorts elsewhere (but for the only directory): the cursor went with it.
        EXPECT_EQ(panel.cursorRow(), RowOf(panel, c.renamed));
        EXPECT_TRUE(panel.cursorShown());
        EXPECT_EQ(host_->context().activePanel, 0);
        host_.reset();
        // Removes the renamed entries too, so that each case starts with only the names set up
        // above.
        fs::remove_all(TempDrives::Native("C:\\Pics"));
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(InlineRename, AnImageKeepsItsNameWhenAnotherHasTheNewOneAndTheAnswerIsNo) {
    Mmp("C:\\Maps.MMP", {"wall", "roof"});
    FilesPanel& panel = Show("C:\\Maps.MMP::");
    answer_ = false;
    ASSERT_NE(OpenOn(panel, "wall"), nullptr);
    Commit(panel, "roof");
    ASSERT_EQ(questions_.size(), 1u);
    // The same question as for a file, but it speaks of an image and names it by the MMP path,
    // "::" and the image name.
    EXPECT_EQ(questions_[0],
              "Texorel v.2.1|The image C:\\Maps.MMP::roof does exist\nOverwrite image ?");
    EXPECT_GE(RowOf(panel, "wall"), 0);
    EXPECT_GE(RowOf(panel, "roof"), 0);
    // After a No the cursor stays on the image that was to be renamed, not on the one that has the
    // name.
    EXPECT_EQ(panel.cursorRow(), RowOf(panel, "wall"));
}

TEST_F(InlineRename, ANameThatWouldMoveTheFileIsRefusedWithAMessage) {
    File("C:\\a.txt");
    // Makes the Sub directory exist, so a plain file system rename could really move the file
    // there. The refusal therefore cannot come from a missing folder.
    File("C:\\Sub\\keep.txt");
    FilesPanel& panel = Show("C:\\");
    ASSERT_NE(OpenOn(panel, "a"), nullptr);
    Commit(panel, "Sub\\a.txt");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Texorel v.2.1|ERROR ! The file C:\\Sub\\a.txt not created");
    EXPECT_TRUE(Exists("C:\\a.txt"));
    EXPECT_FALSE(Exists("C:\\Sub\\a.txt"));
    // Unlike a leading dot without a second one, this refusal closes the editor.
    EXPECT_EQ(panel.renameEditor(), nullptr);
}

TEST_F(InlineRename, EscClosesTheEditorWithoutRenaming) {
    File("C:\\a.txt");
    FilesPanel& panel = Show("C:\\");
    QLineEdit* editor = OpenOn(panel, "a");
    ASSERT_NE(editor, nullptr);
    // The changed text makes the test tell: had Esc committed it, z.txt would exist.
    editor->setText("z.txt");
    Key(editor, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_EQ(panel.renameEditor(), nullptr);
    EXPECT_TRUE(panel.cursorShown());
    EXPECT_TRUE(Exists("C:\\a.txt"));
    EXPECT_FALSE(Exists("C:\\z.txt"));
    EXPECT_TRUE(questions_.empty());
}

TEST_F(InlineRename, AClickIntoTheOtherPanelClosesTheEditorAndLeavesThatPanelCurrent) {
    File("C:\\a.txt");
    File("D:\\d.txt");
    FilesPanel& panel = Show("C:\\");
    QLineEdit* editor = OpenOn(panel, "a");
    ASSERT_NE(editor, nullptr);
    // The editor must hold the focus first, so that the click really takes the user away from an
    // edit in progress.
    ASSERT_TRUE(editor->hasFocus());
    editor->setText("z.txt");

    QWidget* otherBox = host_->controls(1).paintBox;
    // A point near the top of the other panel's rows; D: holds just one file.
    SendMouse(otherBox, QEvent::MouseButtonPress, QPoint(40, 5));
    SendMouse(otherBox, QEvent::MouseButtonRelease, QPoint(40, 5));
    ProcessEvents();
    EXPECT_EQ(panel.renameEditor(), nullptr);
    EXPECT_TRUE(Exists("C:\\a.txt"));
    EXPECT_FALSE(Exists("C:\\z.txt"));
    EXPECT_EQ(host_->context().activePanel, 1);
    EXPECT_TRUE(host_->right().cursorShown());
    // After Enter or Esc the panel's cursor shows again. Here it must not, because the other panel
    // is now the current one and has the cursor.
    EXPECT_FALSE(panel.cursorShown());
}

}  // namespace
}  // namespace texorel::test
