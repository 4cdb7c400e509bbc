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
    QPainter painter(this);
    painter.drawImage(event->rect(), canvas_, event->rect());
}

void PaintBox::resizeEvent(QResizeEvent*) {
    FitCanvas();
    emit PaintRequested();
}

void PaintBox::showEvent(QShowEvent*) {
    if (!drawingDue_) return;
    drawingDue_ = false;
    emit PaintRequested();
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
