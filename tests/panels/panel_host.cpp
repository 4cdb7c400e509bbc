/*
 * Builds the window the panel tests run in and takes it down again. The constructor fills the
 * shared context first, then makes both panels on it and links them, so that each knows its
 * partner before the window shows. ShowPaths drives the panels afterwards, and Canvas and Pixel
 * read back what they drew.
 */
#include "panel_host.h"

#include <QBoxLayout>

#include "imaging/binding.h"
#include "panels/paint_box.h"
#include "support/widget_app.h"
#include "texts/string_table.h"

namespace texorel::test {

PanelHost::PanelHost() {
    // Comes first because Qt aborts when a widget is made before the application object exists.
    WidgetApp();
    texts::FillStringTable(context_.texts);
    context_.imageMasks = SupportedMasks();

    window_ = new QWidget();
    window_->setObjectName(QStringLiteral("Form1"));
    auto* halves = new QHBoxLayout(window_);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(4);  // the splitter between the halves
    QWidget* half[2];
    for (int i = 0; i < 2; ++i) {
        half[i] = new QWidget(window_);
        half[i]->setObjectName(i == 0 ? QStringLiteral("Panel1") : QStringLiteral("Panel2"));
        halves->addWidget(half[i], 1);
    }
    for (int i = 0; i < 2; ++i)
        panels_[i] =
            new panels::FilesPanel(i, panels::BuildPanelHalf(half[i], i), context_, window_);
    panels_[0]->SetOther(panels_[1]);
    panels_[1]->SetOther(panels_[0]);
    window_->resize(kWidth, kHeight);
    window_->show();
    ProcessEvents();
}

PanelHost::~PanelHost() {
    // The panels go first: they may still reach their controls while they are taken down.
    delete panels_[1];
    delete panels_[0];
    delete window_;
}

void PanelHost::ShowPaths(const std::string& leftPath, const std::string& rightPath, int active) {
    panels_[0]->SetPath(leftPath);
    panels_[1]->SetPath(rightPath);
    // panel() takes 1 as the right panel and every other number as the left.
    panel(active).MakeActive();
    ProcessEvents();
}

const QImage& PanelHost::Canvas(int index) {
    return controls(index).paintBox->CanvasImage();
}

QColor PanelHost::Pixel(int index, int x, int y) {
    return Canvas(index).pixelColor(x, y);
}

}  // namespace texorel::test
