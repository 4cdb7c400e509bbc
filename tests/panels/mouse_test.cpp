// The scroll bar, the mouse on the rows and the column headers, driven by mouse events sent to
// the panels' controls.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QMouseEvent>
#include <QThread>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "panels/header_cell.h"
#include "panels/paint_box.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;
using panels::HeaderCell;

std::string Numbered(const char* format, int i) {
    char text[64];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

void File(const std::string& program) {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << "x";
}

// An MMP file of `count` one-pixel images: a listing of that many rows (and "..") made cheaply.
void ManyImages(const std::string& program, int count) {
    std::vector<EntrySpec> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries[static_cast<std::size_t>(i)].name = Numbered("t%05d", i);
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    WriteBytes(native, MmpBytes(entries));
}

void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Send(widget, QEvent::MouseButtonPress, at, button, button);
}

void Move(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton) {
    Send(widget, QEvent::MouseMove, at, Qt::NoButton, buttons);
}

void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

std::string Marks(const FilesPanel& panel) {
    std::string out;
    for (const auto& row : panel.rows())
        out.push_back(row.flags[0] == 'Y' ? 'Y' : '.');
    return out;
}

int Bottom(const QWidget* widget) {
    return widget->y() + widget->height();
}

class Mouse : public ::testing::Test {
  protected:
    FilesPanel& Show(const std::string& left, const std::string& right = "D:\\") {
        host_.emplace();
        host_->ShowPaths(left, right);
        return host_->left();
    }
    PanelHost& host() { return *host_; }
    const panels::PanelControls& c(int index = 0) { return host_->controls(index); }
    std::int32_t Visible(int index = 0) {
        return c(index).paintBox->height() / host_->panel(index).rowHeight();
    }
    std::int32_t MaxTop(int index = 0) {
        return std::max(0, host_->panel(index).rowCount() - Visible(index));
    }
    // The middle of a row on the paint box, for a panel whose first visible row is topRow.
    QPoint RowPoint(int row, int index = 0) {
        const FilesPanel& panel = host_->panel(index);
        const int rh = panel.rowHeight();
        return {40, (row - panel.topRow()) * rh + rh / 2};
    }
    void HundredFiles() {
        for (int i = 0; i < 100; ++i)
            File(Numbered("C:\\f%03d.txt", i));
    }

    TempDrives drives_;
    std::optional<PanelHost> host_;
};

TEST_F(Mouse, TheThumbIsHiddenForAShortListingAndFollowsTheViewOfALongOne) {
    File("C:\\a.txt");
    File("C:\\b.txt");
    ManyImages("C:\\big.MMP", 10000);
    FilesPanel& panel = Show("C:\\");
    ASSERT_EQ(panel.rowCount(), 3);
    EXPECT_TRUE(c().scrollThumb->isHidden());

    panel.SetPath("C:\\big.MMP::");
    ASSERT_EQ(panel.rowCount(), 10001);
    const QWidget* thumb = c().scrollThumb;
    EXPECT_FALSE(thumb->isHidden());
    EXPECT_EQ(thumb->height(), 12);
    EXPECT_EQ(thumb->y(), Bottom(c().scrollUp) + 1);
    panel.ScrollBy(MaxTop());
    ASSERT_EQ(panel.topRow(), MaxTop());
    EXPECT_EQ(Bottom(thumb), c().scrollDown->y() - 1);
}

TEST_F(Mouse, OneRowMoreThanFitsGivesAThumbNearlyAsLongAsTheTrack) {
    FilesPanel& panel = Show("C:\\");
    const int fit = Visible();
    for (int i = 0; i <= fit; ++i)
        File(Numbered("C:\\f%03d.txt", i));
    panel.SetPath("C:\\");
    ASSERT_EQ(panel.rowCount(), fit + 1);
    const int track = c().scrollDown->y() - Bottom(c().scrollUp) - 2;
    EXPECT_FALSE(c().scrollThumb->isHidden());
    EXPECT_GT(c().scrollThumb->height(), track * 9 / 10);
    EXPECT_LT(c().scrollThumb->height(), track);
}

