// The controls of a half: their designer names, the header layout, and the row icons.
#include <filesystem>
#include <fstream>
#include <string>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "panels/header_cell.h"
#include "panels/paint_box.h"
#include "panels/row_icons.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

using panels::HeaderCell;

// Each name is looked up in both halves: it must be found in its own and be missing from the
// other, which catches two controls with swapped names. The search goes through all levels of
// children, so it does not check which panel a control sits in.
TEST(PanelControls, EveryControlHasItsDesignerName) {
    TempDrives drives;
    PanelHost host;
    const char* left[] = {"Panel4",  "Panel33", "Panel32", "BitBtn1",   "BitBtn2", "Panel6",
                          "Label2",  "Label3",  "Panel8",  "Panel9",    "Panel10", "Panel11",
                          "Panel12", "Panel13", "Panel14", "PaintBox1", "Panel22", "Panel24",
                          "Panel25", "Panel26", "Panel31"};
    const char* right[] = {"Panel5",  "Panel34", "Panel35", "BitBtn3",   "BitBtn4", "Panel7",
                           "Label4",  "Label5",  "Panel15", "Panel16",   "Panel17", "Panel18",
                           "Panel19", "Panel20", "Panel21", "PaintBox2", "Panel23", "Panel27",
                           "Panel28", "Panel29", "Panel30"};
    QWidget* halves[2] = {host.controls(0).half, host.controls(1).half};
    EXPECT_EQ(halves[0]->objectName(), "Panel1");
    EXPECT_EQ(halves[1]->objectName(), "Panel2");
    for (const char* name : left) {
        EXPECT_NE(halves[0]->findChild<QWidget*>(name), nullptr) << name;
        EXPECT_EQ(halves[1]->findChild<QWidget*>(name), nullptr) << name;
    }
    for (const char* name : right) {
        EXPECT_NE(halves[1]->findChild<QWidget*>(name), nullptr) << name;
        EXPECT_EQ(halves[0]->findChild<QWidget*>(name), nullptr) << name;
    }
    const auto& c = host.controls(0);
    EXPECT_EQ(c.rootButton->text(), "/");
    EXPECT_EQ(c.upButton->text(), "..");
    // A button without focus leaves the keyboard with the control that had it when the button is
    // clicked.
    EXPECT_EQ(c.rootButton->focusPolicy(), Qt::NoFocus);
    // The paint box sits one pixel inside the rows area, the scroll track at its right.
    EXPECT_EQ(c.paintBox->pos(), QPoint(1, 1));
    // The right edge of a QRect is its last pixel, x + width - 1. In an area 200 wide the last
    // column is 199, so 198 leaves the one-pixel border free.
    EXPECT_EQ(c.scrollTrack->geometry().right(), c.rowsArea->width() - 2);
    EXPECT_LT(c.paintBox->geometry().right(), c.scrollTrack->x());
    EXPECT_EQ(c.headers[2]->Alignment(), Qt::AlignHCenter);
    EXPECT_EQ(c.headers[4]->Alignment(), Qt::AlignLeft);
    EXPECT_EQ(c.headers[0]->height(), 16);
    EXPECT_EQ(c.statusLine->height(), 16);
}

TEST(PanelControls, HeadersAreLaidOutByTheirWidthsAndTheLastFillsTheRest) {
    TempDrives drives;
    PanelHost host;
    // The widths are set through the left panel alone, but the loop expects them on both: the
    // column widths are shared.
    host.left().SetColumnWidth(0, 100);
    host.left().SetColumnWidth(2, 40);
    for (int panel = 0; panel < 2; ++panel) {
        SCOPED_TRACE(panel);
        const auto& headers = host.controls(panel).headers;
        EXPECT_EQ(headers[0]->geometry(), QRect(0, 0, 100, 16));
        EXPECT_EQ(headers[1]->x(), 100);
        // Column 1 keeps the width it had, so the expected position is built from its actual width
        // rather than from a fixed number.
        EXPECT_EQ(headers[2]->x(), 100 + headers[1]->width());
        EXPECT_EQ(headers[2]->width(), 40);
        EXPECT_EQ(headers[4]->x(), headers[3]->x() + headers[3]->width());
        // The last header takes what the others leave and ends on the bar's last pixel, for
        // example 299 in a bar 300 wide.
        EXPECT_EQ(headers[4]->geometry().right(), host.controls(panel).headerBar->width() - 1);
    }
}

TEST(RowIconCache, AsksOncePerKeyAndKeepsEvenAMissingIcon) {
    // Qt's icons and pixmaps need a running GUI application, and this test has no panel host to
    // bring one.
    WidgetApp();
    panels::RowIconCache cache;
    int asked = 0;
    const auto ask = [&] {
        ++asked;
        return QIcon();
    };
    // The callback returns a null icon, so the cache must remember that a key was asked for and
    // not just test the stored icon. Two keys with two lookups each give 2 calls, and the empty
    // key counts like any other. After Clear() the key is asked for again, the third call.
    cache.Lookup("JPG", ask);
    cache.Lookup("JPG", ask);
    cache.Lookup("", ask);
    cache.Lookup("", ask);
    EXPECT_EQ(asked, 2);
    cache.Clear();
    cache.Lookup("JPG", ask);
    EXPECT_EQ(asked, 3);
}

