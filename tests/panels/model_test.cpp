// The row model of a panel: cursor and view, marks and the paths they give, focus between the
// panels, navigation into directories and back, and the header columns.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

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

// Puts a one-byte file on a temporary drive. The parent directories come first because an ofstream
// does not create them and a failed open would pass unnoticed here. The stream is a temporary, so
// the file is closed before the function returns and before a panel lists it.
void File(const std::string& program) {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << "x";
}

void Directory(const std::string& program) {
    fs::create_directories(TempDrives::Native(program));
}

// The format must take exactly one int, and a result longer than 63 characters is cut off. Zero
// padding, as in "C:\\f%03d.txt" with 7 giving C:\f007.txt, makes the order by name the same as
// the order by number.
std::string Numbered(const char* format, int i) {
    char text[64];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

// Name and type are compared apart because a directory and a file can share a name, as d40 and
// d40.txt do below. Tests dereference the result unchecked, so they may ask only for rows that
// exist.
std::optional<std::int32_t> RowOf(const FilesPanel& panel, const std::string& name,
                                  const std::string& type) {
    const auto& rows = panel.rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name && rows[i].type == type) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// One character per row in listing order, with ".." counted too, so ".YYY" means everything but
// the parent row is marked.
std::string Marks(const FilesPanel& panel) {
    std::string out;
    for (const auto& row : panel.rows())
        out.push_back(row.flags[0] == 'Y' ? 'Y' : '.');
    return out;
}

// A test first fills the drives, then calls Show, so that the panels list what is already on disk.
class Model : public ::testing::Test {
  protected:
    // Builds a fresh host on each call. A second call in one test would destroy the first host and
    // leave its panel references dangling.
    FilesPanel& Show(const std::string& left, const std::string& right = "D:\\") {
        host_.emplace();
        host_->ShowPaths(left, right);
        return host_->left();
    }
    // Valid only after Show or host_.emplace(), since dereferencing an empty optional is
    // undefined.
    PanelHost& host() { return *host_; }
    // The number of whole rows that fit: the integer division drops a row that is cut off, so a
    // height of 205 with rows of 20 gives 10.
    std::int32_t Visible() {
        return host_->controls(0).paintBox->height() / host_->left().rowHeight();
    }

    // Declared before host_ and so destroyed after it: the drives outlast the panels that show
    // them.
    TempDrives drives_;
    std::optional<PanelHost> host_;
};

TEST_F(Model, TheCursorStaysOnTheRowsAndInView) {
    for (int i = 0; i < 100; ++i)
        File(Numbered("C:\\f%03d.txt", i));
    FilesPanel& panel = Show("C:\\");
    ASSERT_EQ(panel.rowCount(), 100);
    const std::int32_t visible = Visible();
    // Without more rows than fit there would be no scroll range, and the checks of the top row
    // below would prove nothing.
    ASSERT_LT(visible, 100);

    panel.MoveCursorBy(-1);
    EXPECT_EQ(panel.cursorRow(), 0);
    EXPECT_EQ(panel.topRow(), 0);
    panel.MoveCursorBy(1000);
    EXPECT_EQ(panel.cursorRow(), 99);
    // The last possible top leaves no blank rows under the listing: with 30 visible rows it is 70,
    // showing rows 70 to 99.
    EXPECT_EQ(panel.topRow(), 100 - visible);
    panel.MoveCursorBy(1);
    EXPECT_EQ(panel.cursorRow(), 99);
    panel.MoveCursorTo(3);
    EXPECT_EQ(panel.cursorRow(), 3);
    // Row 3 lay above the view, so the view moved up just far enough to make it the first visible
    // row.
    EXPECT_EQ(panel.topRow(), 3);
    // The frame moved with the cursor and the panel stayed the current one.
    EXPECT_TRUE(panel.cursorShown());
    EXPECT_EQ(host().context().activePanel, 0);

    panel.ScrollBy(1000);
    EXPECT_EQ(panel.topRow(), 100 - visible);
    panel.ScrollBy(-1000);
    EXPECT_EQ(panel.topRow(), 0);
    EXPECT_EQ(panel.cursorRow(), 3);  // scrolling leaves the cursor index alone
}

TEST_F(Model, APlaceWithoutRowsKeepsTheCursorAtZero) {
    FilesPanel& panel = Show("C:\\");  // an empty drive root: not even ".."
    ASSERT_EQ(panel.rowCount(), 0);
    panel.MoveCursorBy(5);
    EXPECT_EQ(panel.cursorRow(), 0);
    EXPECT_EQ(panel.topRow(), 0);
    panel.ScrollBy(3);
    EXPECT_EQ(panel.topRow(), 0);
    panel.EnsureMarked();
    panel.SelectAllObjects();
    EXPECT_TRUE(panel.MarkedPaths().empty());
    // With no rows even index 0 is out of range, and the path comes back empty.
    EXPECT_EQ(panel.RowPath(0), "");
}

// Finds out whether a redraw happened by painting a black square straight onto the canvas: it
// stays until the panel draws over it.
TEST_F(Model, ScrollingRedrawsOnlyWhenTheViewCanMove) {
    File("C:\\a.txt");
    FilesPanel& panel = Show("C:\\");
    const auto& paintBox = *host().controls(0).paintBox;
    // Near the bottom edge, which a listing of one row leaves blank, so a redraw turns the spot
    // white. The checks read the middle pixel of the 3 by 3 square.
    const int y = paintBox.height() - 3;
    auto stain = [&] {
        QPainter painter(&host().controls(0).paintBox->Canvas());
        painter.fillRect(10, y, 3, 3, Qt::black);
    };
    stain();
    panel.ScrollBy(-3);
    EXPECT_EQ(host().Pixel(0, 11, y + 1), QColor(Qt::black));
    panel.ScrollBy(2);  // one row: the top is also the last possible top
    EXPECT_EQ(host().Pixel(0, 11, y + 1), QColor(Qt::black));
    // A step of zero redraws although the top does not change, unlike the steps above that were
    // stopped at an end.
    panel.ScrollBy(0);
    EXPECT_EQ(host().Pixel(0, 11, y + 1), QColor(Qt::white));
}

TEST_F(Model, SelectingAllFollowsTheKindsOfRows) {
    Directory("C:\\P\\Sub");
    File("C:\\P\\a.jpg");
    File("C:\\P\\b.txt");
    File("C:\\c.txt");
    Directory("C:\\Dir");
    FilesPanel& panel = Show("C:\\P\\");
    ASSERT_EQ(panel.rowCount(), 4);  // .., Sub, a, b
    panel.SelectAllObjects();
    EXPECT_EQ(Marks(panel), ".YYY");
    panel.UnselectAll();
    EXPECT_EQ(Marks(panel), "....");
    panel.SelectAllFilesAndImages();
    EXPECT_EQ(Marks(panel), "..YY");

    // A drive root has no "..": every row is marked.
    panel.SetPath("C:\\");
    panel.SelectAllObjects();
    EXPECT_EQ(Marks(panel), "YYY");
    // Cleared first, so that a mark left on Dir or P by the call before cannot be mistaken for one
    // set by the next call.
    panel.UnselectAll();
    panel.SelectAllFilesAndImages();
    EXPECT_EQ(Marks(panel), "..Y");  // Dir, P, c
}

TEST_F(Model, MarkedPathsNeverHoldTheParentRow) {
    Directory("C:\\Pics\\Sub");
    File("C:\\Pics\\photo.jpg");
    File("C:\\Pics\\README");
    FilesPanel& panel = Show("C:\\Pics\\");
    // The path is put together from the row's name and type: a dot goes between them only when a
    // file has a type, and a directory gets neither "<DIR>" nor a trailing backslash.
    EXPECT_EQ(panel.RowPath(*RowOf(panel, "photo", "jpg")), "C:\\Pics\\photo.jpg");
    EXPECT_EQ(panel.RowPath(*RowOf(panel, "Sub", "<DIR>")), "C:\\Pics\\Sub");
    EXPECT_EQ(panel.RowPath(*RowOf(panel, "README", "")), "C:\\Pics\\README");
    EXPECT_EQ(panel.RowSuffix(*RowOf(panel, "photo", "jpg")), ".jpg");
    EXPECT_EQ(panel.RowSuffix(*RowOf(panel, "Sub", "<DIR>")), "");

    // MarkRow refuses the ".." row, whose flag is still 'N' below. EnsureMarked does flag it when
    // the cursor stands there, so MarkedPaths has to leave it out as well.
    panel.MarkRow(0);
    panel.MarkRow(*RowOf(panel, "photo", "jpg"));
    panel.MarkRow(-1);  // out of range: nothing
    panel.MarkRow(99);
    EXPECT_EQ(panel.MarkedPaths(), (std::vector<std::string>{"C:\\Pics\\photo.jpg"}));
    EXPECT_EQ(panel.rows()[0].flags[0], 'N');

    // With nothing marked the cursor row is marked; on ".." that gives no paths.
    panel.UnselectAll();
    panel.MoveCursorTo(0);
    panel.EnsureMarked();
    EXPECT_EQ(panel.rows()[0].flags[0], 'Y');
    EXPECT_TRUE(panel.MarkedPaths().empty());
    // Something marked already: the cursor row is left alone.
    panel.MarkRow(*RowOf(panel, "README", ""));
    panel.MoveCursorTo(*RowOf(panel, "Sub", "<DIR>"));
    panel.EnsureMarked();
    EXPECT_EQ(panel.MarkedPaths(), (std::vector<std::string>{"C:\\Pics\\README"}));
    // The panel without the focus frame marks nothing by itself.
    FilesPanel& right = host().right();
    ASSERT_FALSE(right.cursorShown());
    right.EnsureMarked();
    EXPECT_EQ(Marks(right).find('Y'), std::string::npos);
}

TEST_F(Model, FocusMovesBetweenThePanels) {
    File("C:\\a.txt");
    FilesPanel& left = Show("C:\\");
    FilesPanel& right = host().right();
    EXPECT_TRUE(left.cursorShown());
    EXPECT_TRUE(left.isActive());
    EXPECT_FALSE(right.cursorShown());
    right.Focus();
    EXPECT_EQ(host().context().activePanel, 1);
    EXPECT_TRUE(right.cursorShown());
    EXPECT_TRUE(right.isActive());
    EXPECT_FALSE(left.cursorShown());
    EXPECT_FALSE(left.isActive());
    // MakeActive has the same effect as Focus here: the active index and the frame move together,
    // and the other panel loses its frame.
    left.MakeActive();
    EXPECT_EQ(host().context().Active(), &left);
    EXPECT_TRUE(left.cursorShown());
    EXPECT_FALSE(right.cursorShown());

    // A click on a path line makes its panel the current one.
    QLabel* line = host().controls(1).pathLine;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), line->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the result can be checked without running
    // the event loop.
    QCoreApplication::sendEvent(line, &press);
    EXPECT_EQ(host().context().activePanel, 1);
    EXPECT_TRUE(right.cursorShown());
    EXPECT_FALSE(left.cursorShown());
}

