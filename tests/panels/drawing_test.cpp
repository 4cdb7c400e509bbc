// The drawing of the panels, read back from the pixels of the rows canvas and from the texts of
// the status, free-space and path lines.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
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
using panels::HeaderCell;

const fs::path kFixtures = TEXOREL_FIXTURES;

// The text colours of the rows (0xBBGGRR values of the flag words, as RGB).
const QColor kBlack(0, 0, 0);
// In the flag word's 0xBBGGRR order this red is 0x0000FF: the lowest byte is the red channel, so
// the bytes are turned round to give RGB.
const QColor kRed(0xFF, 0, 0);
const QColor kDarkBlue(0, 0, 0x7F);
const QColor kMarkedFrames(0xFF, 0, 0x7F);
const QColor kDarkGreen(0, 0x7F, 0);
const QColor kOrange(0xFF, 0x7F, 0);

// Each test lays out its files on temporary drives, calls Show to build a host on them, changes
// the left panel and then reads back pixels or label texts. The helpers repeat the panel's own
// geometry and font settings so that a cell can be compared pixel by pixel with a picture drawn
// here.
class Drawing : public ::testing::Test {
  protected:
    static std::string Native(const std::string& program) { return TempDrives::Native(program); }
    // Writes `size` bytes of 'x', replacing a file that is already there. Size 0 gives an empty
    // file, and a file named .bmp made this way holds no picture, only a name to list.
    static void File(const std::string& program, std::size_t size = 1) {
        fs::create_directories(fs::path(Native(program)).parent_path());
        std::ofstream(Native(program), std::ios::binary) << std::string(size, 'x');
    }
    static void Directory(const std::string& program) { fs::create_directories(Native(program)); }
    // The ASSERT leaves only this helper, not the test that calls it, so the caller goes on
    // without the file and fails later at its Row lookup. The copy throws if the target already
    // exists.
    static void Fixture(const char* name, const std::string& program) {
        ASSERT_TRUE(fs::exists(kFixtures / name)) << (kFixtures / name);
        fs::create_directories(fs::path(Native(program)).parent_path());
        fs::copy_file(kFixtures / name, Native(program));
    }
    static void Mmp(const std::string& program, const std::vector<EntrySpec>& entries) {
        fs::create_directories(fs::path(Native(program)).parent_path());
        WriteBytes(Native(program), MmpBytes(entries));
    }

    // Shows the place in the left panel (the current one) and D:\ in the right.
    FilesPanel& Show(const std::string& path) {
        // Destroys the previous host before it builds the new one, so panel references and label
        // pointers from an earlier Show are dead after this line. The context is fresh as well:
        // loops that set `texts.gv` to 0 expect English texts again after their next Show.
        host_.emplace();
        host_->ShowPaths(path, "D:\\");
        return host_->left();
    }
    PanelHost& host() { return *host_; }
    const QImage& Canvas() { return host_->Canvas(0); }

