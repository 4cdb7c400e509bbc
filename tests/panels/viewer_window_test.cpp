// The viewer of F3 offscreen: opened by F3 on the panel's cursor, its keys (fit, 1:1, next zoom,
// channels, stepping through the viewable rows across files, MMP images and frames, closing with
// the cursor on the last object viewed), the pixel under the mouse with the stored palette index
// of an 8-bit image, and a damaged object shown with its reason.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "imaging/decode.h"
#include "imaging/view/buffer_image.h"
#include "mmp/bmp_writer.h"
#include "panel_host.h"
#include "panels/viewer_canvas.h"
#include "panels/viewer_window.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::ViewerWindow;

// Keys as the window system delivers them, so that the panels' key hooks see them too.
void Key(QWidget& target, int key) {
    Chord(target, key);
}

// Runs the events until the viewer has shown what it asked for.
void WaitShown(ViewerWindow& viewer) {
    QElapsedTimer timer;
    timer.start();
    while (
        (viewer.loading() || (!viewer.canvas().object() && viewer.canvas().message().isEmpty())) &&
        timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(viewer.loading());
}

std::int32_t RowOf(panels::FilesPanel& panel, const std::string& pathEnd) {
    for (std::int32_t row = 0; row < panel.rowCount(); ++row) {
        const std::string path = panel.RowPath(row);
        if (path.size() >= pathEnd.size() &&
            path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
            return row;
    }
    return -1;
}

class ViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WidgetApp();
        InstallImageFileDecoder();
        const std::string folder = TempDrives::Native("C:\\T\\");
        fs::create_directories(folder);
        ASSERT_EQ(WriteBmp(PatternImage(24, 40, 30), folder + "a.bmp"), 0);
        ASSERT_EQ(WriteBmp(PatternImage(24, 3000, 2000), folder + "b.bmp"), 0);
        WriteBytes(folder + "c.txt", {'t'});
        WriteBytes(folder + "d.bmp", {'B', 'M', 1});  // damaged
        EntrySpec palette{.name = "pal", .kind = 1, .width = 4, .height = 2};
        palette.pixels = {0, 1, 2, 3, 4, 5, 6, 7};
        palette.palette.assign(768, 0);
        palette.palette[3 * 6] = 50;  // entry 6: red 200
        WriteBytes(
            folder + "m.mmp",
            MmpBytes({palette, EntrySpec{.name = "rgba", .kind = 5, .width = 6, .height = 6}}));
        host_ = std::make_unique<PanelHost>();
        host_->ShowPaths("C:\\T\\", "C:\\T\\");
        viewer_ = std::make_unique<ViewerWindow>(host_->context());
        host_->context().showViewer = [this](panels::FilesPanel& panel) { viewer_->Open(panel); };
    }

    TempDrives drives_;
    std::unique_ptr<PanelHost> host_;
    std::unique_ptr<ViewerWindow> viewer_;
};

