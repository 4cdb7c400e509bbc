// The mouse on a panel's rows: a click moves the cursor and makes the panel current, a
// right-button drag marks (or unmarks) the rows it passes over and scrolls on when it leaves the
// rows, and a double click opens the row. Also the attachment of every mouse handler of the
// panel to its controls.
#include <algorithm>
#include <cstdint>

#include <QMouseEvent>

#include "panels/files_panel.h"
#include "panels/header_cell.h"
#include "panels/paint_box.h"
#include "places/listing_rows.h"

namespace texorel::panels {

namespace {

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
}

bool Shift(const QMouseEvent& event) {
    return event.modifiers().testFlag(Qt::ShiftModifier);
}

}  // namespace

void FilesPanel::HookMouse() {
    for (QWidget* widget : {controls_.scrollThumb, controls_.scrollTrack, controls_.scrollUp,
                            controls_.scrollDown, controls_.rowsArea})
        if (widget) widget->installEventFilter(this);

    if (PaintBox* box = controls_.paintBox) {
        // Moves without a button keep mouseX and mouseY current as well.
        box->setMouseTracking(true);
        // Drags of rows end on either panel's paint box.
        box->setAcceptDrops(true);
        box->installEventFilter(this);
        connect(box, &PaintBox::MousePressed, this, [this](QMouseEvent* event) {
            const QPoint at = event->position().toPoint();
            RowsMouseDown(at.x(), at.y(), event->button(), Shift(*event));
        });
        connect(box, &PaintBox::MouseMoved, this, [this](QMouseEvent* event) {
            const QPoint at = event->position().toPoint();
            RowsMouseMove(at.x(), at.y(), event->buttons(), Shift(*event));
        });
        connect(box, &PaintBox::MouseReleased, this, [this](QMouseEvent* event) {
            const QPoint at = event->position().toPoint();
            RowsMouseUp(at.x(), at.y(), Shift(*event));
        });
        connect(box, &PaintBox::DoubleClicked, this, [this](QMouseEvent*) { RowsDoubleClick(); });
    }

    for (int i = 0; i < static_cast<int>(controls_.headers.size()); ++i) {
        HeaderCell* header = controls_.headers[static_cast<std::size_t>(i)];
        if (!header) continue;
        connect(header, &HeaderCell::MousePressed, this,
                [this, i](QMouseEvent* event) { HeaderMouseDown(i, *event); });
        connect(header, &HeaderCell::MouseMoved, this,
                [this, i](QMouseEvent* event) { HeaderMouseMove(i, *event); });
        connect(header, &HeaderCell::MouseReleased, this,
                [this, i](QMouseEvent*) { HeaderMouseUp(i); });
    }
}

bool FilesPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == controls_.paintBox && RowsDragEvent(*event)) return true;
    if (!IsMouseEvent(type)) return QObject::eventFilter(watched, event);
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    if (watched == controls_.scrollThumb) return ThumbMouse(type, mouse);
    if (watched == controls_.scrollUp) return ScrollButtonMouse(true, type);
    if (watched == controls_.scrollDown) return ScrollButtonMouse(false, type);
    if (watched == controls_.scrollTrack) return TrackMouse(type, mouse);
    if (watched == controls_.rowsArea) {
        // The rows area's pixels are handed on in the paint box's coordinates, which sits one
        // pixel inside the area.
        const QPoint at = mouse.position().toPoint() - QPoint(1, 1);
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            RowsMouseDown(at.x(), at.y(), mouse.button(), Shift(mouse));
        else if (type == QEvent::MouseMove)
            RowsMouseMove(at.x(), at.y(), mouse.buttons(), Shift(mouse));
        else
            RowsMouseUp(at.x(), at.y(), Shift(mouse));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FilesPanel::RowsMouseDown(int x, int y, Qt::MouseButton button, bool shift) {
    RememberDragPress(x, y, button);
    lastShift_ = shift;
    MakeActive();
    UpdatePathLine();
    if (controls_.rowsArea) controls_.rowsArea->setFocus();
    if (rows_.empty()) {
        RenameClickPressed(false);
        return;
    }

    // A press on the cursor row may start the delayed rename; ".." is never renamed.
    std::int32_t row = y / rowHeight_ + topRow_;
    bool renamable = row == cursorRow_ && row >= 0 && row < rowCount();
    if (renamable) {
        const PanelRow& item = rows_[static_cast<std::size_t>(row)];
        renamable = !(item.name == ".." && item.type == places::kDirectoryType);
    }
    RenameClickPressed(renamable);

    if (y < 0 || y > controls_.paintBox->height()) return;
    row = std::clamp(row, 0, rowCount() - 1);
    MoveCursorTo(row);
    if (button != Qt::RightButton) return;
    rightSelecting_ = true;
    // The drag that follows marks when it starts on an unmarked row and unmarks otherwise.
    markMode_ = rows_[static_cast<std::size_t>(row)].flags[0] != 'Y';
    if (markMode_)
        MarkRow(row);
    else
        UnmarkRow(row);
    RedrawRows();
}

void FilesPanel::RowsMouseMove(int x, int y, Qt::MouseButtons buttons, bool shift) {
    if (progressShowing_ && progressShowing_()) return;
    context_.mouseX = x;
    context_.mouseY = y;
    lastShift_ = shift;
    if (rows_.empty()) return;
    if (buttons & Qt::LeftButton) BeginRowsDrag();
    if (!(buttons & Qt::RightButton) || !rightSelecting_ || !isActive_) return;

    // The row under the mouse, held to the visible rows and to the listing.
    std::int32_t row = y / rowHeight_ + topRow_;
    row = std::min(std::max(row, topRow_), topRow_ + VisibleRows() - 1);
    row = std::min(std::max(row, 0), rowCount() - 1);
    if (row != cursorRow_) {
        const std::int32_t from = std::min(row, cursorRow_);
        const std::int32_t to = std::max(row, cursorRow_);
        for (std::int32_t r = from; r <= to; ++r) {
            if (markMode_)
                MarkRow(r);
            else
                UnmarkRow(r);
        }
        MoveCursorTo(row);
        RedrawRows();
    }

    // Outside the rows the timer scrolls on and extends the marking at the edge.
    if (y < 0 || y > controls_.paintBox->height()) {
        autoScrolling_ = true;
        autoScrollShift_ = shift;
        scrollTimer_.start();
    } else {
        autoScrolling_ = false;
        scrollTimer_.stop();
    }
}

void FilesPanel::RowsMouseUp(int x, int y, bool shift) {
    if (autoScrolling_) {
        autoScrolling_ = false;
        scrollTimer_.stop();
    }
    // The press grabbed the mouse for the rows; the release ends that by itself.
    rightSelecting_ = false;
    context_.mouseX = x;
    context_.mouseY = y;
    lastShift_ = shift;
    RenameClickReleased();
}

void FilesPanel::RowsDoubleClick() {
    // Qt reports the second press of a double click as the double click itself, so no further
    // press arrives that would have to be ignored. The cursor row is opened.
    OpenObject();
}

void FilesPanel::RenameClickPressed(bool onCursorRow) {
    HookRename();
    renameArmed_ = false;
    if (!onCursorRow) return;
    // The editor opens a fixed time after the release of this click.
    renameTicks_ = 0;
    renameTimer_.start();
}

void FilesPanel::RenameClickReleased() {
    if (!renameCancelled_) renameArmed_ = true;
}

}  // namespace texorel::panels