// The two pictures of the image list are drawn, and differ.
TEST(RowIconCache, TheImageListIconsArePictures) {
    WidgetApp();
    panels::RowIconCache cache;
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        pictures[i] = cache.ImageListIcon(i).pixmap(16, 16).toImage();
        ASSERT_EQ(pictures[i].size(), QSize(16, 16));
        // More than 40 of the 256 pixels must be fully opaque, so a blank or fully transparent
        // picture fails.
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(pictures[i].pixel(x, y)) == 255;
        EXPECT_GT(opaque, 40) << i;
    }
    EXPECT_NE(pictures[0], pictures[1]);
}

// The drives are shared by the tests, but each test makes its own host after its files exist,
// because the panels list the folders when the paths are shown.
class RowIcons : public ::testing::Test {
  protected:
    // The content is a single letter even for names such as a.jpg, as these tests ask for icons by
    // name and type and do not decode anything.
    static void File(const std::string& program) {
        std::filesystem::create_directories(
            std::filesystem::path(TempDrives::Native(program)).parent_path());
        std::ofstream(TempDrives::Native(program)) << "x";
    }
    int Row(const panels::FilesPanel& panel, const std::string& name) {
        for (std::size_t i = 0; i < panel.rows().size(); ++i)
            if (panel.rows()[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << name;
        return 0;
    }
    TempDrives drives_;
};

TEST_F(RowIcons, ParentAndImagesOfAnMmpFileUseTheImageList) {
    WriteBytes(TempDrives::Native("C:\\T.MMP"), MmpBytes({{.name = "wall"}}));
    std::filesystem::create_directories(TempDrives::Native("C:\\Dir"));
    PanelHost host;
    host.ShowPaths("C:\\Dir\\", "C:\\T.MMP::");
    const auto& cache = host.context().icons;
    // QIcon has no comparison of its own. Copies of one icon share their cache key, so equal keys
    // show that the row uses the very icon of the image list.
    EXPECT_EQ(host.left().RowIcon(Row(host.left(), "..")).cacheKey(),
              cache.ImageListIcon(0).cacheKey());
    EXPECT_EQ(host.right().RowIcon(Row(host.right(), "wall")).cacheKey(),
              cache.ImageListIcon(1).cacheKey());
}

// One icon per type, except that programs and icon files keep their own.
TEST_F(RowIcons, ShellIconsAreKeyedByTypeOrByPathForProgramsAndIcons) {
    for (const char* name : {"C:\\D\\a.jpg", "C:\\D\\b.JPG", "C:\\D\\p.exe", "C:\\D\\q.ico"})
        File(name);
    PanelHost host;
    host.ShowPaths("C:\\D\\", "D:\\");
    panels::FilesPanel& panel = host.left();
    // Asking for the four icons fills the cache under the keys the panel chooses, which are then
    // probed from outside.
    for (const char* name : {"a", "b", "p", "q"})
        panel.RowIcon(Row(panel, name));
    int asked = 0;
    const auto ask = [&] {
        ++asked;
        return QIcon();
    };
    auto& cache = host.context().icons;
    // No call of the callback means that all three keys were there already. Both a.jpg and b.JPG
    // fall under "JPG", while the program and the icon file use their whole path with the
    // extension in capitals.
    for (const char* key : {"JPG", "C:\\D\\p.EXE", "C:\\D\\q.ICO"})
        cache.Lookup(key, ask);
    EXPECT_EQ(asked, 0);
    // The plain type "EXE" was not stored, so this lookup has to ask. That shows the program was
    // keyed by its path and not by its type as well.
    cache.Lookup("EXE", ask);
    EXPECT_EQ(asked, 1);
}

TEST_F(RowIcons, IconsAreDrawnOnlyWhenShown) {
    std::filesystem::create_directories(TempDrives::Native("C:\\Dir"));
    PanelHost host;
    host.ShowPaths("C:\\Dir\\", "D:\\");
    const auto count = [&] {
        const QImage& canvas = host.Canvas(0);
        int coloured = 0;
        for (int y = 1; y < 16; ++y)
            for (int x = 1; x < 17; ++x)
                coloured += canvas.pixel(x, y) != qRgb(255, 255, 255);
        return coloured;
    };
    EXPECT_GT(count(), 20);  // the parent row's folder picture
    host.context().settings.ShowIcons = false;
    host.left().RedrawRows();
    // A count of 0 also shows that nothing else, such as the row's name, moves into the place of
    // the icon.
    EXPECT_EQ(count(), 0);
}

}  // namespace
}  // namespace texorel::test