TEST_F(Mouse, HoldingAScrollButtonRepeatsOneRowATickAndStopsAtTheEnds) {
    HundredFiles();
    FilesPanel& panel = Show("C:\\");
    QWidget* down = c().scrollDown;
    Press(down, {5, 5});
    EXPECT_TRUE(panel.scrollTimerActive());
    EXPECT_EQ(panel.topRow(), 0) << "the first step comes one tick after the press";
    EXPECT_EQ(static_cast<QFrame*>(down)->frameShadow(), QFrame::Sunken);
    for (int tick = 1; tick <= 3; ++tick) {
        panel.ScrollTimerTick();
        EXPECT_EQ(panel.topRow(), tick);
    }
    for (int tick = 0; tick < 200; ++tick)
        panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), MaxTop());
    Release(down, {5, 5});
    EXPECT_FALSE(panel.scrollTimerActive());
    EXPECT_NE(static_cast<QFrame*>(down)->frameShadow(), QFrame::Sunken);
    panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), MaxTop()) << "a released button scrolls no more";

    QWidget* up = c().scrollUp;
    Press(up, {5, 5}, Qt::RightButton);  // any button holds it
    for (int tick = 0; tick < 200; ++tick)
        panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), 0);
    Release(up, {5, 5}, Qt::RightButton);
    EXPECT_FALSE(panel.scrollTimerActive());
}

TEST_F(Mouse, TheScrollTimerRepeatsByItselfEvery50Milliseconds) {
    HundredFiles();
    FilesPanel& panel = Show("C:\\");
    Press(c().scrollDown, {5, 5});
    // Waits as long as a loaded machine may need for two ticks; it ends as soon as they came.
    QElapsedTimer clock;
    clock.start();
    while (panel.topRow() < 2 && clock.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    Release(c().scrollDown, {5, 5});
    EXPECT_GE(panel.topRow(), 2);
}

TEST_F(Mouse, HoldingTheTrackPagesTenRowsATickUntilTheThumbReachesTheMouse) {
    ManyImages("C:\\big.MMP", 1000);
    FilesPanel& panel = Show("C:\\big.MMP::");
    QWidget* track = c().scrollTrack;
    const QWidget* thumb = c().scrollThumb;
    const int mouseY = (Bottom(c().scrollUp) + c().scrollDown->y()) / 2;
    ASSERT_GT(mouseY, Bottom(thumb));

    Press(track, {10, mouseY});
    EXPECT_TRUE(panel.scrollTimerActive());
    panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), 10);
    for (int tick = 0; tick < 300; ++tick)
        panel.ScrollTimerTick();
    const std::int32_t stopped = panel.topRow();
    EXPECT_GT(stopped, 10);
    EXPECT_LT(stopped, MaxTop());
    EXPECT_GE(Bottom(thumb), mouseY);
    EXPECT_LE(thumb->y(), mouseY) << "the thumb stopped under the mouse";
    Release(track, {10, mouseY});
    EXPECT_FALSE(panel.scrollTimerActive());

    // Above the thumb it pages back up, again until the thumb reaches the mouse.
    const int above = Bottom(c().scrollUp) + 40;
    ASSERT_LT(above, thumb->y());
    Press(track, {10, above});
    for (int tick = 0; tick < 300; ++tick)
        panel.ScrollTimerTick();
    EXPECT_LT(panel.topRow(), stopped);
    EXPECT_GT(panel.topRow(), 0);
    EXPECT_LE(thumb->y(), above);
    Release(track, {10, above});

    // A press at the bottom end pages to the last page and stops there.
    const int end = c().scrollDown->y() - 1;
    Press(track, {10, end});
    for (int tick = 0; tick < 300; ++tick)
        panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), MaxTop());
    Release(track, {10, end});
}

TEST_F(Mouse, DraggingTheThumbToTheEndsShowsTheLastPageAndTheFirstRow) {
    ManyImages("C:\\big.MMP", 1000);
    FilesPanel& panel = Show("C:\\big.MMP::");
    auto* thumb = static_cast<QFrame*>(c().scrollThumb);
    Press(thumb, {5, 3});
    EXPECT_EQ(thumb->frameShadow(), QFrame::Sunken);

    // Down in steps, as a mouse moves: the rows follow the thumb.
    std::int32_t previous = panel.topRow();
    for (int step = 0; step < 4; ++step) {
        Move(thumb, {5, 3 + 20});
        EXPECT_GT(panel.topRow(), previous);
        previous = panel.topRow();
    }
    Move(thumb, {5, 3 + 5000});
    EXPECT_EQ(panel.topRow(), MaxTop());
    EXPECT_EQ(Bottom(thumb), c().scrollDown->y() - 1) << "the thumb stays above the button";

    Move(thumb, {5, 3 - 5000});
    EXPECT_EQ(panel.topRow(), 0);
    EXPECT_EQ(thumb->y(), Bottom(c().scrollUp) + 1);
    Release(thumb, {5, 3});
    EXPECT_NE(thumb->frameShadow(), QFrame::Sunken);

    // Without a press the thumb does not follow the mouse.
    Move(thumb, {5, 300}, Qt::NoButton);
    EXPECT_EQ(panel.topRow(), 0);
}