    // Finds a row by its exact name and type; both are case-sensitive, so "MMP" is not "mmp". A
    // directory is looked up by its bare name, without the brackets it is drawn with. A missing
    // row is a non-fatal failure and the test continues with row 0.
    int Row(const std::string& name, const std::string& type) {
        const auto& rows = host_->left().rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name && rows[i].type == type) return static_cast<int>(i);
        ADD_FAILURE() << "no row " << name << " of type " << type;
        return 0;
    }

    // Left and right edge (exclusive) of a header column in canvas pixels.
    std::pair<int, int> Column(int column) {
        const auto& controls = host_->controls(0);
        const HeaderCell* header = controls.headers[static_cast<std::size_t>(column)];
        // The headers and the paint box are mapped to their common ancestor `half` and subtracted,
        // because a header's own x is relative to its parent and need not share the canvas's
        // origin.
        const int origin = controls.paintBox->mapTo(controls.half, QPoint(0, 0)).x();
        const int left = header->mapTo(controls.half, QPoint(0, 0)).x() - origin;
        return {left, left + header->width()};
    }
    // The pixels a text cell of the row covers, from `left` to `right` (exclusive).
    QRect Cell(int row, int left, int right) {
        const FilesPanel& panel = host_->left();
        const int y = (row - panel.topRow()) * panel.rowHeight() + 1;
        // This QRect constructor takes the bottom-right corner as inclusive, hence `right - 1`.
        // The intersection keeps later pixel reads inside the canvas; a row scrolled out of sight
        // gives an empty rectangle.
        return QRect(QPoint(left, y), QPoint(right - 1, y + panel.rowHeight() - 2))
            .intersected(Canvas().rect());
    }
    QRect NameCell(int row) {
        const auto [left, right] = Column(0);
        // The first 18 pixels of the name column hold the icon, and the text starts after them.
        return Cell(row, left + 18, right);
    }

    // Must match the font the panel draws with, or every comparison in Shows fails. It reads the
    // settings at each call, so it follows a test that changes the size. Without antialiasing each
    // text pixel has either the full colour or the background's, which is what makes exact colour
    // counts possible.
    QFont RowFont() {
        const auto& settings = host_->context().settings;
        QFont font(QString::fromStdString(settings.NameFontPanelObjFil));
        font.setStyleHint(QFont::SansSerif);
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPointSize(settings.SizeFontPanelObj);
        font.setBold(true);
        return font;
    }
    int TextWidth(const QString& text) {
        // Measures against the canvas as the paint device, so that the point size is turned into
        // pixels at the canvas's resolution. A trailing blank in `text` counts towards the width.
        return QFontMetrics(RowFont(), &Canvas()).horizontalAdvance(text);
    }

    // True when the region of the canvas shows exactly `text` drawn from the top-left corner of
    // `cell` on white, in the colour, cut at the cell's edges.
    bool Shows(const QRect& cell, const QString& text, const QColor& colour) {
        // Same size and format as the canvas, so cell coordinates can be used unchanged and
        // colours are stored in the same way in both images.
        QImage expected(Canvas().size(), Canvas().format());
        expected.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels of `expected` are read.
            QPainter painter(&expected);
            const QFont font = RowFont();
            painter.setFont(font);
            painter.setPen(colour);
            painter.setClipRect(cell);
            // drawText takes the baseline, not the top, so the font's ascent is added to the
            // cell's top line.
            painter.drawText(
                QPoint(cell.left(), cell.top() + QFontMetrics(font, &expected).ascent()), text);
        }
        // Only the cell is compared. White pixels count too, so extra drawing beside the text
        // makes the result false just as missing text does.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (Canvas().pixel(x, y) != expected.pixel(x, y)) return false;
        return true;
    }

    // Compares exact pixel values, so a shade that is nearly `colour` is not counted. `area` has
    // to lie inside the image, since QImage::pixel gives no usable value outside it.
    static int Count(const QImage& image, const QRect& area, const QColor& colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == colour.rgb()) ++n;
        return n;
    }
    // Counts the pixels that are neither `colour` nor white. In a cell of 150 pixels with 40 in
    // the colour and 110 white the result is 0. `colour` must not be white itself, or the white
    // pixels would be subtracted twice.
    static int CountOther(const QImage& image, const QRect& area, const QColor& colour) {
        return area.width() * area.height() - Count(image, area, colour) -
               Count(image, area, Qt::white);
    }

  private:
    // Declared before the host and so destroyed after it: the panels are gone before the drives
    // they list.
    TempDrives drives_;
    std::optional<PanelHost> host_;
};

// Each of the three kinds of file is drawn unmarked and marked, which gives six different text
// colours.
TEST_F(Drawing, RowsTakeTheColourOfTheirFlagWord) {
    File("C:\\Dir\\plain.txt");
    Mmp("C:\\Dir\\box.MMP", {{.name = "wall"}});
    Fixture("gif_anim12.gif", "C:\\Dir\\anim.gif");
    FilesPanel& panel = Show("C:\\Dir\\");
    struct Case {
        const char* name;
        const char* type;
        bool marked;
        QColor colour;
    };
    const Case cases[] = {
        {"plain", "txt", false, kBlack},   {"plain", "txt", true, kRed},
        {"anim", "gif", false, kDarkBlue}, {"anim", "gif", true, kMarkedFrames},
        {"box", "MMP", false, kDarkGreen}, {"box", "MMP", true, kOrange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.marked ? " marked" : ""));
        const int row = Row(c.name, c.type);
        if (c.marked)
            panel.MarkRow(row);
        else
            panel.UnmarkRow(row);
        // Draws the row explicitly after the change of mark, so the pixels read below belong to
        // the new state.
        panel.DrawRow(row);
        const QRect cell = NameCell(row);
        // The three checks complement each other: something is drawn in the colour, nothing in
        // another colour, and the shape is exactly the name without its type.
        EXPECT_GT(Count(Canvas(), cell, c.colour), 0);
        EXPECT_EQ(CountOther(Canvas(), cell, c.colour), 0);
        EXPECT_TRUE(Shows(cell, QString::fromLatin1(c.name), c.colour));
    }
}

