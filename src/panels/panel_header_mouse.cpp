// The mouse on the column headers: either border of a header is dragged to resize the columns,
// which both panels share, and a click on Name or Type orders the listing by that column.
#include <QMouseEvent>

#include "panels/files_panel.h"
#include "panels/header_cell.h"

namespace texorel::panels {

namespace {

constexpr int kLastHeader = 4;
constexpr int kBorderGrip = 4;  // pixels on either side of a header that grab its border
constexpr int kMinWidth = 8;    // a column is always wider than this
constexpr int kGripStop = 6;    // a right border follows the mouse only beyond this

bool NearLeftBorder(int x) {
    return x >= 0 && x < kBorderGrip;
}

bool NearRightBorder(int x, int width) {
    return width - x >= 0 && width - x < kBorderGrip;
}

}  // namespace

void FilesPanel::HeaderMouseDown(int index, const QMouseEvent& event) {
    const HeaderCell* header = controls_.headers[static_cast<std::size_t>(index)];
    const QPoint at = event.position().toPoint();
    headerResizeLeft_ = false;
    headerResizeRight_ = false;
    if (event.button() == Qt::LeftButton) {
        // The left border is the previous header's right one.
        if (index > 0 && NearLeftBorder(at.x())) headerResizeLeft_ = true;
        if (index < kLastHeader && NearRightBorder(at.x(), header->width()))
            headerResizeRight_ = true;
    }
    context_.mouseX = at.x();
    context_.mouseY = at.y();
}

void FilesPanel::HeaderMouseMove(int index, const QMouseEvent& event) {
    HeaderCell* header = controls_.headers[static_cast<std::size_t>(index)];
    const QPoint at = event.position().toPoint();
    const int x = at.x();
    const bool nearBorder = NearLeftBorder(x) || NearRightBorder(x, header->width());
    header->setCursor(nearBorder ? Qt::SizeHorCursor : Qt::ArrowCursor);

    const int barWidth = controls_.headerBar ? controls_.headerBar->width() : 0;
    bool resized = false;
    if (index > 0 && headerResizeLeft_) {
        // The grabbed header moves with the mouse, so the grip point inside it stays put.
        const int d = x - context_.mouseX;
        const int previousWidth = ColumnWidth(index - 1);
        if (previousWidth + d > kMinWidth && barWidth - header->x() - d > kMinWidth) {
            SetColumnWidth(index - 1, previousWidth + d);
            resized = true;
        }
    }
    if (index < kLastHeader && x > kGripStop && headerResizeRight_) {
        // The columns to the right of the header keep room of their own, so that the border
        // never leaves the bar and can always be dragged back.
        const int d = x - context_.mouseX;
        const int width = ColumnWidth(index);
        if (barWidth - (header->x() + width) - d > kMinWidth) {
            SetColumnWidth(index, width + d);
            context_.mouseX = x;
            resized = true;
        }
    }
    if (!resized) return;
    RedrawRows();
    if (other_) other_->RedrawRows();
}

void FilesPanel::HeaderMouseUp(int index) {
    if (!headerResizeLeft_ && !headerResizeRight_ && (index == 0 || index == 1)) {
        // Name and Type order the listing; the view keeps its first row.
        sortColumn_ = index;
        context_.forceRelist = true;
        Refresh(topRow_);
    }
    headerResizeLeft_ = false;
    headerResizeRight_ = false;
    if (HeaderCell* header = controls_.headers[static_cast<std::size_t>(index)])
        header->setCursor(Qt::ArrowCursor);
}

}  // namespace texorel::panels