TEST_F(Mouse, AClickMovesTheCursorAndMakesThePanelCurrent) {
    HundredFiles();
    File("D:\\x1.txt");
    File("D:\\x2.txt");
    File("D:\\x3.txt");
    FilesPanel& left = Show("C:\\");
    FilesPanel& right = host().right();
    ASSERT_TRUE(left.isActive());
    Press(c(1).paintBox, RowPoint(2, 1));
    Release(c(1).paintBox, RowPoint(2, 1));
    EXPECT_TRUE(right.isActive());
    EXPECT_FALSE(left.isActive());
    EXPECT_EQ(host().context().activePanel, 1);
    EXPECT_EQ(right.cursorRow(), 2);
    EXPECT_EQ(Marks(right), "...") << "a left click marks nothing";

    // The rows area around the paint box hands its pixels on one pixel up and to the left.
    const int rh = left.rowHeight();
    Press(c(0).rowsArea, {0, 3 * rh});
    Release(c(0).rowsArea, {0, 3 * rh});
    EXPECT_TRUE(left.isActive());
    EXPECT_EQ(left.cursorRow(), 2);

    // Below the last row the click lands on the last row.
    Press(c(1).paintBox, {40, c(1).paintBox->height() - 2});
    EXPECT_EQ(right.cursorRow(), 2);
    Release(c(1).paintBox, {40, c(1).paintBox->height() - 2});
}

TEST_F(Mouse, ARightButtonDragMarksTheRowsItPassesAndOneFromAMarkedRowUnmarks) {
    HundredFiles();
    FilesPanel& panel = Show("C:\\");
    QWidget* box = c().paintBox;
    const auto drag = [&](int from, int to) {
        Press(box, RowPoint(from), Qt::RightButton);
        for (int row = from + 1; row <= to; ++row)
            Move(box, RowPoint(row), Qt::RightButton);
        Release(box, RowPoint(to), Qt::RightButton);
    };
    const std::string marked = std::string(3, '.') + std::string(5, 'Y') + std::string(92, '.');

    drag(3, 7);
    EXPECT_EQ(Marks(panel), marked);
    EXPECT_EQ(panel.cursorRow(), 7);
    EXPECT_FALSE(panel.scrollTimerActive());

    drag(3, 7);
    EXPECT_EQ(Marks(panel), std::string(100, '.'));

    // A single right click toggles the clicked row.
    Press(box, RowPoint(5), Qt::RightButton);
    Release(box, RowPoint(5), Qt::RightButton);
    EXPECT_EQ(Marks(panel)[5], 'Y');
    EXPECT_EQ(panel.cursorRow(), 5);

    // A move straight to a far row marks every row between, and moves without the right
    // button, or after the release, mark nothing.
    Press(box, RowPoint(10), Qt::RightButton);
    Move(box, RowPoint(14), Qt::RightButton);
    Release(box, RowPoint(14), Qt::RightButton);
    Move(box, RowPoint(20), Qt::RightButton);
    Move(box, RowPoint(25), Qt::NoButton);
    EXPECT_EQ(Marks(panel).substr(9, 8), ".YYYYY..");

    // While the translation progress window shows, moves over the rows are ignored.
    panel.UnselectAll();
    panel.SetProgressShowing([] { return true; });
    Press(box, RowPoint(30), Qt::RightButton);
    Move(box, RowPoint(32), Qt::RightButton);
    Release(box, RowPoint(32), Qt::RightButton);
    EXPECT_EQ(Marks(panel), std::string(30, '.') + "Y" + std::string(69, '.'));
}