// The brackets belong to the drawing only; the rows hold the plain names ".." and "Sub", by which
// Row finds them.
TEST_F(Drawing, DirectoriesShowTheirNameInBrackets) {
    Directory("C:\\Dir\\Sub");
    Show("C:\\Dir\\");
    EXPECT_TRUE(Shows(NameCell(Row("..", "<DIR>")), QStringLiteral("[..]"), kBlack));
    EXPECT_TRUE(Shows(NameCell(Row("Sub", "<DIR>")), QStringLiteral("[Sub]"), kBlack));
}

// A name cut at the cell ends in ".. "; one that fits with one blank to spare is drawn whole.
TEST_F(Drawing, TooLongNamesEndInAMarker) {
    File("C:\\Dir\\fit.txt");
    FilesPanel& panel = Show("C:\\Dir\\");
    const int row = Row("fit", "txt");
    // The trailing blank is the one to spare: a name is drawn whole only if its width plus one
    // blank fits. The loop tries exactly that width and then one pixel less, on either side of the
    // limit.
    const int needed = TextWidth(QStringLiteral("fit "));
    const int ellipsis = TextWidth(QStringLiteral(".. "));
    for (const int spare : {0, -1}) {
        SCOPED_TRACE(spare);
        panel.SetColumnWidth(0, 18 + needed + spare);
        panel.RedrawRows();
        const auto [left, right] = Column(0);
        // Makes sure the header really took the requested width, since the loop depends on single
        // pixels.
        ASSERT_EQ(right - (left + 18), needed + spare);
        // The marker starts at `right - ellipsis + 1`, so the last pixel column of its trailing
        // blank is cut off. With a marker 12 pixels wide and a right edge of 60 it covers columns
        // 49 to 59. The maximum keeps it from starting before its column.
        const int markerLeft = std::max(left, right - ellipsis + 1);
        const QRect marker = Cell(row, markerLeft, right);
        if (spare == 0) {
            EXPECT_TRUE(Shows(NameCell(row), QStringLiteral("fit"), kBlack));
            EXPECT_FALSE(Shows(marker, QStringLiteral(".. "), kBlack));
        } else {
            // Left of the marker the beginning of the name stays visible, cut where the marker
            // starts.
            EXPECT_TRUE(Shows(Cell(row, left + 18, markerLeft), QStringLiteral("fit"), kBlack));
            EXPECT_TRUE(Shows(marker, QStringLiteral(".. "), kBlack));
        }
    }
}

TEST_F(Drawing, LongTypesAndSizesAreCutToo) {
    File("C:\\Dir\\a.longextension", 1234567);
    FilesPanel& panel = Show("C:\\Dir\\");
    // Widths of 20 and 25 pixels are too narrow for the long type and the seven digits, so both
    // cells need the marker.
    panel.SetColumnWidth(1, 20);
    panel.SetColumnWidth(2, 25);
    panel.RedrawRows();
    const int row = Row("a", "longextension");
    // The row keeps the size as plain digits without grouping, and this is the text that gets cut.
    ASSERT_EQ(panel.rows()[static_cast<std::size_t>(row)].size, "1234567");
    const int ellipsis = TextWidth(QStringLiteral(".. "));
    for (const int column : {1, 2}) {
        SCOPED_TRACE(column);
        const auto [left, right] = Column(column);
        // The maximum matters in columns this narrow: with a width of 20 and a marker of 22
        // pixels, `right - 22 + 1` would lie one pixel before `left`.
        const int markerLeft = std::max(left, right - ellipsis + 1);
        EXPECT_TRUE(Shows(Cell(row, markerLeft, right), QStringLiteral(".. "), kBlack));
    }
}