TEST_F(ViewerTest, F3OpensTheObjectAndTheKeysZoomAndStepThroughViewableRows) {
    panels::FilesPanel& panel = host_->left();
    panel.MoveCursorTo(RowOf(panel, "a.bmp"));
    Key(host_->window(), Qt::Key_F3);
    ASSERT_TRUE(viewer_->isVisible());
    WaitShown(*viewer_);
    ASSERT_TRUE(viewer_->canvas().object());
    EXPECT_EQ(viewer_->canvas().object()->image->width, 40u);
    EXPECT_NE(viewer_->windowTitle().indexOf("40 x 30"), -1)
        << viewer_->windowTitle().toStdString();
    EXPECT_NE(viewer_->windowTitle().indexOf("0x"), -1);

    // c.txt is no image and is passed over; d.bmp is damaged and says why.
    Key(*viewer_, Qt::Key_Space);
    WaitShown(*viewer_);
    EXPECT_EQ(viewer_->canvas().object()->image->width, 3000u);
    EXPECT_TRUE(viewer_->canvas().fitted());
    EXPECT_LT(viewer_->canvas().Scale(), 1.0);
    Key(*viewer_, Qt::Key_1);
    EXPECT_DOUBLE_EQ(viewer_->canvas().Scale(), 1.0);
    EXPECT_FALSE(viewer_->canvas().fitted());
    Key(*viewer_, Qt::Key_Z);
    EXPECT_DOUBLE_EQ(viewer_->canvas().Scale(), 2.0);
    Key(*viewer_, Qt::Key_F);
    EXPECT_TRUE(viewer_->canvas().fitted());
    // The fitted picture is averaged for the view's size, never larger, also after a resize.
    const auto fitsTheCanvas = [&] {
        const QImage& picture = viewer_->canvas().fittedPicture();
        return !picture.isNull() && picture.width() <= viewer_->canvas().width() &&
               picture.height() <= viewer_->canvas().height() &&
               (picture.width() == viewer_->canvas().width() ||
                picture.height() == viewer_->canvas().height());
    };
    EXPECT_TRUE(fitsTheCanvas());
    viewer_->resize(420, 330);
    QElapsedTimer timer;
    timer.start();
    while (!(fitsTheCanvas() && !viewer_->loading()) && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(fitsTheCanvas()) << viewer_->canvas().fittedPicture().width();
    EXPECT_EQ(viewer_->canvas().fittedPicture().width(), 420);  // 3000 x 2000: the width limits

    Key(*viewer_, Qt::Key_PageDown);
    WaitShown(*viewer_);
    EXPECT_FALSE(viewer_->canvas().object());
    EXPECT_NE(viewer_->canvas().message().indexOf("d.bmp"), -1);
    EXPECT_NE(viewer_->canvas().message().indexOf("cannot be shown"), -1)
        << viewer_->canvas().message().toStdString();

    // m.mmp is a container: its first image shows. Stepping back reaches b.bmp again.
    Key(*viewer_, Qt::Key_Space);
    WaitShown(*viewer_);
    EXPECT_EQ(viewer_->shownRow(), RowOf(panel, "m.mmp"));
    Key(*viewer_, Qt::Key_Space);  // the last viewable row: nothing further
    EXPECT_EQ(viewer_->shownRow(), RowOf(panel, "m.mmp"));
    Key(*viewer_, Qt::Key_Backspace);
    Key(*viewer_, Qt::Key_PageUp);
    WaitShown(*viewer_);
    EXPECT_EQ(viewer_->canvas().object()->image->width, 3000u);

    Key(*viewer_, Qt::Key_Escape);
    EXPECT_FALSE(viewer_->isVisible());
    EXPECT_EQ(panel.cursorRow(), RowOf(panel, "b.bmp"));
}

TEST_F(ViewerTest, PixelUnderTheMouseWithItsPaletteIndexAndTheChannels) {
    panels::FilesPanel& panel = host_->left();
    panel.SetPath("C:\\T\\m.mmp::");
    QApplication::processEvents();
    panel.MoveCursorTo(RowOf(panel, "::pal"));
    ASSERT_TRUE(viewer_->Open(panel));
    WaitShown(*viewer_);
    ASSERT_TRUE(viewer_->canvas().object());
    panels::ViewerCanvas& canvas = viewer_->canvas();
    Key(*viewer_, Qt::Key_1);
    // The point of pixel (2, 1) in the canvas, where a 1:1 image is centred.
    const QPointF origin((canvas.width() - 4) / 2, (canvas.height() - 2) / 2);
    QMouseEvent move(QEvent::MouseMove, origin + QPointF(2.5, 1.5), canvas.mapToGlobal(QPointF()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    const std::string status = viewer_->statusText().toStdString();
    EXPECT_NE(status.find("x 2, y 1  R 200 G 0 B 0 A 255"), std::string::npos) << status;
    EXPECT_NE(status.find("palette index 6"), std::string::npos) << status;

    Key(*viewer_, Qt::Key_R);
    EXPECT_EQ(canvas.channels(), view::Channels::Red);
    Key(*viewer_, Qt::Key_R);
    EXPECT_EQ(canvas.channels(), view::Channels::All);
    Key(*viewer_, Qt::Key_P);
    EXPECT_TRUE(canvas.paletteShown());
    // M without an assigned mask says so and shows no mask.
    Key(*viewer_, Qt::Key_M);
    EXPECT_NE(viewer_->statusText().indexOf("No alpha mask"), -1);

    // The next image (32 bits) has no palette: P shows nothing, the index is not read out.
    Key(*viewer_, Qt::Key_Space);
    WaitShown(*viewer_);
    ASSERT_TRUE(canvas.object());
    EXPECT_EQ(canvas.object()->image->bitsPerPixel, 32u);
    EXPECT_FALSE(canvas.paletteShown());
    // With a mask assigned, M shows the mask's red channel as grey; M again the image.
    host_->context().alphaMasks.Assign("C:\\T\\m.mmp::rgba", "C:\\T\\a.bmp");
    Key(*viewer_, Qt::Key_M);
    QElapsedTimer timer;
    timer.start();
    while (canvas.channels() != view::Channels::MaskRed && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(canvas.channels(), view::Channels::MaskRed);
    Key(*viewer_, Qt::Key_M);
    EXPECT_EQ(canvas.channels(), view::Channels::All);
    Key(*viewer_, Qt::Key_F3);
    EXPECT_FALSE(viewer_->isVisible());
    EXPECT_EQ(panel.cursorRow(), RowOf(panel, "::rgba"));
}

TEST_F(ViewerTest, StepsThroughFramesAndRereadsAFileThatChanged) {
    const std::string folder = TempDrives::Native("C:\\T\\");
    fs::copy_file(std::string(TEXOREL_FIXTURES) + "/gif_anim12.gif", folder + "anim.gif");
    panels::FilesPanel& panel = host_->left();
    panel.SetPath("C:\\T\\anim.gif::");
    QApplication::processEvents();
    panel.MoveCursorTo(RowOf(panel, "::Time0000000000"));
    ASSERT_TRUE(viewer_->Open(panel));
    WaitShown(*viewer_);
    ASSERT_TRUE(viewer_->canvas().object());
    const std::vector<std::uint8_t> first = viewer_->canvas().object()->image->pixels;
    Key(*viewer_, Qt::Key_Space);
    WaitShown(*viewer_);
    EXPECT_EQ(viewer_->shownRow(), RowOf(panel, "::Time0000000001"));
    EXPECT_NE(viewer_->windowTitle().indexOf("Time0000000001"), -1);
    ASSERT_TRUE(viewer_->canvas().object());
    EXPECT_NE(viewer_->canvas().object()->image->pixels, first);
    Key(*viewer_, Qt::Key_Escape);
    EXPECT_EQ(panel.cursorRow(), RowOf(panel, "::Time0000000001"));

    // A file rewritten while shown is decoded again; one that vanished says why.
    panel.SetPath("C:\\T\\");
    QApplication::processEvents();
    panel.MoveCursorTo(RowOf(panel, "a.bmp"));
    ASSERT_TRUE(viewer_->Open(panel));
    WaitShown(*viewer_);
    ASSERT_EQ(viewer_->canvas().object()->image->width, 40u);
    ASSERT_EQ(WriteBmp(PatternImage(24, 12, 30), folder + "a.bmp"), 0);
    QElapsedTimer timer;
    timer.start();
    while (viewer_->canvas().object() && viewer_->canvas().object()->image->width != 12 &&
           timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(viewer_->canvas().object());
    EXPECT_EQ(viewer_->canvas().object()->image->width, 12u);
    fs::remove(folder + "a.bmp");
    timer.restart();
    while (viewer_->canvas().object() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NE(viewer_->canvas().message().indexOf("cannot be shown"), -1);
}

TEST(ViewerCanvas, TheWheelZoomsAroundTheMouseAndPanningStopsAtTheEdges) {
    WidgetApp();
    panels::ViewerCanvas canvas;
    canvas.resize(200, 200);
    auto object = std::make_shared<view::DecodedObject>();
    object->image = std::make_shared<ImageBuffer>(PatternImage(32, 300, 240));
    canvas.ShowObject(object, view::ToQImage(*object->image), QImage());
    EXPECT_NEAR(canvas.Scale(), 200.0 / 300, 1e-9);  // fitted
    canvas.ActualSize();
    EXPECT_DOUBLE_EQ(canvas.Scale(), 1.0);
    const QPointF mouse(130, 90);
    const std::optional<QPoint> before = canvas.ImagePointAt(mouse);
    ASSERT_TRUE(before);
    QWheelEvent wheel(mouse, canvas.mapToGlobal(mouse), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
    EXPECT_NEAR(canvas.Scale(), 1.5625, 1e-9);  // two notches of 1.25
    EXPECT_EQ(canvas.ImagePointAt(mouse), before);
    // Dragged far to the left, the image's right edge stops at the view's.
    canvas.PanBy({-5000, 0});
    ASSERT_TRUE(canvas.ImagePointAt(QPointF(199.9, 100)));
    EXPECT_EQ(canvas.ImagePointAt(QPointF(199.9, 100))->x(), 299);
    EXPECT_FALSE(canvas.ImagePointAt(QPointF(200.1, 100)));
    // An image smaller than the view stays centred, whatever the drag.
    canvas.Fit();
    canvas.PanBy({-5000, 3000});
    EXPECT_EQ(canvas.ImagePointAt(QPointF(100, 100)), QPoint(150, 120));
}

TEST(ViewerCanvas, TheCheckerboardShowsThroughAndAHighZoomPaintsOnlyTheView) {
    WidgetApp();
    panels::ViewerCanvas canvas;
    canvas.resize(200, 150);
    // A transparent image so large that at the highest zoom its checkerboard would be hundreds
    // of millions of cells: only the cells in the view may be drawn.
    auto object = std::make_shared<view::DecodedObject>();
    object->image = ImageBuffer::Create(32, 4096, 4096);
    ASSERT_TRUE(object->image);
    canvas.ShowObject(object, view::SharedQImage(object->image), QImage());
    for (int step = 0; step < 12; ++step)
        if (canvas.Scale() < 32) canvas.NextZoom();
    ASSERT_DOUBLE_EQ(canvas.Scale(), 32.0);
    const QImage shot = canvas.grab().toImage();
    // Cells of 8 pixels in two greys, alternating both ways.
    const auto grey = [&](int x, int y) { return qRed(shot.pixel(x, y)); };
    for (const QPoint at : {QPoint(3, 5), QPoint(100, 70)}) {
        EXPECT_TRUE(grey(at.x(), at.y()) == 153 || grey(at.x(), at.y()) == 204);
        EXPECT_NE(grey(at.x(), at.y()), grey(at.x() + 8, at.y()));
        EXPECT_NE(grey(at.x(), at.y()), grey(at.x(), at.y() + 8));
        EXPECT_EQ(grey(at.x(), at.y()), grey(at.x() + 8, at.y() + 8));
    }
}

}  // namespace
}  // namespace texorel::test