TEST_F(Mouse, ARightButtonDragBelowTheRowsKeepsScrollingAndMarking) {
    HundredFiles();
    FilesPanel& panel = Show("C:\\");
    QWidget* box = c().paintBox;
    const int rh = panel.rowHeight();
    const int below = box->height() + 2 * rh;
    Press(box, RowPoint(1), Qt::RightButton);
    Move(box, {40, below}, Qt::RightButton);
    EXPECT_TRUE(panel.scrollTimerActive());
    EXPECT_EQ(panel.topRow(), 0);
    EXPECT_EQ(panel.cursorRow(), Visible() - 1) << "the marking reaches the bottom edge";

    // Two rows per row height of distance, plus two, per tick.
    panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), 2 * rh * 2 / rh + 2);
    EXPECT_EQ(panel.cursorRow(), panel.topRow() + Visible() - 1);
    for (int tick = 0; tick < 100; ++tick)
        panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), MaxTop());
    EXPECT_EQ(panel.cursorRow(), 99);
    // A string on the left of +: GCC 12 warns falsely about a literal there (-Wrestrict).
    EXPECT_EQ(Marks(panel), std::string(".") + std::string(99, 'Y'));

    // Back inside the rows the timer stops; the release ends the drag.
    Move(box, RowPoint(panel.topRow() + 5), Qt::RightButton);
    EXPECT_FALSE(panel.scrollTimerActive());
    Move(box, {40, -3 * rh}, Qt::RightButton);
    EXPECT_TRUE(panel.scrollTimerActive());
    panel.ScrollTimerTick();
    EXPECT_LT(panel.topRow(), MaxTop()) << "above the rows it scrolls up";
    Release(box, {40, -3 * rh}, Qt::RightButton);
    EXPECT_FALSE(panel.scrollTimerActive());
    const std::int32_t top = panel.topRow();
    panel.ScrollTimerTick();
    EXPECT_EQ(panel.topRow(), top);
}

TEST_F(Mouse, ADoubleClickOpensDirectoriesAndContainersAndGoesUp) {
    fs::create_directories(TempDrives::Native("C:\\Sub"));
    File("C:\\Sub\\inner.txt");
    ManyImages("C:\\Maps.MMP", 3);
    File("C:\\plain.txt");
    FilesPanel& panel = Show("C:\\");
    QWidget* box = c().paintBox;
    const auto doubleClick = [&](int row) {
        Press(box, RowPoint(row));
        Release(box, RowPoint(row));
        Send(box, QEvent::MouseButtonDblClick, RowPoint(row), Qt::LeftButton, Qt::LeftButton);
        Release(box, RowPoint(row));
    };
    const auto rowOf = [&](const std::string& name) {
        for (int i = 0; i < panel.rowCount(); ++i)
            if (panel.rows()[static_cast<std::size_t>(i)].name == name) return i;
        return -1;
    };

    doubleClick(rowOf("Sub"));
    EXPECT_EQ(panel.path(), "C:\\Sub\\");
    doubleClick(rowOf(".."));
    EXPECT_EQ(panel.path(), "C:\\");
    doubleClick(rowOf("Maps"));
    EXPECT_EQ(panel.path(), "C:\\Maps.MMP::");
    doubleClick(rowOf("t00001"));
    EXPECT_EQ(panel.path(), "C:\\Maps.MMP::") << "an image opens nothing";
    doubleClick(rowOf(".."));
    EXPECT_EQ(panel.path(), "C:\\");
    EXPECT_EQ(panel.rows()[static_cast<std::size_t>(panel.cursorRow())].name, "Maps");
    // A file goes to the desktop's application for it.
    std::vector<std::string> opened;
    host().context().openWithDesktop = [&](const std::string& native) {
        opened.push_back(native);
        return true;
    };
    doubleClick(rowOf("plain"));
    EXPECT_EQ(panel.path(), "C:\\");
    EXPECT_EQ(opened, std::vector<std::string>{TempDrives::Native("C:\\plain.txt")});
    // The click after a double click is an ordinary click again.
    Press(box, RowPoint(0));
    Release(box, RowPoint(0));
    EXPECT_EQ(panel.cursorRow(), 0);
}

class Header : public Mouse {
  protected:
    // Mouse events on a header at a position given in header-bar pixels, turned into the
    // header's own pixels as they stand when each event is sent (a header moves while its
    // left border is dragged).
    void At(QEvent::Type type, int index, int barX, Qt::MouseButtons buttons) {
        HeaderCell* header = c().headers[static_cast<std::size_t>(index)];
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Send(header, type, {barX - header->x(), 8}, button, buttons);
    }
    // Presses at barX, moves in steps of 3 pixels to toX, releases there.
    void DragBorder(int index, int barX, int toX) {
        At(QEvent::MouseButtonPress, index, barX, Qt::LeftButton);
        const int step = toX > barX ? 3 : -3;
        for (int x = barX; step > 0 ? x < toX : x > toX; x += step)
            At(QEvent::MouseMove, index, x, Qt::LeftButton);
        At(QEvent::MouseMove, index, toX, Qt::LeftButton);
        At(QEvent::MouseButtonRelease, index, toX, Qt::NoButton);
    }
    int Right(int index) {
        const HeaderCell* header = c().headers[static_cast<std::size_t>(index)];
        return header->x() + header->width();
    }
    int BarWidth() { return c().headerBar->width(); }
    void ExpectSharedWidths() {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c(0).headers[static_cast<std::size_t>(i)]->width(),
                      c(1).headers[static_cast<std::size_t>(i)]->width())
                << "column " << i;
    }
};

