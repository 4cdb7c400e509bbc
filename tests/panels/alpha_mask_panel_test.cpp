// The alpha-mask commands on the two panels: the marks of the panels paired in row order, the
// marks left behind, the Mask column drawn from the assignments, and the clearing commands.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "fileops/alpha_mask_list.h"
#include "panel_host.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using fileops::AlphaMaskEntry;
using panels::FilesPanel;
using Entries = std::vector<AlphaMaskEntry>;

const fs::path kFixtures = TEXOREL_FIXTURES;

// Each test starts with the same files: on C: three images, a folder and a text file, on D: two
// images and two containers, one of them without images. SetUp writes them before a test calls
// Show(), so the panels find them when they list their folders.
class AlphaMaskPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"})
            Image("C:\\Img\\" + std::string(name) + ".bmp");
        fs::create_directories(TempDrives::Native("C:\\Img\\Sub"));
        WriteBytes(TempDrives::Native("C:\\Img\\notes.txt"), Bytes{'t', 'x', 't'});
        Image("D:\\Masks\\m1.bmp");
        Image("D:\\Masks\\m2.bmp");
        WriteBytes(TempDrives::Native("D:\\Tex.MMP"),
                   MmpBytes({{.name = "wall"}, {.name = "sky"}}));
        WriteBytes(TempDrives::Native("D:\\Empty.MMP"), MmpBytes({}));
    }
    // Copies one fixture picture to a program path, creating its folders first. The copy throws if
    // the target already exists, so each path can be made once per test.
    static void Image(const std::string& program) {
        const std::string native = TempDrives::Native(program);
        fs::create_directories(fs::path(native).parent_path());
        fs::copy_file(kFixtures / "bmp24.bmp", native);
    }

    // The left panel shows `left`, the right one `right`; `active` is the current panel.
    PanelHost& Show(const std::string& left, const std::string& right, int active) {
        // A second call destroys the earlier host before making the new one, so references taken
        // from the earlier one must not be used again.
        host_.emplace();
        host_->ShowPaths(left, right, active);
        return *host_;
    }

    // Rows are found by their shown name, without the extension: "a" stands for a.bmp. A missing
    // name records a failure and returns row 0, so the test goes on with the wrong row instead of
    // an index out of range.
    static int Row(const FilesPanel& panel, const std::string& name) {
        const auto& rows = panel.rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    static void Mark(FilesPanel& panel, const std::vector<std::string>& names) {
        for (const std::string& name : names)
            panel.MarkRow(Row(panel, name));
        panel.RedrawRows();
    }
    // The names come in row order, whatever order they were marked in.
    static std::vector<std::string> Marked(const FilesPanel& panel) {
        std::vector<std::string> names;
        for (const auto& row : panel.rows())
            if (row.flags[0] == 'Y') names.push_back(row.name);
        return names;
    }

    // The pixels of the row's Mask cell that are not white: none when the column is empty. The
    // cell's outer pixels are left out: the cursor frame crosses them.
    int MaskInk(int panelIndex, const std::string& name) {
        const FilesPanel& panel = host_->panel(panelIndex);
        const auto& controls = host_->controls(panelIndex);
        const QWidget* header = controls.headers[4];
        // The header and the paint box have different parents, so both positions are mapped to the
        // half they share. The difference is the column's left edge in the paint box's own
        // coordinates, which the canvas uses too.
        const int origin = controls.paintBox->mapTo(controls.half, QPoint(0, 0)).x();
        const int left = header->mapTo(controls.half, QPoint(0, 0)).x() - origin;
        // Rows are counted from the first visible one. With a row height of 16, the third visible
        // row starts at 2 * 16, and the 1 skips its top line.
        const int y = (Row(panel, name) - panel.topRow()) * panel.rowHeight() + 1;
        const QImage& canvas = host_->Canvas(panelIndex);
        // A row scrolled out of view leaves an empty rectangle and so counts no ink, just like an
        // empty cell. The row must be visible for a result of 0 to say something about the
        // assignment.
        const QRect cell = QRect(left, y, header->width(), panel.rowHeight() - 1)
                               .intersected(canvas.rect())
                               .adjusted(2, 2, -2, -2);
        int ink = 0;
        for (int py = cell.top(); py <= cell.bottom(); ++py)
            for (int px = cell.left(); px <= cell.right(); ++px)
                if (canvas.pixelColor(px, py) != QColor(Qt::white)) ++ink;
        return ink;
    }

    // This refers to the live list of the current host, so it needs an earlier Show() and reflects
    // later commands.
    const Entries& Masks() { return host_->context().alphaMasks.Entries(); }

    // Declared before the host, the drives are destroyed after it and exist as long as the panels
    // do.
    TempDrives drives_;
    std::optional<PanelHost> host_;
};

