// The main window's own events: the mouse wheel over the panels' rows and the activation of the
// window.
#include <string>

#include <QCoreApplication>
#include <QWheelEvent>

#include "app_fixture.h"
#include "panels/files_panel.h"
#include "panels/paint_box.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

class WheelTest : public AppTest {
  protected:
    void SetUp() override {
        for (int i = 0; i < 200; ++i)
            MakeFile("C:\\Many\\file" + std::to_string(1000 + i) + ".txt");
        WriteSettings("[Window1State]\nPathP1=C:\\Many\\\nPathP2=C:\\Many\\\n");
        form_ = Start();
    }
    // A wheel event sent to the paint box of a panel, as the pointer over it would send it.
    void Wheel(int panelIndex, int delta) {
        QWidget* box =
            form_->context().panelTable[static_cast<std::size_t>(panelIndex)]->controls().paintBox;
        const QPointF local(20, 20);
        QWheelEvent event(local, QPointF(box->mapToGlobal(local.toPoint())), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &event);
    }
    std::unique_ptr<app::TForm1> form_;
};

TEST_F(WheelTest, OneNotchScrollsThePanelUnderThePointerByThreeRows) {
    Wheel(0, -120);
    EXPECT_EQ(form_->FP1()->topRow(), 3);
    EXPECT_EQ(form_->FP2()->topRow(), 0);
    Wheel(1, -240);
    EXPECT_EQ(form_->FP2()->topRow(), 6);
    Wheel(0, 120);
    EXPECT_EQ(form_->FP1()->topRow(), 0);
    // Less than a fortieth of a notch moves nothing.
    Wheel(1, -39);
    EXPECT_EQ(form_->FP2()->topRow(), 6);
}

TEST_F(WheelTest, ThePointerOutsideBothRowsAreasScrollsNothing) {
    const QPoint outside = form_->mapToGlobal(QPoint(5, 2));  // over the menu bar
    EXPECT_FALSE(form_->FormMouseWheel(outside, -120));
    EXPECT_EQ(form_->FP1()->topRow(), 0);
    EXPECT_EQ(form_->FP2()->topRow(), 0);
    // The edges of a rows area belong to it.
    QWidget* area = form_->FP1()->controls().rowsArea;
    const QPoint corner = area->mapToGlobal(QPoint(area->width(), area->height()));
    EXPECT_TRUE(form_->FormMouseWheel(corner, -120));
    EXPECT_EQ(form_->FP1()->topRow(), 3);
}

TEST_F(AppTest, LosingActivationHidesTheCursorFrameOfTheCurrentPanel) {
    MakeFile("C:\\a.txt");
    auto form = Start();
    form->activateWindow();
    ProcessEvents();
    if (!form->isActiveWindow()) GTEST_SKIP() << "the platform does not activate windows";
    EXPECT_TRUE(form->FP1()->cursorShown());

    QWidget other;
    other.show();
    other.activateWindow();
    ProcessEvents();
    ASSERT_FALSE(form->isActiveWindow());
    EXPECT_FALSE(form->FP1()->cursorShown());
    EXPECT_EQ(form->context().activePanel, 0);

    form->activateWindow();
    ProcessEvents();
    EXPECT_TRUE(form->FP1()->cursorShown());
    EXPECT_FALSE(form->FP2()->cursorShown());
}

}  // namespace
}  // namespace texorel::test
