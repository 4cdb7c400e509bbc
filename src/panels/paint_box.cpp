#include "panels/paint_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace texorel::panels {

PaintBox::PaintBox(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    // The canvas covers the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FitCanvas();
}

QImage& PaintBox::Canvas() {
    FitCanvas();
    // Drawing into the visible box does what the drawing put off was waiting for.
    if (isVisible()) drawingDue_ = false;
    update();
    return canvas_;
}

bool PaintBox::FitCanvas() {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (canvas_.size() == size) return false;
    canvas_ = QImage(size, QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    return true;
}

void PaintBox::paintEvent(QPaintEvent* event) {
    FitCanvas();
    // Nothing has drawn the rows since the box was shown (the window's first paint usually
    // does): they are drawn now, before the canvas is shown.
    if (drawingDue_) {
        drawingDue_ = false;
        emit PaintRequested();
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), canvas_, event->rect());
}

void PaintBox::resizeEvent(QResizeEvent*) {
    FitCanvas();
    emit PaintRequested();
}

void PaintBox::showEvent(QShowEvent*) {
    // The drawing put off while hidden waits for the first paint: the window's own first paint
    // draws the rows too, and drawing them here as well would draw them twice.
    if (drawingDue_) update();
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    emit MousePressed(event);
}
void PaintBox::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMoved(event);
}
void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseReleased(event);
}
void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    emit DoubleClicked(event);
}

}  // namespace texorel::panels