TEST_F(Model, GoingUpRestoresTheViewAndPutsTheCursorOnTheDirectoryLeft) {
    for (int i = 0; i < 80; ++i)
        Directory(Numbered("C:\\A\\d%02d", i));
    File("C:\\A\\d40\\inside.txt");
    File("C:\\A\\d40.txt");  // a file sharing the directory's name opens nothing
    FilesPanel& panel = Show("C:\\A\\");
    // Looked up instead of counted: ".." is row 0 and d00 row 1, which puts d40 at row 41.
    const std::int32_t d40 = *RowOf(panel, "d40", "<DIR>");
    panel.ScrollBy(20);
    panel.MoveCursorTo(d40);
    // Moving to a row already in view must not scroll. With row 41 and a top of 20 this needs at
    // least 22 visible rows, and the assertion stops the test if they do not fit.
    ASSERT_EQ(panel.topRow(), 20);

    EXPECT_FALSE(panel.OpenRow(*RowOf(panel, "d40", "txt")));
    EXPECT_EQ(panel.path(), "C:\\A\\");
    ASSERT_TRUE(panel.OpenRow(d40));
    EXPECT_EQ(panel.path(), "C:\\A\\d40\\");
    EXPECT_EQ(panel.topRow(), 0);
    EXPECT_EQ(panel.cursorRow(), 0);
    // Row 0 is ".." here. Opening it brings back the top row saved on the way down and finds d40
    // again for the cursor.
    ASSERT_TRUE(panel.OpenRow(0));
    EXPECT_EQ(panel.path(), "C:\\A\\");
    EXPECT_EQ(panel.topRow(), 20);
    EXPECT_EQ(panel.cursorRow(), d40);

    // The ".." button goes up too, but leaves the cursor on row 0.
    ASSERT_TRUE(panel.OpenRow(d40));
    host().controls(0).upButton->click();
    EXPECT_EQ(panel.path(), "C:\\A\\");
    EXPECT_EQ(panel.cursorRow(), 0);
    EXPECT_TRUE(panel.isActive());

    // "/" goes to the drive root.
    host().controls(0).rootButton->click();
    EXPECT_EQ(panel.path(), "C:\\");
    EXPECT_EQ(panel.cursorRow(), 0);
    EXPECT_EQ(panel.rows()[0].name, "A");  // a drive root has no ".."
}

