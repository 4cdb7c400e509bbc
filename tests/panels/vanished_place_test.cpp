// A panel whose folder vanished from outside: whatever notices it reads the rows of the place the
// panel moves to, unmarked and from the top; and an operation leaves out, and reports, the objects
// that are no longer where they were listed, touching nothing that took their names.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;
using panels::PanelContext;
using Strings = std::vector<std::string>;

std::string Native(const std::string& program) {
    return TempDrives::Native(program);
}

void PutFile(const std::string& program, const std::string& content) {
    fs::create_directories(fs::path(Native(program)).parent_path());
    std::ofstream(Native(program), std::ios::binary) << content;
}

std::string Content(const std::string& program) {
    std::ifstream in(Native(program), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "name|type" of every row, in order.
Strings Rows(const FilesPanel& panel) {
    Strings out;
    for (const auto& row : panel.rows())
        out.push_back(row.name + "|" + row.type);
    return out;
}

int MarkedCount(const FilesPanel& panel) {
    int count = 0;
    for (const auto& row : panel.rows())
        count += row.flags[0] == 'Y' ? 1 : 0;
    return count;
}

// Pixels of the colour of a marked row inside the first row of the canvas, away from the cursor
// frame drawn around it.
int RedPixelsInside(const QImage& canvas, int rowHeight) {
    int count = 0;
    for (int y = 2; y < rowHeight - 1; ++y)
        for (int x = 2; x < canvas.width() - 2; ++x) {
            const QColor colour = canvas.pixelColor(x, y);
            count += colour.red() > 150 && colour.green() < 100 && colour.blue() < 100 ? 1 : 0;
        }
    return count;
}

class VanishedPlace : public ::testing::Test {
  protected:
    void SetUp() override {
        WidgetApp();
        host_ = std::make_unique<PanelHost>();
        // The questions of the shell operations, answered OK, and the reports of the dispatcher.
        host_->context().messageBox = [this](const PanelContext::MessageRequest& request) {
            questions_.push_back(request.text.toStdString());
            return static_cast<int>(QMessageBox::Ok);
        };
        for (int i = 0; i < 2; ++i)
            host_->panel(i).SetOperationMessageBox(
                [this](const QString& caption, const QString& text, QMessageBox::StandardButtons,
                       QMessageBox::StandardButton) {
                    reports_.push_back(caption.toStdString() + "|" + text.toStdString());
                    return QMessageBox::Ok;
                });
    }

    FilesPanel& Show(const std::string& left, const std::string& right) {
        host_->ShowPaths(left, right);
        host_->left().Focus();
        return host_->left();
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Chord(host_->window(), key, modifiers);
        ProcessEvents();
    }
    const std::string& Text(int id) { return host_->context().texts.Text(id); }
    // The report of objects left out, as the dispatcher words it.
    std::string GoneReport(const Strings& gone) {
        std::string text = Text(30) + "|" + Text(41) + "\n" + Text(210);
        for (const std::string& path : gone)
            text += "\n" + path;
        return text;
    }

    TempDrives drives_;
    std::unique_ptr<PanelHost> host_;
    Strings questions_;
    Strings reports_;
};

// The folder is moved away and a file of the same name as the one shown appears on the drive
// root: the key that notices it moves the panel to the other panel's place and lists it, so
// Shift-Delete acts on that place's cursor row ("..": nothing), never on the namesake.
TEST_F(VanishedPlace, TheNextKeyListsTheOtherPanelsPlaceAndShiftDeleteNeverHitsTheNamesake) {
    PutFile("C:\\Pics\\Sub\\Deep\\d.txt", "deep");
    PutFile("D:\\Out\\o.txt", "out");
    FilesPanel& left = Show("C:\\Pics\\Sub\\Deep\\", "D:\\Out\\");
    ASSERT_EQ(Rows(left), (Strings{"..|<DIR>", "d|txt"}));

    fs::rename(Native("C:\\Pics\\Sub\\Deep"), Native("D:\\Away"));
    PutFile("C:\\d.txt", "namesake");
    Press(Qt::Key_Down);
    EXPECT_EQ(left.path(), "D:\\Out\\");
    EXPECT_EQ(left.listedPlace(), "D:\\Out\\");
    EXPECT_EQ(Rows(left), (Strings{"..|<DIR>", "o|txt"}));
    EXPECT_EQ(left.cursorRow(), 0);
    EXPECT_EQ(host_->controls(0).pathLine->text().toStdString(), "D:\\Out\\");

    Press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(questions_.empty());
    EXPECT_TRUE(reports_.empty());
    // ".." is neither marked nor drawn in the colour of a mark.
    EXPECT_EQ(left.rows()[0].flags, "NNN");
    EXPECT_EQ(RedPixelsInside(host_->Canvas(0), left.rowHeight()), 0);
    EXPECT_EQ(Content("C:\\d.txt"), "namesake");
    EXPECT_EQ(Content("D:\\Away\\d.txt"), "deep");
    EXPECT_EQ(Content("D:\\Out\\o.txt"), "out");
}

// With the other panel's place gone as well the panel goes to its drive root, whichever step
// notices it (a key, or a repaint of the rows), unmarked, from the top, with the cursor on the
// first row: the cursor index of the vanished listing would stand on the namesake there.
TEST_F(VanishedPlace, WithBothPlacesGoneThePanelListsTheDriveRootFromTheTop) {
    struct Trigger {
        const char* name;
        std::function<void(FilesPanel&)> run;
    };
    const Trigger triggers[] = {
        {"Down", [this](FilesPanel&) { Press(Qt::Key_Down); }},
        {"repaint", [](FilesPanel& panel) { panel.RedrawRows(); }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        fs::remove(Native("C:\\d.txt"));
        PutFile("C:\\Pics\\Sub\\Deep\\d.txt", "deep");
        PutFile("C:\\Pics\\Sub\\Deep\\e.txt", "e");
        FilesPanel& left = Show("C:\\Pics\\Sub\\Deep\\", "C:\\Pics\\Sub\\Deep\\");
        left.MoveCursorTo(1);
        left.MarkRow(1);
        fs::remove_all(Native("C:\\Pics\\Sub\\Deep"));
        PutFile("C:\\d.txt", "namesake");

        trigger.run(left);
        EXPECT_EQ(left.path(), "C:\\");
        EXPECT_EQ(Rows(left), (Strings{"Pics|<DIR>", "d|txt"}));
        EXPECT_EQ(MarkedCount(left), 0);
        EXPECT_EQ(left.cursorRow(), 0);
        EXPECT_EQ(left.topRow(), 0);
    }
    EXPECT_EQ(Content("C:\\d.txt"), "namesake");
}

TEST_F(VanishedPlace, AnOperationReportsAndLeavesOutTheObjectsGoneSinceTheyWereListed) {
    PutFile("C:\\W\\a.txt", "A");
    PutFile("C:\\W\\b.txt", "B");
    PutFile("C:\\W\\c.txt", "C");
    FilesPanel& left = Show("C:\\W\\", "D:\\");
    for (int row : {1, 2, 3})
        left.MarkRow(row);
    fs::remove(Native("C:\\W\\b.txt"));
    fs::remove(Native("C:\\W\\c.txt"));

    // Copy: the objects still there are copied after the usual question.
    Press(Qt::Key_F5);
    EXPECT_EQ(reports_, (Strings{GoneReport({"C:\\W\\b.txt", "C:\\W\\c.txt"})}));
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_EQ(Content("D:\\a.txt"), "A");
    EXPECT_FALSE(fs::exists(Native("D:\\b.txt")));
    EXPECT_FALSE(fs::exists(Native("D:\\c.txt")));
    EXPECT_EQ(Rows(left), (Strings{"..|<DIR>", "a|txt"}));

    // Delete with every source gone: the report alone, no question, nothing deleted, and the
    // panel shows what is there.
    reports_.clear();
    questions_.clear();
    left.MoveCursorTo(1);
    fs::remove(Native("C:\\W\\a.txt"));
    PutFile("C:\\a.txt", "root");
    Press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(reports_, (Strings{GoneReport({"C:\\W\\a.txt"})}));
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(Content("C:\\a.txt"), "root");
    EXPECT_EQ(Content("D:\\a.txt"), "A");
    EXPECT_EQ(Rows(left), (Strings{"..|<DIR>"}));
}

}  // namespace
}  // namespace texorel::test
