// Drag and drop of marked rows between the panels: the start of a drag on the rows, the drop
// target under the mouse with its frame, the refused drops, and what a drop runs. The drag's
// events are sent to the paint boxes as the platform would send them during a drag.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include "imaging/decode.h"
#include "mmp/reader.h"
#include "panel_host.h"
#include "panels/dialog_operation_list_images.h"
#include "panels/dialog_otli.h"
#include "panels/paint_box.h"
#include "panels/progress_transcoding.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;
using panels::PanelContext;
using panels::TDialogOTLI;

std::string Native(const std::string& program) {
    return TempDrives::Native(program);
}

// The file is written in binary mode, so the content arrives byte for byte. An existing file is
// replaced.
void File(const std::string& program, const std::string& content = "x") {
    fs::create_directories(fs::path(Native(program)).parent_path());
    std::ofstream(Native(program), std::ios::binary) << content;
}

void Directory(const std::string& program) {
    fs::create_directories(Native(program));
}

void PutMmp(const std::string& program, const std::vector<EntrySpec>& entries) {
    fs::create_directories(fs::path(Native(program)).parent_path());
    WriteBytes(Native(program), MmpBytes(entries));
}

// A missing file reads as an empty string, so a test that expects no file checks its existence
// instead.
std::string Content(const std::string& program) {
    std::ifstream in(Native(program), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The button is the one that changed and the buttons are those held down, so a move passes
// NoButton together with the held ones. The event is handled before this returns.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// One character for each row in row order, so a wrong mark shows its position in the failure
// message.
std::string Marks(const FilesPanel& panel) {
    std::string out;
    for (const auto& row : panel.rows())
        out.push_back(row.flags[0] == 'Y' ? 'Y' : '.');
    return out;
}

// What Marks() gives when no row is marked. The length follows the panel, so the check still works
// after a drop has added or removed rows.
std::string NoMarks(const FilesPanel& panel) {
    return std::string(panel.rows().size(), '.');
}

// The drag data as this process writes it: the process number, a space and the number of the
// panel, such as "4321 0" for the left one.
QByteArray OwnData(int panel) {
    return QByteArray::number(QCoreApplication::applicationPid()) + ' ' + QByteArray::number(panel);
}

// Runs drags without the platform's drag loop: a replaced runner keeps the drag's data, and the
// tests send the enter, move, leave and drop events themselves. The questions are replaced too, so
// each is recorded and answered at once. Show() must come first in each test, since the helpers
// use the host it makes.
class DragDrop : public ::testing::Test {
  protected:
    void SetUp() override {
        WidgetApp();
        InstallImageFileDecoder();
    }
    void TearDown() override {
        // The panels hold plain pointers to the fixture's dialogs. These members are declared
        // after the host and would be destroyed before it, so the panels let go of them here and
        // the host goes first.
        if (host_)
            for (int i = 0; i < 2; ++i)
                host_->panel(i).SetOperationWindows({});
        host_.reset();
    }

    // A fresh pair of panels on the paths, the left one current, with the dialogs and the drag
    // loop replaced.
    void Show(const std::string& left, const std::string& right) {
        // Tests call this in a loop. The old panels must let go of the dialogs before those are
        // replaced below.
        if (host_)
            for (int i = 0; i < 2; ++i)
                host_->panel(i).SetOperationWindows({});
        host_.reset();
        host_.emplace();
        PanelContext& context = host_->context();
        // The dialogs are built from the texts of the new host, so they can be made only after it
        // exists.
        transferQuestion_ = std::make_unique<panels::TDialogOperationListImages>(context.texts);
        translateQuestion_ = std::make_unique<TDialogOTLI>(context.texts);
        progress_ = std::make_unique<panels::TProgressTranscoding>();
        // The answer is read when the question comes up, so a test may set it after Show(). It is
        // not reset between calls of Show().
        context.messageBox = [this](const PanelContext::MessageRequest& request) {
            boxes_.push_back(request.text.toStdString());
            return answer_;
        };
        for (int i = 0; i < 2; ++i) {
            FilesPanel& panel = host_->panel(i);
            panel.SetOperationWindows(
                {transferQuestion_.get(), translateQuestion_.get(), progress_.get()});
            panels::TProgressTranscoding* progress = progress_.get();
            // The plain pointer holds until the next Show() makes another progress window. The
            // panels that use it are gone by then.
            panel.SetProgressShowing([progress] { return progress->isVisible(); });
            // The dialog is shown rather than executed, so no nested event loop waits for a user.
            // Clicking or ending it sets the result within the call, and the result is returned
            // like that of a modal run. A dialog other than the translation question fails the
            // test and is closed with 0, so the code under test still gets an answer.
            panel.SetModalRunner([this](QDialog& dialog) {
                dialog.show();
                if (auto* otli = qobject_cast<TDialogOTLI*>(&dialog)) {
                    translations_.push_back(otli->Label2->text().toStdString());
                    if (packConfirmed_)
                        otli->Button1->click();
                    else
                        otli->done(TDialogOTLI::mrCancel);
                } else {
                    ADD_FAILURE() << "an unexpected dialog";
                    dialog.done(0);
                }
                return dialog.result();
            });
            panel.SetOperationMessageBox(
                [](const QString&, const QString&, QMessageBox::StandardButtons,
                   QMessageBox::StandardButton) { return QMessageBox::Ignore; });
            // Takes the place of running the drag, so the mouse move that starts it returns at
            // once. The data is copied here while the drag object still exists.
            panel.SetDragRunner([this](QObject& object) {
                auto* drag = qobject_cast<QDrag*>(&object);
                ASSERT_NE(drag, nullptr);
                ++dragsStarted_;
                dragData_ = drag->mimeData()->data(FilesPanel::kRowsDragFormat);
            });
        }
        host_->ShowPaths(left, right, 0);
        // The left panel gets the focus before the records are cleared, so whatever the setup
        // caused is not counted as part of the test.
        host_->left().Focus();
        boxes_.clear();
        translations_.clear();
        dragsStarted_ = 0;
    }

    FilesPanel& panel(int index) { return host_->panel(index); }
    panels::PaintBox* box(int index) { return host_->controls(index).paintBox; }
    std::string Text(int id) { return host_->context().texts.Text(id); }

    int Row(int index, const std::string& name) {
        const auto& rows = panel(index).rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    // The middle of a named row, or with "" a point below the last row.
    QPoint At(int index, const std::string& name) {
        // With a row height of 16 and no scrolling, the row at index 2 gives y = 2 * 16 + 8 = 40.
        // The empty name gives a point 3 pixels above the lower edge, which lies below the rows as
        // long as they do not fill the box.
        const int rh = panel(index).rowHeight();
        if (name.empty()) return {40, box(index)->height() - 3};
        return {40, (Row(index, name) - panel(index).topRow()) * rh + rh / 2};
    }

    // A left press on the row and a move 7 pixels down: the drag of the panel begins.
    void StartDrag(int from, const std::string& row) {
        // Starts the drag through real mouse events, so the panel's own threshold is passed. The
        // count must be exactly 1, so a test can start one drag per Show(). A failed check leaves
        // this helper but not the test that called it.
        const QPoint at = At(from, row);
        SendMouse(box(from), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(box(from), QEvent::MouseMove, at + QPoint(0, 7), Qt::NoButton, Qt::LeftButton);
        ASSERT_EQ(dragsStarted_, 1);
    }
    // Enter (followed by a move, as the platform sends it) or a move alone; the move's answer.
    bool Over(int to, QPoint at, bool enter, const QByteArray& data) {
        // The data can be a local object because each event is fully handled before sendEvent
        // returns.
        QMimeData mime;
        mime.setData(FilesPanel::kRowsDragFormat, data);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        if (enter) {
            QDragEnterEvent event(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box(to), &event);
        }
        QDragMoveEvent event(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box(to), &event);
        // The answer is that of the move. What the enter event was given is not returned.
        return event.isAccepted();
    }
    void Leave(int from) {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(box(from), &event);
    }
    void Drop(int to, QPoint at, const QByteArray& data) {
        QMimeData mime;
        mime.setData(FilesPanel::kRowsDragFormat, data);
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(box(to), &event);
        // Lets work that the drop put into the event queue run before the test looks at the files
        // and questions.
        ProcessEvents();
    }
    // The whole drag as the user makes it: it starts on a row of the left panel, enters that
    // panel first, leaves it for the other one when `to` is 1, and ends over `target`.
    void DragFromLeft(const std::string& start, int to, const std::string& target) {
        // The first enter uses the point where the drag began, 7 pixels below the press. A drop on
        // the same panel then needs just a move, while the other panel gets its own enter after
        // the left one was told that the mouse is gone.
        StartDrag(0, start);
        const QPoint pressed = At(0, start) + QPoint(0, 7);
        Over(0, pressed, true, dragData_);
        if (to == 1) {
            Leave(0);
            Over(1, At(1, target), true, dragData_);
        } else {
            Over(0, At(0, target), false, dragData_);
        }
    }

    // Declared first and so destroyed last, after the panels that show these drives.
    TempDrives drives_;
    std::optional<PanelHost> host_;
    std::unique_ptr<panels::TDialogOperationListImages> transferQuestion_;
    std::unique_ptr<TDialogOTLI> translateQuestion_;
    std::unique_ptr<panels::TProgressTranscoding> progress_;
    std::vector<std::string> boxes_;         // texts of the shell questions
    std::vector<std::string> translations_;  // targets shown by the translation question
    // The default declines each question, so a test that checks only what would be run leaves the
    // files alone.
    int answer_ = QMessageBox::Cancel;
    bool packConfirmed_ = false;
    int dragsStarted_ = 0;
    QByteArray dragData_;
};

TEST_F(DragDrop, ADragBeginsSevenPixelsFromALeftPressAndNamesItsPanel) {
    File("C:\\a.txt");
    File("C:\\b.txt");
    Show("C:\\", "D:\\");
    const QPoint at = At(0, "a");
    SendMouse(box(0), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    // The left button is held during this move, but the press was made with the right one. It is
    // the press that decides, and 12 pixels start nothing.
    SendMouse(box(0), QEvent::MouseMove, at + QPoint(0, 12), Qt::NoButton,
              Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(dragsStarted_, 0) << "a right press starts no drag";
    SendMouse(box(0), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);

    SendMouse(box(0), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // Neither direction reaches 7 pixels, though the two together make 12. The distances are
    // therefore not added up, and the next move shows that 7 in a single direction is enough, to
    // the left as well.
    SendMouse(box(0), QEvent::MouseMove, at + QPoint(6, -6), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dragsStarted_, 0);
    SendMouse(box(0), QEvent::MouseMove, at + QPoint(-7, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dragsStarted_, 1);
    EXPECT_EQ(dragData_, OwnData(0));
    // The button is still down and the mouse further away, but the drag of this press has been
    // used up.
    SendMouse(box(0), QEvent::MouseMove, at + QPoint(-20, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dragsStarted_, 1) << "one press gives one drag";
}

TEST_F(DragDrop, AMarkedFileDroppedBelowTheOtherPanelsRowsIsCopiedOrMovedAsSet) {
    struct Case {
        int setting;
        bool sourceKept;
        int question;
    } cases[] = {{2, true, 178}, {1, false, 179}, {3, true, 178}};  // 3: unknown, copies
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The folders are made anew for each setting, because the move takes the source away and
        // every round leaves a copy in the target.
        fs::remove_all(Native("C:\\src"));
        fs::remove_all(Native("D:\\out"));
        File("C:\\src\\a.txt", "A");
        File("C:\\src\\b.txt", "B");
        Directory("D:\\out");
        Show("C:\\src\\", "D:\\out\\");
        // Set after Show(), which makes a new host with its own context.
        host_->context().settings.T_OP_DRAGDROP = c.setting;
        answer_ = QMessageBox::Ok;
        // Row "a" is marked but the drag starts on "b". The marked rows are what is dragged, so
        // b.txt must not turn up in the target.
        panel(0).MarkRow(Row(0, "a"));

        DragFromLeft("b", 1, "");
        EXPECT_EQ(panel(1).dragList(), std::vector<std::string>{"C:\\src\\a.txt"});
        EXPECT_TRUE(panel(1).dropAccepted());
        Drop(1, At(1, ""), dragData_);

        ASSERT_EQ(boxes_.size(), 1u);
        // The question shows which operation was chosen: 178 for settings 2 and 3, where the
        // source stays, and 179 for setting 1, where it goes.
        EXPECT_EQ(boxes_[0], Text(c.question) + "D:\\out\\");
        EXPECT_EQ(Content("D:\\out\\a.txt"), "A");
        EXPECT_EQ(fs::exists(Native("C:\\src\\a.txt")), c.sourceKept);
        EXPECT_FALSE(fs::exists(Native("D:\\out\\b.txt")));
        EXPECT_EQ(Marks(panel(0)), NoMarks(panel(0)));
        EXPECT_EQ(Marks(panel(1)), NoMarks(panel(1)));
        EXPECT_TRUE(panel(1).dragList().empty());
        // The drag's panel stays current.
        EXPECT_TRUE(panel(0).cursorShown());
        EXPECT_FALSE(panel(1).cursorShown());
    }
}

TEST_F(DragDrop, TheDropTargetIsTheRowUnderTheMouseAndADirectoryNeverGoesIntoItself) {
    // "BC" begins with the name of "B". A check for a folder dropped into itself that compared
    // only the beginnings of the paths would refuse C:\A\BC as a target for C:\A\B.
    Directory("C:\\A\\B\\Sub");
    Directory("C:\\A\\BC");
    File("C:\\A\\x.txt");
    PutMmp("C:\\A\\Pack.mmp", {{.name = "img", .kind = 4, .width = 1, .height = 1}});
    Directory("D:\\");
    // Tells how a drop shows what it was about to run: by the shell question in the message box,
    // by the translation dialog for MMP targets and sources, or by no question at all.
    enum Via { kShell, kTranslation, kRefused };
    struct Case {
        const char* name;
        std::string left;
        std::string right;
        std::vector<std::string> marked;  // none: the row the drag starts on is taken
        std::string start;
        int to;
        std::string row;  // "" below the rows
        std::string target;
        std::vector<std::string> sources;
        Via via;
    } cases[] = {
        {"unmarked start row to the other panel",
         "C:\\A\\",
         "D:\\",
         {},
         "x",
         1,
         "",
         "D:\\",
         {"C:\\A\\x.txt"},
         kShell},
        {"directory row of the same panel",
         "C:\\A\\",
         "D:\\",
         {"x"},
         "x",
         0,
         "BC",
         "C:\\A\\BC\\",
         {"C:\\A\\x.txt"},
         kShell},
        {"the parent row",
         "C:\\A\\B\\",
         "D:\\",
         {"Sub"},
         "Sub",
         0,
         "..",
         "C:\\A\\",
         {"C:\\A\\B\\Sub"},
         kShell},
        {"an MMP row in lower case",
         "C:\\A\\",
         "D:\\",
         {"x"},
         "x",
         0,
         "Pack",
         "C:\\A\\Pack.mmp::",
         {"C:\\A\\x.txt"},
         kTranslation},
        {"a file row is the panel's place",
         "C:\\A\\",
         "C:\\A\\BC\\",
         {"x"},
         "x",
         0,
         "x",
         "C:\\A\\",
         {"C:\\A\\x.txt"},
         kShell},
        {"the parent row inside an MMP file",
         "C:\\A\\Pack.mmp::",
         "D:\\",
         {"img"},
         "img",
         0,
         "..",
         "C:\\A\\",
         {"C:\\A\\Pack.mmp::img"},
         kTranslation},
        {"a directory onto its own row",
         "C:\\A\\",
         "D:\\",
         {"B"},
         "B",
         0,
         "B",
         "",
         {"C:\\A\\B"},
         kRefused},
        {"a directory into its subdirectory",
         "C:\\A\\",
         "C:\\A\\B\\Sub\\",
         {"B"},
         "B",
         1,
         "",
         "",
         {"C:\\A\\B"},
         kRefused},
        {"a directory onto a sibling named after it",
         "C:\\A\\",
         "D:\\",
         {"B"},
         "B",
         0,
         "BC",
         "C:\\A\\BC\\",
         {"C:\\A\\B"},
         kShell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.left, c.right);
        // With no names listed, nothing is marked, and the row under the press has to be taken
        // instead.
        for (const std::string& name : c.marked)
            panel(0).MarkRow(Row(0, name));
        DragFromLeft(c.start, c.to, c.row);
        // The list of sources is filled for a refused target too. Only the acceptance differs.
        EXPECT_EQ(panel(c.to).dragList(), c.sources);
        EXPECT_EQ(panel(c.to).dropAccepted(), c.via != kRefused);
        if (c.via != kRefused) {
            // The refused cases have no meaningful target in the table, so theirs is not compared.
            EXPECT_EQ(panel(c.to).dropTarget(), c.target);
        }

        Drop(c.to, At(c.to, c.row), dragData_);
        // What the dispatcher was given shows in the question it asked (each is declined).
        if (c.via == kShell) {
            // The question's text ends with the target, so this checks the path that was passed on
            // and not just the one shown during the drag. The list has a single element, so a
            // second question would fail as well.
            EXPECT_EQ(boxes_, std::vector<std::string>{Text(178) + c.target});
            EXPECT_TRUE(translations_.empty());
        } else if (c.via == kTranslation) {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(translations_, std::vector<std::string>{c.target});
        } else {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_TRUE(translations_.empty());
        }
        // The marks go on both panels even when the drop was refused or its question declined.
        EXPECT_EQ(Marks(panel(0)), NoMarks(panel(0)));
        EXPECT_EQ(Marks(panel(1)), NoMarks(panel(1)));
    }
}

TEST_F(DragDrop, AnImageFileDroppedOnAnMmpRowIsPackedIntoThatFile) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    Directory("C:\\Pics");
    ASSERT_TRUE(image.save(QString::fromStdString(Native("C:\\Pics\\leaf.bmp"))));
    // The container already holds one image, so the test can tell adding to the file from writing
    // it anew.
    PutMmp("D:\\Tex\\Maps.MMP", {{.name = "wall", .kind = 4, .width = 1, .height = 1}});
    Show("C:\\Pics\\", "D:\\Tex\\");
    // Makes the replaced dialog click its button instead of cancelling, so this drop really runs.
    packConfirmed_ = true;

    DragFromLeft("leaf", 1, "Maps");
    // The target is the container's path with "::" behind it, the form the panels use for the
    // inside of an MMP file.
    EXPECT_EQ(panel(1).dropTarget(), "D:\\Tex\\Maps.MMP::");
    Drop(1, At(1, "Maps"), dragData_);

    EXPECT_EQ(translations_, std::vector<std::string>{"D:\\Tex\\Maps.MMP::"});
    std::vector<std::string> names;
    for (const MmpEntry& entry : ReadMmpDirectory(Native("D:\\Tex\\Maps.MMP")).directory)
        names.push_back(entry.name);
    // The new image stands behind the existing one and is named after its file without the
    // extension.
    EXPECT_EQ(names, (std::vector<std::string>{"wall", "leaf"}));
    EXPECT_TRUE(fs::exists(Native("C:\\Pics\\leaf.bmp")));
    EXPECT_EQ(Marks(panel(0)), NoMarks(panel(0)));
}

TEST_F(DragDrop, TheFrameIsDrawnOnDirectoryAndMmpRowsOnlyAndErasedOnTheNextMove) {
    File("C:\\src\\a.txt");
    Directory("D:\\Dir");
    File("D:\\f.txt");
    PutMmp("D:\\Maps.MMP", {});
    Show("C:\\src\\", "D:\\");
    const int rh = panel(1).rowHeight();
    const int w = box(1)->width();
    // The right edge and the top line of a row, where the frame runs.
    const auto edge = [&](const std::string& row) {
        // Reads the last column at half the row's height, where only the right side of the frame
        // can pass and not its top or bottom line.
        return host_->Pixel(1, w - 1, At(1, row).y());
    };
    const auto top = [&](const std::string& row) {
        // Taking half the row height off the middle again gives the row's first line. The x in the
        // middle keeps clear of the frame's sides.
        return host_->Pixel(1, w / 2, At(1, row).y() - rh / 2);
    };
    // Taken before the drag, so the file row can later be compared with its own earlier look.
    const QColor fileEdgeBefore = edge("f");
    ASSERT_NE(edge("Dir"), QColor(Qt::black));

    DragFromLeft("a", 1, "Dir");
    EXPECT_EQ(edge("Dir"), QColor(Qt::black));
    EXPECT_EQ(top("Dir"), QColor(Qt::black));
    const int b = At(1, "Dir").y() - rh / 2;
    // The corners run clockwise from the top left. The lower side lies at b + rh, which is the
    // first line of the next row.
    const std::array<QPoint, 4> frame = {QPoint(0, b), QPoint(w - 1, b), QPoint(w - 1, b + rh),
                                         QPoint(0, b + rh)};
    EXPECT_EQ(panel(1).dropFrame(), frame);

    // A file row still accepts the drop, but for the panel's own folder and without a frame. The
    // move must also erase the frame left on the directory row.
    EXPECT_TRUE(Over(1, At(1, "f"), false, dragData_));
    EXPECT_EQ(edge("Dir"), QColor(Qt::white));
    EXPECT_EQ(edge("f"), fileEdgeBefore);
    EXPECT_EQ(panel(1).dropTarget(), "D:\\");

    EXPECT_TRUE(Over(1, At(1, "Maps"), false, dragData_));
    EXPECT_EQ(edge("Maps"), QColor(Qt::black));
    // No further move follows when the mouse leaves the panel, so the leave event has to erase the
    // frame itself.
    Leave(1);
    EXPECT_EQ(edge("Maps"), QColor(Qt::white));
}

TEST_F(DragDrop, DragDataOfAnotherProcessOrMalformedIsRefused) {
    File("C:\\src\\a.txt");
    Directory("D:\\out");
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    // Valid data is this process's number and a panel number of 0 or 1. The cases have another
    // process, panels out of range on both sides, a third field, a missing panel, nothing at all,
    // words instead of numbers, and a run of digits far too long for an integer.
    const QByteArray cases[] = {
        QByteArray::number(QCoreApplication::applicationPid() + 1) + " 0",
        pid + " 2",
        pid + " -1",
        pid + " 0 1",
        pid,
        "",
        "garbage text",
        QByteArray(100000, '1'),
    };
    for (const QByteArray& data : cases) {
        // Shortens the trace, as one case is 100000 characters long.
        SCOPED_TRACE(data.left(40).toStdString());
        Show("C:\\src\\", "D:\\out\\");
        // The question would be confirmed if it came up, so the missing copy shows that the drop
        // was refused and not merely declined.
        answer_ = QMessageBox::Ok;
        panel(0).MarkRow(Row(0, "a"));
        EXPECT_FALSE(Over(1, At(1, ""), true, data));
        EXPECT_FALSE(panel(1).dropAccepted());
        // The drop is sent although the move was refused, so the drop handler has to turn the data
        // down by itself.
        Drop(1, At(1, ""), data);
        EXPECT_TRUE(boxes_.empty());
        EXPECT_FALSE(fs::exists(Native("D:\\out\\a.txt")));
    }
}

}  // namespace
}  // namespace texorel::test
