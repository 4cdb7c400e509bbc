// The cheap ways of the start-up: the style's pictures read naming their format are the pictures
// the style itself gives, and a paint box shown with its drawing put off is drawn exactly once.
#include <memory>

#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "app/resource_icon_style.h"
#include "panels/paint_box.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

using app::ResourceIconStyle;

TEST(ResourceIconStyleTest, PicturesMatchTheStylesOwnPixelForPixel) {
    WidgetApp();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    ResourceIconStyle style(QStringLiteral("Fusion"));
    for (const QStyle::StandardPixmap picture :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_FileIcon, QStyle::SP_DirIcon}) {
        SCOPED_TRACE(picture);
        const QIcon expected = fusion->standardIcon(picture);
        const QIcon actual = style.standardIcon(picture);
        ASSERT_FALSE(actual.isNull());
        EXPECT_EQ(actual.availableSizes(), expected.availableSizes());
        for (const int side : {8, 16, 20, 32, 128})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
                for (const QIcon::State state : {QIcon::Off, QIcon::On})
                    EXPECT_EQ(actual.pixmap(side, mode, state).toImage(),
                              expected.pixmap(side, mode, state).toImage())
                        << side << " " << mode << " " << state;
    }
    // Any other picture is the base style's.
    EXPECT_EQ(style.standardIcon(QStyle::SP_DriveHDIcon).pixmap(16).toImage(),
              fusion->standardIcon(QStyle::SP_DriveHDIcon).pixmap(16).toImage());
    EXPECT_TRUE(ResourceIconStyle::ResourceIcon(QStyle::SP_DriveHDIcon, false).isNull());
}

// A paint box inside a window, counting the redraws it asks for.
struct CountingBox {
    QWidget window;
    panels::PaintBox* box = new panels::PaintBox(QStringLiteral("PaintBox1"), &window);
    int requests = 0;
    CountingBox() {
        window.resize(200, 100);
        box->setGeometry(0, 0, 200, 100);
        QObject::connect(box, &panels::PaintBox::PaintRequested, [this] { ++requests; });
        // Shown and hidden once, so that the size is delivered and only the drawing counts.
        window.show();
        ProcessEvents();
        window.hide();
        requests = 0;
    }
};

TEST(PaintBoxStartUpTest, DrawingPutOffWhileHiddenIsAskedForOnceAtTheFirstPaint) {
    WidgetApp();
    CountingBox nobodyDraws;
    nobodyDraws.box->PutOffDrawing();
    nobodyDraws.window.show();
    EXPECT_EQ(nobodyDraws.requests, 0);  // not at the show itself
    ProcessEvents();
    EXPECT_EQ(nobodyDraws.requests, 1);
    nobodyDraws.box->repaint();
    EXPECT_EQ(nobodyDraws.requests, 1);  // later paints only show the canvas

    // Drawing into the visible box before its first paint (as the window's own first paint
    // does) leaves nothing to ask for.
    CountingBox drawnFirst;
    drawnFirst.box->PutOffDrawing();
    drawnFirst.window.show();
    drawnFirst.box->Canvas().fill(Qt::red);
    ProcessEvents();
    EXPECT_EQ(drawnFirst.requests, 0);
    EXPECT_EQ(drawnFirst.box->grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

}  // namespace
}  // namespace texorel::test