TEST_F(Drawing, TheMaskColumnShowsTheAssignedMasksFileName) {
    File("C:\\Dir\\wall.bmp");
    File("C:\\Dir\\mask.bmp");
    FilesPanel& panel = Show("C:\\Dir\\");
    const int row = Row("wall", "bmp");
    const auto [left, right] = Column(4);
    // The mask's name starts 3 pixels into its column.
    const QRect cell = Cell(row, left + 3, right);
    // No black pixels and none of another colour together mean that the whole cell is white before
    // a mask is assigned.
    EXPECT_EQ(CountOther(Canvas(), Cell(row, left, right), kBlack), 0);
    EXPECT_EQ(Count(Canvas(), Cell(row, left, right), kBlack), 0);

    host().context().alphaMasks.Assign("C:\\Dir\\wall.bmp", "C:\\Dir\\mask.bmp");
    // The assignment is made directly in the context's store, so the row is drawn again by hand
    // before its pixels are read.
    panel.DrawRow(row);
    EXPECT_TRUE(Shows(cell, QStringLiteral("mask.bmp"), kBlack));
    // Nothing is drawn into the 3-pixel strip before the text.
    EXPECT_EQ(Count(Canvas(), Cell(row, left, left + 3), kBlack), 0);
}

// The dotted red frame of the current panel, and the white line that erases it.
TEST_F(Drawing, TheCursorFrameIsDrawnAndErased) {
    File("C:\\Dir\\a.txt");
    File("C:\\Dir\\b.txt");
    FilesPanel& panel = Show("C:\\Dir\\");
    // Row 0 is the parent "..", so the cursor now stands on a.txt, with a row above it and one
    // below.
    panel.MoveCursorTo(1);
    ASSERT_TRUE(panel.cursorShown());
    const int rh = panel.rowHeight();
    const int w = Canvas().width();
    // Past the icons, which may reach onto the line below their row.
    const QRect top(20, rh, w - 21, 1);
    // The frame's bottom line is the line above the next row's cell. With a row height of 16 the
    // top line is at y 16, the bottom at 32, and the right edge runs from 17 to 31 in the last
    // pixel column.
    const QRect bottom(20, 2 * rh, w - 21, 1);
    const QRect right(w - 1, rh + 1, 1, rh - 1);
    for (const QRect& line : {top, bottom, right}) {
        EXPECT_GT(Count(Canvas(), line, kRed), 0);
        EXPECT_GT(Count(Canvas(), line, Qt::white), 0) << "the frame is dotted";
    }
    // No frame on the other panel, and none around the rows the cursor is not on.
    EXPECT_EQ(Count(host().Canvas(1), host().Canvas(1).rect(), kRed), 0);
    EXPECT_EQ(Count(Canvas(), QRect(20, 0, w - 21, 1), kRed), 0);

    // Losing the focus must leave no red on any of the three lines, and Focus has to bring the
    // frame back without a redraw of the rows.
    panel.Unfocus();
    for (const QRect& line : {top, bottom, right})
        EXPECT_EQ(Count(Canvas(), line, kRed), 0);
    panel.Focus();
    EXPECT_GT(Count(Canvas(), top, kRed), 0);
}

TEST_F(Drawing, RowsAreAtLeastSixteenPixelsHigh) {
    File("C:\\Dir\\a.txt");
    File("C:\\Dir\\b.txt");
    FilesPanel& panel = Show("C:\\Dir\\");
    // Sizes 6 and 24 are checked below to lie on either side of the 16-pixel minimum, so both
    // outcomes of the maximum are exercised whatever font the system supplies.
    for (const int points : {6, 8, 24}) {
        SCOPED_TRACE(points);
        host().context().settings.SizeFontPanelObj = points;
        // The new size takes effect with this redraw; `rowHeight` and the cells computed from it
        // are read only afterwards.
        panel.RedrawRows();
        const int textHeight = QFontMetrics(RowFont(), &Canvas()).height();
        EXPECT_EQ(panel.rowHeight(), std::max(16, textHeight));
        if (points == 6) {
            EXPECT_LT(textHeight, 16);
        }
        if (points == 24) {
            EXPECT_GT(textHeight, 16);
        }
        // The rows follow the height: the last row's name is drawn in its own cell.
        const int row = Row("b", "txt");
        EXPECT_TRUE(Shows(NameCell(row), QStringLiteral("b"), kBlack));
    }
}