TEST_F(AlphaMaskPanel, TheCurrentPanelsMarkedRowsBecomeTheMasksInRowOrderAndAreShown) {
    PanelHost& host = Show("C:\\Img\\", "D:\\Masks\\", 1);
    Mark(host.left(), {"a", "b", "c"});
    Mark(host.right(), {"m1", "m2"});
    ASSERT_EQ(MaskInk(0, "a"), 0);

    host.right().AssignAlphaMasks();
    // In each pair the image comes first and its mask second. Three images meet two masks, so the
    // pairing stops after the second pair and "c" gets none.
    EXPECT_EQ(Masks(), (Entries{{"C:\\Img\\a.bmp", "D:\\Masks\\m1.bmp"},
                                {"C:\\Img\\b.bmp", "D:\\Masks\\m2.bmp"}}));
    EXPECT_GT(MaskInk(0, "a"), 0);
    EXPECT_GT(MaskInk(0, "b"), 0);
    EXPECT_EQ(MaskInk(0, "c"), 0);
    // The marks stay as they were.
    EXPECT_EQ(Marked(host.left()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Marked(host.right()), (std::vector<std::string>{"m1", "m2"}));

    // Run from the panel of the images, the direction turns: the images become the masks.
    host.left().AssignAlphaMasks();
    // Find() takes the image and returns its mask. The current panel supplies the masks, so now
    // "a" is the mask of m1, the reverse of the first run. The third mark again has no partner.
    EXPECT_EQ(host.context().alphaMasks.Find("D:\\Masks\\m1.bmp"), "C:\\Img\\a.bmp");
    EXPECT_EQ(host.context().alphaMasks.Find("D:\\Masks\\m2.bmp"), "C:\\Img\\b.bmp");
    EXPECT_GT(MaskInk(1, "m1"), 0);
}

TEST_F(AlphaMaskPanel, RowsThatAreNoImagesAreUnmarkedOnBothPanelsAndTakeNoPart) {
    PanelHost& host = Show("C:\\Img\\", "D:\\Tex.MMP::", 1);
    // The folder and the text file are marked along with one image. If they were counted before
    // being dropped, "b" would not meet "sky", the one image marked on the other side.
    Mark(host.left(), {"Sub", "notes", "b"});
    Mark(host.right(), {"..", "sky"});

    host.right().AssignAlphaMasks();
    EXPECT_EQ(Masks(), (Entries{{"C:\\Img\\b.bmp", "D:\\Tex.MMP::sky"}}));
    EXPECT_EQ(Marked(host.left()), (std::vector<std::string>{"b"}));
    EXPECT_EQ(Marked(host.right()), (std::vector<std::string>{"sky"}));
    EXPECT_GT(MaskInk(0, "b"), 0);
}

TEST_F(AlphaMaskPanel, AContainerWithoutImagesEndsTheCommandWithItsRowsUnmarked) {
    PanelHost& host = Show("C:\\Img\\", "D:\\Empty.MMP::", 1);
    // The container's one marked row is the parent row. Once that is unmarked there is no mask to
    // assign, and the mark on the image panel must survive the early end.
    Mark(host.left(), {"a"});
    Mark(host.right(), {".."});

    host.right().AssignAlphaMasks();
    EXPECT_TRUE(Masks().empty());
    EXPECT_TRUE(Marked(host.right()).empty());
    EXPECT_EQ(Marked(host.left()), (std::vector<std::string>{"a"}));
}

TEST_F(AlphaMaskPanel, WithNothingMarkedTheCursorRowOfTheCurrentPanelIsTheMask) {
    PanelHost& host = Show("C:\\Img\\", "D:\\Masks\\", 1);
    Mark(host.left(), {"c"});
    host.right().MoveCursorTo(Row(host.right(), "m2"));

    host.right().AssignAlphaMasks();
    EXPECT_EQ(Masks(), (Entries{{"C:\\Img\\c.bmp", "D:\\Masks\\m2.bmp"}}));
    // The cursor row used in place of marks is left marked by the command.
    EXPECT_EQ(Marked(host.right()), (std::vector<std::string>{"m2"}));
}

TEST_F(AlphaMaskPanel, ClearingRemovesTheMarkedRowsOrTheCursorRowOrEveryAssignment) {
    PanelHost& host = Show("C:\\Img\\", "D:\\Masks\\", 0);
    fileops::AlphaMaskList& list = host.context().alphaMasks;
    for (const char* name : {"a", "b", "c"})
        list.Assign("C:\\Img\\" + std::string(name) + ".bmp", "D:\\Masks\\m1.bmp");
    // This fourth assignment belongs to a row of the right panel, so that clearing everything from
    // the left one has something to erase there.
    list.Assign("D:\\Masks\\m2.bmp", "C:\\Img\\a.bmp");
    // The list is filled directly rather than by a panel command, so both panels are redrawn here
    // before the ink is measured.
    host.left().RedrawRows();
    host.right().RedrawRows();
    ASSERT_GT(MaskInk(0, "a"), 0);

    // Marked rows: only theirs go, and the column shows it at once.
    Mark(host.left(), {"a"});
    host.left().ClearSelectedAlphaMasks();
    // Of the four assignments only that of "a" is gone. Its mark stays, which is why the next step
    // has to unmark the row before it can test the cursor.
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(MaskInk(0, "a"), 0);
    EXPECT_GT(MaskInk(0, "b"), 0);
    EXPECT_EQ(Marked(host.left()), (std::vector<std::string>{"a"}));

    // Nothing marked: only the cursor row's.
    host.left().UnselectAll();
    host.left().MoveCursorTo(Row(host.left(), "c"));
    host.left().ClearSelectedAlphaMasks();
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(MaskInk(0, "c"), 0);
    EXPECT_GT(MaskInk(0, "b"), 0);
    // Unlike assigning, clearing by the cursor row does not mark that row.
    EXPECT_TRUE(Marked(host.left()).empty());

    // Everything, and both panels are drawn again.
    host.left().ClearAllAlphaMasks();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(MaskInk(0, "b"), 0);
    EXPECT_EQ(MaskInk(1, "m2"), 0);
}

}  // namespace
}  // namespace texorel::test
