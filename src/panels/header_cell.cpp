/*
 * Header cells paint themselves from stored state, and their bar positions them. The caption, look
 * and arrow setters ignore an unchanged value and otherwise store it and schedule a repaint, so
 * paintEvent is where that state turns into pixels. A width travels the other way: the cell stores
 * it and asks its parent bar to place the whole row again. Mouse events leave the cell as signals.
 */
#include "panels/header_cell.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

namespace texorel::panels {

namespace {

// The colour of the sort column's header (the 0xBBGGRR value 0xF0FBFF).
constexpr QRgb kCream = qRgb(0xFF, 0xFB, 0xF0);
constexpr int kCaptionInset = 2;
// The sort arrow: a triangle this wide, half as high, this far from the right edge.
constexpr int kArrowWidth = 10;
constexpr int kArrowRightInset = 4;

QFont HeaderFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

}  // namespace

HeaderCell::HeaderCell(const QString& objectName, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), alignment_(alignment) {
    setObjectName(objectName);
    setFont(HeaderFont());
    // Without tracking, Qt delivers move events only while a button is held, so MouseMoved would
    // stay silent on plain hovering.
    setMouseTracking(true);
}

void HeaderCell::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void HeaderCell::SetLowered(bool lowered) {
    // Clearing gives Space, not Designed, so even a cell that was never lowered loses its raised
    // bevel here.
    const Look look = lowered ? Look::Lowered : Look::Space;
    if (look == look_) return;
    look_ = look;
    update();
}

QColor HeaderCell::Colour() const {
    if (look_ == Look::Lowered) return QColor(kCream);
    return palette().color(QPalette::Button);
}

void HeaderCell::SetSortArrow(bool shown) {
    if (shown == sortArrow_) return;
    sortArrow_ = shown;
    update();
}

QRect HeaderCell::SortArrowRect() const {
    const int height = kArrowWidth / 2 + 1;
    const int left = width() - kArrowRightInset - kArrowWidth;
    // The arrow needs a cell at least 16 pixels wide (4 + 10 + 2) and 6 high. The empty result
    // makes paintEvent skip the arrow and leave the caption its full width.
    if (left < kCaptionInset || this->height() < height) return {};
    return QRect(left, (this->height() - height) / 2, kArrowWidth, height);
}

void HeaderCell::SetColumnWidth(int width) {
    columnWidth_ = std::max(0, width);
    // Under any other parent the width is just stored, and it takes effect when AddCell lays out
    // the bar.
    if (auto* bar = qobject_cast<HeaderBar*>(parentWidget())) bar->LayOutCells();
}

void HeaderCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, Colour());
    if (look_ != Look::Space && area.width() > 1 && area.height() > 1) {
        // One-pixel outer bevel: light over dark for the raised look, dark over light lowered.
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor& topLeft = look_ == Look::Lowered ? dark : light;
        const QColor& bottomRight = look_ == Look::Lowered ? light : dark;
        painter.setPen(topLeft);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        // Drawn second, so the bottom-left and top-right corner pixels take this colour.
        painter.setPen(bottomRight);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    QRect captionArea = area.adjusted(kCaptionInset, 0, -kCaptionInset, 0);
    const QRect arrow = sortArrow_ ? SortArrowRect() : QRect();
    if (!arrow.isEmpty()) {
        const QPolygon triangle({QPoint(arrow.left(), arrow.bottom()),
                                 QPoint(arrow.right(), arrow.bottom()),
                                 QPoint(arrow.left() + arrow.width() / 2, arrow.top())});
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::ButtonText));
        painter.drawPolygon(triangle);
        // In a cell 50 wide the arrow starts at 36, so the caption's right edge moves from 47 to
        // 34.
        captionArea.setRight(std::min(captionArea.right(), arrow.left() - kCaptionInset));
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(captionArea,
                     static_cast<int>(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine,
                     caption_);
}

void HeaderCell::mousePressEvent(QMouseEvent* event) {
    emit MousePressed(event);
}
void HeaderCell::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMoved(event);
}
void HeaderCell::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseReleased(event);
}

HeaderBar::HeaderBar(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
}

void HeaderBar::AddCell(HeaderCell* cell) {
    // The bar becomes the Qt parent, which owns the cell and is what SetColumnWidth looks for;
    // cells_ keeps the order.
    cell->setParent(this);
    cells_.push_back(cell);
    LayOutCells();
}

void HeaderBar::LayOutCells() {
    int left = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const bool last = i + 1 == cells_.size();
        // With widths 50, 80 and 50 in a bar of 200, the cells start at 0, 50 and 130 and the last
        // gets 70; in a bar of 100 it gets 0. Its stored width stays untouched and counts again
        // once another cell follows it.
        const int width = last ? std::max(0, this->width() - left) : cells_[i]->ColumnWidth();
        cells_[i]->setGeometry(left, 0, width, height());
        left += width;
    }
}

void HeaderBar::resizeEvent(QResizeEvent*) {
    LayOutCells();
}

}  // namespace texorel::panels