// Sizes from a damaged settings file still give rows that can be drawn: no size is taken as the
// default size, a negative one as a pixel height, a huge one is held to 200 points.
TEST_F(Drawing, DamagedFontSizesStillGiveRows) {
    File("C:\\Dir\\a.txt");
    FilesPanel& panel = Show("C:\\Dir\\");
    // The last value is the smallest int. It is written as a subtraction because 2147483648 does
    // not fit an int, so its negation would not be an int literal.
    for (const int size : {0, -12, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(size);
        host().context().settings.SizeFontPanelObj = size;
        panel.RedrawRows();
        EXPECT_GE(panel.rowHeight(), 16);
        EXPECT_LT(panel.rowHeight(), 400);
        // Only looks for black pixels and doesn't compare shapes: RowFont passes the setting on
        // unchanged and has no rule for such sizes.
        EXPECT_GT(Count(Canvas(), NameCell(Row("a", "txt")), kBlack), 0);
    }
}

// Below the last row the canvas is white, also when a longer listing was drawn there before.
TEST_F(Drawing, BelowTheLastRowTheCanvasIsWhite) {
    for (int i = 0; i < 5; ++i)
        File("C:\\Long\\f" + std::to_string(i) + ".txt");
    File("C:\\Short\\only.txt");
    FilesPanel& panel = Show("C:\\Long\\");
    const int rh = panel.rowHeight();
    // Confirms that the long listing really put text where the short one has no rows; otherwise
    // the white check below would prove nothing.
    ASSERT_GT(Count(Canvas(), QRect(0, 2 * rh + 1, 200, 3 * rh), kBlack), 0);
    panel.SetPath("C:\\Short\\");
    // The short listing has two rows, the parent and one file, so the area starts just after the
    // line at `2 * rh` and reaches the bottom of the canvas.
    const QRect below(0, 2 * rh + 1, Canvas().width(), Canvas().height() - 2 * rh - 1);
    EXPECT_EQ(Count(Canvas(), below, Qt::white), below.width() * below.height());
}

TEST_F(Drawing, StatusLineCountsAndSumsTheRowsAfterTheParent) {
    File("C:\\S\\a.txt", 1000);
    File("C:\\S\\b.txt", 2000);
    File("C:\\S\\c.txt", 3000);
    FilesPanel& panel = Show("C:\\S\\");
    panel.MarkRow(Row("b", "txt"));
    panel.MarkRow(Row("c", "txt"));
    const QLabel* status = host().controls(0).statusLine;
    panel.UpdateStatusLine();
    // Bytes are summed first and divided by 1024 afterwards, rounding down: 6000 gives 5 k and the
    // marked 5000 give 4 k. Rounding each file by itself would give 3 k for both. The parent row
    // is not among the 3 files.
    EXPECT_EQ(status->text().toStdString(), "4 of 5 k in 2 of 3 files selected");
    // With `gv` at 0 the texts are Russian. The label keeps its old text until it is updated.
    host().context().texts.gv = 0;
    panel.UpdateStatusLine();
    EXPECT_EQ(status->text().toStdString(), "4 из 5 k в 2 из 3 файлов отмечено");
}

// A mark that a command puts on the cursor row itself shows in the status line at once: Space,
// and an operation started with nothing marked (seen while its question is asked).
TEST_F(Drawing, StatusLineCountsTheMarkACommandPutsOnTheCursorRow) {
    File("C:\\M\\a.txt", 2048);
    File("C:\\M\\b.txt", 1024);
    const struct {
        const char* name;
        std::function<void(FilesPanel&)> act;
    } cases[] = {
        {"Space",
         [](FilesPanel& panel) {
             bool handled = false;
             panel.HandleAppMessage({FilesPanel::AppMessage::Kind::KeyDown, Qt::Key_Space, 1},
                                    handled);
         }},
        {"a copy with nothing marked",
         [](FilesPanel& panel) { panel.RunOperation(FilesPanel::OP_COPY); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilesPanel& panel = Show("C:\\M\\");
        const QLabel* status = host().controls(0).statusLine;
        std::vector<std::string> seen;
        // Stands in for the message box: it records the status line at the moment of the question
        // and answers Cancel, so nothing is copied.
        host().context().messageBox = [&](const panels::PanelContext::MessageRequest&) {
            seen.push_back(status->text().toStdString());
            return static_cast<int>(QMessageBox::Cancel);
        };
        panel.Focus();
        panel.MoveCursorTo(Row("b", "txt"));
        ASSERT_EQ(status->text().toStdString(), "0 of 3 k in 0 of 2 files selected");
        c.act(panel);
        // Space asks no question, so its status line is read after the command instead. Where
        // there were questions, only the text seen at the first one counts.
        if (seen.empty()) seen.push_back(status->text().toStdString());
        EXPECT_EQ(seen.front(), "1 of 3 k in 1 of 2 files selected");
    }
}

TEST_F(Drawing, StatusLineOfThirtyFilesOfFiveMegabytes) {
    // Each of the 29 files gets 163840 bytes and the last one the remaining 491520, so the total
    // is exactly 5242880 bytes, or 5120 k.
    const std::size_t each = 5 * 1024 * 1024 / 32;
    for (int i = 0; i < 29; ++i)
        File("C:\\M\\f" + std::to_string(i) + ".bin", each);
    File("C:\\M\\last.bin", 5 * 1024 * 1024 - 29 * each);
    FilesPanel& panel = Show("C:\\M\\");
    panel.UpdateStatusLine();
    EXPECT_EQ(host().controls(0).statusLine->text().toStdString(),
              "0 of 5120 k in 0 of 30 files selected");
}

// The word after the count follows the count's last digit only.
// Sizes are summed in 64 bits: two files of 3 GB do not wrap the total.
TEST_F(Drawing, StatusLineSumsSizesBeyondFourGigabytes) {
    // The shift is done in the wide type because 3 << 30 overflows an int. One file has 3221225472
    // bytes, or 3145728 k. The sum of both, 6442450944, is above 2^32; wrapped to 32 bits it would
    // show as 2097152 k instead of 6291456.
    const std::uintmax_t threeGb = std::uintmax_t{3} << 30;
    for (const char* name : {"C:\\Big\\a.bin", "C:\\Big\\b.bin"}) {
        File(name, 0);
        fs::resize_file(Native(name), threeGb);  // sparse: takes no room
    }
    FilesPanel& panel = Show("C:\\Big\\");
    panel.MarkRow(Row("a", "bin"));
    panel.UpdateStatusLine();
    EXPECT_EQ(host().controls(0).statusLine->text().toStdString(),
              "3145728 of 6291456 k in 1 of 2 files selected");
}

TEST_F(Drawing, StatusLineWordFollowsTheLastDigit) {
    struct Case {
        int files;
        const char* russian;
    };
    // 11 ends in 1 and takes the same word as 1 and 21, while 12 and 30 take the other. There is
    // no exception for the numbers from 11 to 19.
    for (const Case c : {Case{1, "файла"}, Case{11, "файла"}, Case{21, "файла"}, Case{12, "файлов"},
                         Case{30, "файлов"}}) {
        SCOPED_TRACE(c.files);
        // Each count has its own directory, so the files of one round do not add to the next.
        const std::string dir = "C:\\N" + std::to_string(c.files) + "\\";
        for (int i = 0; i < c.files; ++i)
            File(dir + "f" + std::to_string(i) + ".txt", 0);
        FilesPanel& panel = Show(dir);
        const QLabel* status = host().controls(0).statusLine;
        const std::string count = std::to_string(c.files);
        panel.UpdateStatusLine();
        EXPECT_EQ(status->text().toStdString(), "0 of 0 k in 0 of " + count + " files selected");
        host().context().texts.gv = 0;
        panel.UpdateStatusLine();
        EXPECT_EQ(status->text().toStdString(),
                  "0 из 0 k в 0 из " + count + " " + c.russian + " отмечено");
    }
}

TEST_F(Drawing, StatusLineInsideAContainerCountsImages) {
    Mmp("C:\\T\\one.MMP", {{.name = "wall"}});
    Mmp("C:\\T\\two.MMP", {{.name = "wall"}, {.name = "roof"}});
    struct Case {
        const char* path;
        const char* english;
        const char* russian;
    };
    // The "::" after the file name opens the container, so the rows are its images and the line
    // counts images instead of files.
    for (const Case c : {Case{"C:\\T\\one.MMP::", "1 image", "1 изображение"},
                         Case{"C:\\T\\two.MMP::", "2 images", "2 изображений"}}) {
        SCOPED_TRACE(c.path);
        FilesPanel& panel = Show(c.path);
        ASSERT_TRUE(panel.inContainer());
        const QLabel* status = host().controls(0).statusLine;
        panel.UpdateStatusLine();
        // Only the end of the line is compared, which leaves the kilobyte figures open.
        EXPECT_TRUE(status->text().endsWith(QString::fromUtf8(c.english) + " selected"))
            << status->text().toStdString();
        host().context().texts.gv = 0;
        panel.UpdateStatusLine();
        EXPECT_TRUE(status->text().endsWith(QString::fromUtf8(c.russian) + " отмечено"))
            << status->text().toStdString();
    }
}

TEST_F(Drawing, RowSizeIsTheNumberBeforeTheDimensions) {
    Directory("C:\\Z\\Sub");
    File("C:\\Z\\a.txt", 1500);
    FilesPanel& panel = Show("C:\\Z\\");
    // A file gives its size in bytes. Directories and the parent row give 0, so they add nothing
    // to a sum over the rows.
    EXPECT_EQ(panel.RowSize(Row("a", "txt")), 1500);
    EXPECT_EQ(panel.RowSize(Row("Sub", "<DIR>")), 0);
    EXPECT_EQ(panel.RowSize(Row("..", "<DIR>")), 0);
}

TEST_F(Drawing, FreeSpaceLineNamesTheDriveAndItsKilobytes) {
    FilesPanel& panel = Show("C:\\");
    const QLabel* line = host().controls(0).freeSpaceLine;
    std::smatch match;
    std::string text = line->text().toStdString();
    // The figures depend on the machine, so only the wording is fixed and the numbers are checked
    // against each other. `match` points into `text`, which therefore must not change until the
    // last use of `match`.
    ASSERT_TRUE(std::regex_match(text, match,
                                 std::regex(R"(On the device C:\\ (\d+) of (\d+) Kbytes free)")))
        << text;
    EXPECT_LE(std::stoull(match[1]), std::stoull(match[2]));
    EXPECT_GT(std::stoull(match[2]), 0u);
    host().context().texts.gv = 0;
    panel.UpdateFreeSpace();
    text = line->text().toStdString();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(На диске C:\\ \d+ из \d+ Кбайт свободно)")))
        << text;
}

TEST_F(Drawing, PathLinesShowWhichPanelIsCurrent) {
    Directory("C:\\Dir");
    Show("C:\\Dir\\");
    const QLabel* left = host().controls(0).pathLine;
    const QLabel* right = host().controls(1).pathLine;
    // The current panel's path line has the application's highlight colour as its background; the
    // other line only has to differ from it.
    const QColor active = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(left->text().toStdString(), "C:\\Dir\\");
    EXPECT_EQ(right->text().toStdString(), "D:\\");
    EXPECT_EQ(left->palette().color(QPalette::Window), active);
    EXPECT_NE(right->palette().color(QPalette::Window), active);
    // Making one panel active has to recolour both path lines, so the left one is checked again
    // too.
    host().right().MakeActive();
    EXPECT_NE(left->palette().color(QPalette::Window), active);
    EXPECT_EQ(right->palette().color(QPalette::Window), active);
}

TEST_F(Drawing, TheSortColumnsHeaderIsLowered) {
    FilesPanel& panel = Show("C:\\");
    const auto& headers = host().controls(0).headers;
    ASSERT_EQ(panel.sortColumn(), 0);
    EXPECT_TRUE(headers[0]->IsLowered());
    panel.SetSortColumn(1);
    EXPECT_TRUE(headers[1]->IsLowered());
    EXPECT_EQ(headers[1]->Colour(), QColor(0xFF, 0xFB, 0xF0));
    // The former sort column gets the look Space, not the look Designed that columns 2 to 4 keep
    // throughout.
    EXPECT_EQ(headers[0]->CurrentLook(), HeaderCell::Look::Space);
    for (const int never : {2, 3, 4})
        EXPECT_EQ(headers[static_cast<std::size_t>(never)]->CurrentLook(),
                  HeaderCell::Look::Designed);
}

// The sort column's header also carries an arrow, drawn in its caption's colour at its right end,
// and the arrow moves with the sort column (Ctrl-F3, Ctrl-F4 and their menu items).
TEST_F(Drawing, TheSortColumnsHeaderShowsAnArrowThatFollowsTheSortKeys) {
    FilesPanel& panel = Show("C:\\");
    const auto& headers = host().controls(0).headers;
    // Dark pixels of the header's arrow place, as the header paints itself.
    const auto arrowPixels = [&](int column) {
        HeaderCell* header = headers[static_cast<std::size_t>(column)];
        const QRect place = header->SortArrowRect();
        EXPECT_FALSE(place.isEmpty()) << column;
        // Grabbing renders the header into an image of its own, because the headers are widgets
        // and not part of the rows canvas.
        const QImage image = header->grab().toImage();
        int dark = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100) ++dark;
        return dark;
    };
    // Sorted by name at first, then by type, then by name again.
    const struct {
        int column;
        int sorted;
    } steps[] = {{-1, 0}, {1, 1}, {0, 0}};
    for (const auto& step : steps) {
        if (step.column >= 0) panel.SetSortColumn(step.column);
        ASSERT_EQ(panel.sortColumn(), step.sorted);
        // Swaps 0 and 1, the two columns sorted by here. The header not sorted by must have an
        // arrow place too, but with no dark pixel in it.
        const int other = 1 - step.sorted;
        EXPECT_GT(arrowPixels(step.sorted), 4) << "sorted by " << step.sorted;
        EXPECT_EQ(arrowPixels(other), 0) << "sorted by " << step.sorted;
        EXPECT_TRUE(headers[static_cast<std::size_t>(step.sorted)]->ShowsSortArrow());
        for (int column = 0; column < 5; ++column) {
            if (column != step.sorted) {
                EXPECT_FALSE(headers[static_cast<std::size_t>(column)]->ShowsSortArrow());
            }
        }
    }
}

// The thumb is hidden while every row fits, spans the rows' share of the track, never gets
// shorter than 12 pixels and reaches the down button on the last page.
TEST_F(Drawing, TheThumbFollowsTheRowsPaintBox) {
    File("C:\\Few\\a.txt");
    for (int i = 0; i < 100; ++i)
        File("C:\\Some\\f" + std::to_string(i) + ".txt", 0);
    for (int i = 0; i < 3000; ++i)
        File("C:\\Many\\f" + std::to_string(i) + ".txt", 0);
    FilesPanel& panel = Show("C:\\Few\\");
    const auto& controls = host().controls(0);
    const QWidget* thumb = controls.scrollThumb;
    EXPECT_TRUE(thumb->isHidden());

    const int upBottom = controls.scrollUp->y() + controls.scrollUp->height();
    const int downTop = controls.scrollDown->y();
    // One pixel stays free at each end between the thumb and the buttons, hence the 2. The thumb
    // starts at `upBottom + 1` and on the last page ends at `downTop - 1`.
    const int track = downTop - upBottom - 2;
    const int height = controls.paintBox->height();
    panel.SetPath("C:\\Some\\");
    ASSERT_FALSE(thumb->isHidden());
    // The 100 files and the parent row make 101 rows. With rows of 16 pixels, a paint box of 404
    // and a track of 400, the thumb is 404 / 1616 * 400 = 100 pixels high, rounded down.
    const double rows = 101.0 * panel.rowHeight();
    EXPECT_EQ(thumb->height(), static_cast<int>(height / rows * track));
    EXPECT_EQ(thumb->y(), upBottom + 1);
    // Asks for far more rows than there are; the scrolling has to stop at the last page, with the
    // thumb at its lowest place.
    panel.ScrollBy(1000);
    EXPECT_EQ(thumb->y() + thumb->height(), downTop - 1);

    panel.SetPath("C:\\Many\\");
    // With 3001 rows the share of the track would be only a few pixels (3 with the sizes above),
    // so the minimum height applies.
    EXPECT_EQ(thumb->height(), 12);
    panel.ScrollBy(100000);
    EXPECT_EQ(thumb->y() + thumb->height(), downTop - 1);
}
// A resized window gives the paint box a canvas of its new size, with the rows drawn again.
TEST_F(Drawing, AResizedPaintBoxIsDrawnAgain) {
    File("C:\\Dir\\a.txt");
    Show("C:\\Dir\\");
    const auto& controls = host().controls(0);
    for (const QSize size : {QSize(700, 400), QSize(900, 700)}) {
        SCOPED_TRACE(size.width());
        host().window().resize(size);
        // The resize reaches the paint box through events, so they are processed before the canvas
        // is read.
        ProcessEvents();
        EXPECT_EQ(Canvas().size(), controls.paintBox->size());
        EXPECT_TRUE(Shows(NameCell(Row("a", "txt")), QStringLiteral("a"), kBlack));
    }
}

}  // namespace
}  // namespace texorel::test