TEST_F(Model, ADirectoryThatVanishedDoesNotOpen) {
    Directory("C:\\A\\Gone");
    FilesPanel& panel = Show("C:\\A\\");
    const std::int32_t gone = *RowOf(panel, "Gone", "<DIR>");
    // The panel has already listed the directory, so its row is still there. OpenRow has to notice
    // that the target is gone and keep the current path.
    fs::remove_all(TempDrives::Native("C:\\A\\Gone"));
    EXPECT_FALSE(panel.OpenRow(gone));
    EXPECT_EQ(panel.path(), "C:\\A\\");
}

TEST_F(Model, SwappingExchangesOnlyThePaths) {
    for (int i = 0; i < 5; ++i) {
        File(Numbered("C:\\L\\l%d.txt", i));
        File(Numbered("D:\\R\\r%d.txt", i));
    }
    FilesPanel& left = Show("C:\\L\\", "D:\\R\\");
    FilesPanel& right = host().right();
    // The two panels get different sort columns and cursor rows, so that anything swapped along
    // with the paths would show. Each listing has six rows, ".." and five files, which keeps both
    // cursor rows valid after the swap.
    left.SetSortColumn(1);
    left.MoveCursorTo(4);
    right.MoveCursorTo(2);
    left.MarkRow(1);
    right.MarkRow(1);
    left.SwapPaths();
    EXPECT_EQ(left.path(), "D:\\R\\");
    EXPECT_EQ(left.driveRoot(), "D:\\");
    EXPECT_EQ(right.path(), "C:\\L\\");
    EXPECT_EQ(left.sortColumn(), 1);
    EXPECT_EQ(right.sortColumn(), 0);
    EXPECT_EQ(left.cursorRow(), 4);
    EXPECT_EQ(right.cursorRow(), 2);
    // Both places are listed anew, and the marks set on the old rows do not carry over.
    EXPECT_TRUE(left.MarkedPaths().empty());
    EXPECT_TRUE(right.MarkedPaths().empty());
    EXPECT_EQ(left.rows()[1].name, "r0");
}

