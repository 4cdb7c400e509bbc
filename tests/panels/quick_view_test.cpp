// The quick view of Ctrl-Q offscreen: it covers the other panel's rows with the object under
// the cursor and its name and size, follows the cursor, names folders and damaged objects with
// the reason, decodes only the newest position of a fast-moving cursor, and goes on Ctrl-Q.
#include <filesystem>
#include <string>

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "imaging/decode.h"
#include "mmp/bmp_writer.h"
#include "panel_host.h"
#include "panels/quick_view.h"
#include "panels/viewer_canvas.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;

void WaitShown(panels::QuickView& view) {
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (view.loading() && timer.elapsed() < 20000);
    ASSERT_FALSE(view.loading());
}

TEST(QuickView, FollowsTheCursorInTheOtherPanelAndGoesOnCtrlQ) {
    TempDrives drives;
    WidgetApp();
    InstallImageFileDecoder();
    const std::string folder = TempDrives::Native("C:\\T\\");
    fs::create_directories(folder + "sub");
    ASSERT_EQ(WriteBmp(PatternImage(24, 64, 48), folder + "a.bmp"), 0);
    WriteBytes(folder + "b.bmp", {'B', 'M', 0, 0});
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(
            WriteBmp(PatternImage(24, 8, 8), folder + "n" + std::to_string(1000 + i) + ".bmp"), 0);
    PanelHost host;
    host.ShowPaths("C:\\T\\", "C:\\T\\");
    panels::QuickView view(host.context());
    host.context().toggleQuickView = [&](panels::FilesPanel& panel) { view.Toggle(panel); };
    panels::FilesPanel& left = host.left();
    const auto rowOf = [&](const std::string& name) {
        for (std::int32_t row = 0; row < left.rowCount(); ++row)
            if (left.RowPath(row) == "C:\\T\\" + name) return row;
        return -1;
    };

    left.MoveCursorTo(rowOf("a.bmp"));
    Chord(host.window(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(view.shown());
    WaitShown(view);
    ASSERT_TRUE(view.canvas()->object());
    EXPECT_EQ(view.caption(), "a.bmp  64 x 48");
    EXPECT_TRUE(view.canvas()->isVisible());
    EXPECT_EQ(view.canvas()->window(), &host.window());
    EXPECT_GT(view.canvas()->mapTo(&host.window(), QPoint()).x(), PanelHost::kWidth / 2 - 10);

    // A move of the cursor asks for its object at once, without waiting for the next look.
    left.MoveCursorTo(rowOf("b.bmp"));
    EXPECT_EQ(view.shownPath(), "C:\\T\\b.bmp");
    EXPECT_TRUE(view.loading());
    WaitShown(view);
    EXPECT_FALSE(view.canvas()->object());
    EXPECT_NE(view.canvas()->message().indexOf("b.bmp\nThe image cannot be shown"), -1)
        << view.canvas()->message().toStdString();

    left.MoveCursorTo(rowOf("sub"));
    EXPECT_EQ(view.canvas()->message(), "sub\nFolder");
    EXPECT_FALSE(view.loading());

    // Two hundred rows down, a row at a time, with the timer running between the moves: far
    // fewer decodes than rows, and the last row is what shows.
    const int before = view.requests();
    left.MoveCursorTo(rowOf("n1000.bmp"));
    for (int i = 0; i < 199; ++i) {
        left.MoveCursorBy(1);
        if (i % 20 == 0) QApplication::processEvents();
    }
    WaitShown(view);
    view.Follow();
    WaitShown(view);
    EXPECT_EQ(view.shownPath(), "C:\\T\\n1199.bmp");
    EXPECT_LE(view.requests() - before, 20);
    ASSERT_TRUE(view.canvas()->object());
    EXPECT_EQ(view.caption(), "n1199.bmp  8 x 8");

    Chord(host.window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(view.shown());
    EXPECT_FALSE(host.window().findChild<QWidget*>("QuickView"));
}

}  // namespace
}  // namespace texorel::test