TEST_F(Header, ARightBorderFollowsTheMouseAndStopsAtTheMinimumWidths) {
    File("C:\\a.txt");
    FilesPanel& panel = Show("C:\\");
    const int name = panel.ColumnWidth(0);
    DragBorder(0, Right(0) - 2, Right(0) + 28);
    EXPECT_EQ(panel.ColumnWidth(0), name + 30);
    ExpectSharedWidths();

    // Far to the right: the columns to its right keep at least 9 pixels.
    DragBorder(0, Right(0) - 2, BarWidth() + 100);
    EXPECT_LE(Right(0), BarWidth() - 9);
    EXPECT_GE(Right(0), BarWidth() - 9 - 3);
    ExpectSharedWidths();

    // Far to the left: it stops once the mouse is within 7 pixels of the header's left edge.
    DragBorder(0, Right(0) - 2, -50);
    EXPECT_GE(panel.ColumnWidth(0), 9);
    EXPECT_LE(panel.ColumnWidth(0), 12);
    ExpectSharedWidths();
    EXPECT_EQ(panel.sortColumn(), 0);
}

TEST_F(Header, ALeftBorderResizesThePreviousColumnAndKeepsBothAtNinePixels) {
    File("C:\\a.txt");
    FilesPanel& panel = Show("C:\\");
    const int type = panel.ColumnWidth(1);
    const int border = c().headers[2]->x();  // between Type and Size
    DragBorder(2, border + 1, border - 19);
    EXPECT_EQ(panel.ColumnWidth(1), type - 20);
    ExpectSharedWidths();

    DragBorder(2, c().headers[2]->x() + 1, -50);
    EXPECT_GE(panel.ColumnWidth(1), 9);
    EXPECT_LE(panel.ColumnWidth(1), 12);

    // The Mask header's left border: dragged right, Mask keeps at least 9 pixels.
    DragBorder(4, c().headers[4]->x() + 1, BarWidth() + 100);
    EXPECT_GE(c().headers[4]->width(), 9);
    EXPECT_LE(c().headers[4]->width(), 12);
    ExpectSharedWidths();
    EXPECT_EQ(panel.sortColumn(), 0) << "a border drag does not sort";
}

TEST_F(Header, NameAndTypeSortAndKeepTheFirstRowWhileSizeAAndMaskDoNot) {
    for (int i = 0; i < 100; ++i)
        File(Numbered("C:\\f%03d.", i) + Numbered("t%02d", 99 - i));
    FilesPanel& panel = Show("C:\\");
    ASSERT_EQ(panel.rows()[0].name, "f000");
    panel.ScrollBy(5);
    const auto click = [&](int index) {
        HeaderCell* header = c().headers[static_cast<std::size_t>(index)];
        const QPoint middle(header->width() / 2, 8);
        Press(header, middle);
        Release(header, middle);
    };
    for (int index : {2, 3, 4}) {
        click(index);
        EXPECT_EQ(panel.sortColumn(), 0) << index;
        EXPECT_EQ(panel.rows()[0].name, "f000") << index;
    }
    click(1);
    EXPECT_EQ(panel.sortColumn(), 1);
    EXPECT_EQ(panel.rows()[0].name, "f099");
    EXPECT_EQ(panel.topRow(), 5);
    EXPECT_TRUE(c().headers[1]->IsLowered());
    click(0);
    EXPECT_EQ(panel.sortColumn(), 0);
    EXPECT_EQ(panel.rows()[0].name, "f000");

    // A press on a border and its release resize, not sort.
    HeaderCell* typeHeader = c().headers[1];
    Press(typeHeader, {1, 8});
    Release(typeHeader, {1, 8});
    EXPECT_EQ(panel.sortColumn(), 0);
}

}  // namespace
}  // namespace texorel::test