TEST_F(Model, OnlyTheFiveHeaderColumnsSortTheListing) {
    File("C:\\S\\b.aaa");
    File("C:\\S\\a.zzz");
    FilesPanel& panel = Show("C:\\S\\");
    // The mark serves as a probe: reading the listing again clears it, so a surviving 'Y' shows
    // that a refused column changed nothing.
    panel.MarkRow(1);
    panel.SetSortColumn(7);
    panel.SetSortColumn(-1);
    EXPECT_EQ(panel.sortColumn(), 0);
    EXPECT_EQ(panel.rows()[1].name, "a");
    EXPECT_EQ(panel.rows()[1].flags[0], 'Y');  // not even read again
    // Column 1 sorts by type, so b.aaa comes before a.zzz. By name the order is the reverse. Row 0
    // is ".." both times.
    panel.SetSortColumn(1);
    EXPECT_EQ(panel.sortColumn(), 1);
    EXPECT_EQ(panel.rows()[1].name, "b");
    EXPECT_EQ(panel.rows()[1].flags[0], 'N');
}

TEST_F(Model, ColumnWidthsAreSharedAndCaptionsAreNot) {
    FilesPanel& left = Show("C:\\");
    FilesPanel& right = host().right();
    left.SetColumnWidth(1, 77);
    EXPECT_EQ(left.ColumnWidth(1), 77);
    EXPECT_EQ(right.ColumnWidth(1), 77);
    // The width set through the left panel must also reach the right panel's header cell, not just
    // the number both panels report.
    EXPECT_EQ(host().controls(1).headers[1]->ColumnWidth(), 77);
    left.SetColumnCaption(2, QStringLiteral("Size"));
    EXPECT_EQ(host().controls(0).headers[2]->Caption(), QStringLiteral("Size"));
    EXPECT_NE(host().controls(1).headers[2]->Caption(), QStringLiteral("Size"));
    // Columns run from 0 to 4. Setting a width outside them is ignored, and asking for one gives
    // 0.
    left.SetColumnWidth(5, 10);  // no such column
    EXPECT_EQ(left.ColumnWidth(5), 0);
}

TEST_F(Model, ThePanelsAreRegisteredUntilTheyGo) {
    // No paths are shown here: constructing the host is enough to register both panels, the left
    // at index 0 and the right at index 1.
    host_.emplace();
    auto& context = host().context();
    EXPECT_EQ(context.panelCount, 2);
    EXPECT_EQ(context.panelTable[0], &host().left());
    EXPECT_EQ(context.panelTable[1], &host().right());
    EXPECT_EQ(host().left().Other(), &host().right());
}

}  // namespace
}  // namespace texorel::test
