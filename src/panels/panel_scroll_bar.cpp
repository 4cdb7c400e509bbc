// The panel's own scroll bar: the thumb that is dragged, the track that pages towards the mouse,
// the two buttons that repeat one row at a time, and scrollTimer, which also drives the
// auto-scroll of a marking drag outside the rows.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QFrame>
#include <QMouseEvent>

#include "panels/files_panel.h"
#include "panels/paint_box.h"

namespace texorel::panels {

namespace {

constexpr std::int32_t kTrackPage = 10;

// A pressed button or thumb looks lowered; at rest it shows no bevel.
void SetPressedLook(QWidget* widget, bool pressed) {
    auto* frame = qobject_cast<QFrame*>(widget);
    if (!frame) return;
    if (pressed)
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else
        frame->setFrameStyle(QFrame::NoFrame);
}

int Bottom(const QWidget* widget) {
    return widget->y() + widget->height();
}

bool IsPress(QEvent::Type type) {
    // Qt delivers the second press of a double click as a double-click event.
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

}  // namespace

std::int32_t FilesPanel::VisibleRows() const {
    return controls_.paintBox->height() / rowHeight_;
}

bool FilesPanel::ThumbMouse(QEvent::Type type, const QMouseEvent& event) {
    QWidget* thumb = controls_.scrollThumb;
    const QPoint at = event.position().toPoint();
    if (IsPress(type)) {
        if (event.button() != Qt::LeftButton) return true;
        thumbDragging_ = true;
        context_.mouseX = at.x();
        context_.mouseY = at.y();
        SetPressedLook(thumb, true);
    } else if (type == QEvent::MouseMove) {
        if (!thumbDragging_) return true;
        const int upBottom = Bottom(controls_.scrollUp);
        const int downTop = controls_.scrollDown->y();
        // The thumb follows the mouse but stays between the two buttons.
        int d = at.y() - context_.mouseY;
        d = std::min(d, downTop - Bottom(thumb) - 1);
        d = std::max(d, -(thumb->y() - upBottom - 1));
        thumb->move(thumb->x(), thumb->y() + d);
        const int travel = downTop - upBottom - 2 - thumb->height();
        // A thumb as long as the track has no travel: there is nothing to scroll to.
        if (travel <= 0) return true;
        const int pos = thumb->y() - upBottom - 1;
        const double wanted =
            static_cast<double>(rowCount() - VisibleRows()) * (static_cast<double>(pos) / travel) -
            topRow_;
        const auto delta = static_cast<std::int32_t>(std::trunc(wanted));
        if (delta != 0) ScrollBy(delta);
    } else if (type == QEvent::MouseButtonRelease) {
        thumbDragging_ = false;
        SetPressedLook(thumb, false);
    }
    return true;
}

bool FilesPanel::TrackMouse(QEvent::Type type, const QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    if (IsPress(type)) {
        if (event.button() != Qt::LeftButton) return true;
        trackHeld_ = true;
        trackBelow_ = at.y() > Bottom(controls_.scrollThumb);
        context_.mouseX = at.x();
        context_.mouseY = at.y();
        scrollTimer_.start();
    } else if (type == QEvent::MouseMove) {
        context_.mouseX = at.x();
        context_.mouseY = at.y();
    } else if (type == QEvent::MouseButtonRelease) {
        if (!(event.buttons() & Qt::LeftButton)) {
            trackHeld_ = false;
            scrollTimer_.stop();
        }
    }
    return true;
}

bool FilesPanel::ScrollButtonMouse(bool up, QEvent::Type type) {
    QWidget* button = up ? controls_.scrollUp : controls_.scrollDown;
    bool& held = up ? upHeld_ : downHeld_;
    if (IsPress(type)) {
        SetPressedLook(button, true);
        held = true;
        scrollTimer_.start();
    } else if (type == QEvent::MouseButtonRelease) {
        SetPressedLook(button, false);
        held = false;
        scrollTimer_.stop();
    }
    return true;
}

void FilesPanel::ScrollTimerTick() {
    if (upHeld_) ScrollBy(-1);
    if (downHeld_) ScrollBy(+1);

    const QWidget* thumb = controls_.scrollThumb;
    if (trackHeld_ && thumb && context_.mouseX >= 0 && context_.mouseX <= thumb->width()) {
        // One page a tick, and only while the thumb has not yet reached the mouse: paging stops
        // by itself under the mouse and at either end of the listing.
        if (trackBelow_) {
            if (Bottom(thumb) < context_.mouseY) ScrollBy(+kTrackPage);
        } else if (context_.mouseY < thumb->y()) {
            ScrollBy(-kTrackPage);
        }
    }

    if (autoScrolling_) {
        // Two rows per row height of distance, plus two, per tick.
        const int height = controls_.paintBox->height();
        if (context_.mouseY < 0) {
            ScrollBy(context_.mouseY * 2 / rowHeight_ - 2);
        } else if (context_.mouseY > height) {
            const std::int64_t newTop = std::min<std::int64_t>(
                std::int64_t{topRow_} + (context_.mouseY - height) * 2 / rowHeight_ + 2,
                rowCount() - VisibleRows());
            ScrollBy(static_cast<std::int32_t>(newTop - topRow_));
        }
        RowsMouseMove(context_.mouseX, context_.mouseY, Qt::RightButton, autoScrollShift_);
    }
}

}  // namespace texorel::panels
