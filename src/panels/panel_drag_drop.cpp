// Drag and drop of the marked rows between the two panels: a left-button move on the rows starts
// a drag of the source panel; on the receiving panel's rows the destination under the mouse is
// found (a directory row, an MMP file row, or the panel's own place), shown by a black frame
// around a target row, refused where a directory would go into itself, and the drop runs the
// copy or move of the settings through the operation dispatcher.
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTimer>

#include "panels/files_panel.h"
#include "panels/paint_box.h"
#include "panels/text_case.h"
#include "places/listing_rows.h"
#include "places/object_path.h"

namespace texorel::panels {
namespace {

// How far the mouse moves from the press, in either direction, before a drag begins.
constexpr int kDragThreshold = 7;
// Drag data of panel rows is "<pid> <index>": anything longer is no such data.
constexpr qsizetype kMaxDragData = 64;

// True when `target` lies inside the dragged object `source`: the source's text occurs in it
// (letter case as it stands) and ends there at a step of the path — the end of the target, a
// "\" or the "::" of a container. A sibling whose name merely begins with the source's name
// ("C:\A\BC\" for "C:\A\B") is no part of it.
bool LiesInside(const std::string& target, const std::string& source) {
    if (source.empty()) return false;
    const char last = source.back();
    for (std::size_t at = target.find(source); at != std::string::npos;
         at = target.find(source, at + 1)) {
        const std::size_t end = at + source.size();
        if (end == target.size() || last == '\\' || last == ':' || target[end] == '\\' ||
            target[end] == ':')
            return true;
    }
    return false;
}

// The place ".." of a panel leads to: the parent of a directory ("D:\" for "D:\Many\"), or the
// directory that holds the container a panel shows ("C:\Tex\" for "C:\Tex\Maps.MMP::").
std::string ParentPlace(const std::string& place) {
    std::string file = places::ContainerPart(place);
    if (!file.empty() && file.back() == '\\') file.pop_back();
    const std::size_t cut = file.rfind('\\');
    return cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
}

// Lines through the four corners and back to the first, one pixel wide, in `colour`.
void StrokeFrame(QImage& canvas, const std::array<QPoint, 4>& corners, const QColor& colour) {
    QPainter painter(&canvas);
    QPen pen(colour);
    pen.setWidth(0);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    const QPoint line[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    painter.drawPolyline(line, 5);
}

}  // namespace

void FilesPanel::RememberDragPress(int x, int y, Qt::MouseButton button) {
    dragPressX_ = x;
    dragPressY_ = y;
    dragPressArmed_ = button == Qt::LeftButton;
}

void FilesPanel::BeginRowsDrag() {
    PaintBox* box = controls_.paintBox;
    if (!box || !dragPressArmed_) return;
    if (std::abs(context_.mouseX - dragPressX_) < kDragThreshold &&
        std::abs(context_.mouseY - dragPressY_) < kDragThreshold)
        return;
    // One press gives at most one drag.
    dragPressArmed_ = false;

    auto* data = new QMimeData();
    data->setData(QString::fromLatin1(kRowsDragFormat),
                  QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                      QByteArray::number(panelIndex_));
    auto* drag = new QDrag(box);
    drag->setMimeData(data);
    // No drag image: an empty pixmap stands in for the platform's default one, so only the
    // drag cursors show.
    QPixmap none(1, 1);
    none.fill(Qt::transparent);
    drag->setPixmap(none);
    if (dragRunner_)
        dragRunner_(*drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    // exec hands the drag to a deferred deletion as well; a second request is harmless.
    drag->deleteLater();
}

FilesPanel* FilesPanel::DragSourcePanel(const QEvent& event) const {
    const auto& drop = static_cast<const QDropEvent&>(event);
    const QMimeData* data = drop.mimeData();
    const QString format = QString::fromLatin1(kRowsDragFormat);
    if (!data || !data->hasFormat(format)) return nullptr;
    const QByteArray bytes = data->data(format);
    if (bytes.size() > kMaxDragData) return nullptr;
    const QList<QByteArray> parts = bytes.split(' ');
    if (parts.size() != 2) return nullptr;
    bool pidOk = false;
    bool indexOk = false;
    const qint64 pid = parts[0].toLongLong(&pidOk);
    const int index = parts[1].toInt(&indexOk);
    if (!pidOk || !indexOk || pid != QCoreApplication::applicationPid()) return nullptr;
    if (index < 0 || index >= static_cast<int>(context_.panelTable.size())) return nullptr;
    FilesPanel* panel = context_.panelTable[static_cast<std::size_t>(index)];
    if (!panel) return nullptr;
    // In a real drag Qt knows the drag's widget: it must be that panel's rows paint box.
    if (const QObject* widget = drop.source(); widget && widget != panel->controls_.paintBox)
        return nullptr;
    return panel;
}

bool FilesPanel::RowsDragEvent(QEvent& event) {
    switch (event.type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto& move = static_cast<QDragMoveEvent&>(event);
            const bool enter = event.type() == QEvent::DragEnter;
            FilesPanel* source = DragSourcePanel(event);
            const QPoint at = move.position().toPoint();
            RowsDragOver(enter, source, at.y());
            if (dropAccepted_) {
                move.setDropAction(context_.settings.T_OP_DRAGDROP == OP_MOVE ? Qt::MoveAction
                                                                              : Qt::CopyAction);
                move.accept();
            } else if (enter && source) {
                // The enter of a drag of rows is taken even where no drop is possible, so that
                // the moves over the rows keep coming; each move decides the cursor.
                move.accept();
            } else {
                move.ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            EraseDropFrame();
            return true;
        case QEvent::Drop: {
            auto& drop = static_cast<QDropEvent&>(event);
            const bool accepted = dropAccepted_ && DragSourcePanel(event) != nullptr;
            if (accepted) {
                drop.setDropAction(context_.settings.T_OP_DRAGDROP == OP_MOVE ? Qt::MoveAction
                                                                              : Qt::CopyAction);
                drop.accept();
            } else {
                drop.ignore();
            }
            // The operation may ask its questions in modal dialogs: it runs once the platform's
            // drag has ended, not inside its event loop.
            QTimer::singleShot(0, this,
                               [this, accepted, sources = dragList_, target = dropTarget_] {
                                   FinishDrop(accepted, sources, target);
                               });
            return true;
        }
        default:
            return false;
    }
}

void FilesPanel::EraseDropFrame() {
    if (controls_.paintBox) StrokeFrame(controls_.paintBox->Canvas(), dropFrame_, Qt::white);
}

void FilesPanel::RowsDragOver(bool enter, FilesPanel* source, int y) {
    // A drag entering the panel drops the inline rename that a click may have started.
    if (enter) renameCancelled_ = true;
    EraseDropFrame();

    if (!source || rowHeight_ <= 0) {
        dropAccepted_ = false;
        return;
    }
    if (enter) {
        // Acts only on the panel that shows the focus: the drag's own panel when it first
        // enters it, whose cursor row becomes the dragged object when nothing is marked.
        EnsureMarked();
        dragList_ = source->MarkedPaths();
    }
    if (dragList_.empty()) {
        dropAccepted_ = false;
        return;
    }

    // The destination: a directory row (".." included) or an MMP file row under the mouse, or
    // else the panel's own place.
    dropTarget_ = path_;
    // The target as the row names it: for ".." the panel's path followed by "..\". It lies inside
    // the panel's own directory, so a drag of that directory (from the other panel) onto ".."
    // stays refused: it would only meet itself.
    std::string listedTarget = path_;
    bool framed = false;
    const std::int32_t row = y >= 0 ? topRow_ + y / rowHeight_ : -1;
    if (row >= 0 && row < rowCount()) {
        const PanelRow& item = rows_[static_cast<std::size_t>(row)];
        if (item.type == places::kDirectoryType) {
            framed = true;
            listedTarget = path_ + item.name + "\\";
            // ".." is the parent place itself, as the operation's question names it.
            const std::string parent = item.name == ".." ? ParentPlace(path_) : std::string();
            dropTarget_ = parent.empty() ? listedTarget : parent;
        } else if (IsMmpType(item.type) && !places::HasInnerPart(path_)) {
            framed = true;
            dropTarget_ = path_ + item.name + "." + item.type + "::";
            listedTarget = dropTarget_;
        }
    }

    // A directory never goes into itself or into one of its subdirectories.
    for (const std::string& dragged : dragList_) {
        if (LiesInside(dropTarget_, dragged) || LiesInside(listedTarget, dragged)) {
            dropAccepted_ = false;
            return;
        }
    }

    if (framed && controls_.paintBox) {
        const int b = (y / rowHeight_) * rowHeight_;
        const int w = controls_.paintBox->width();
        dropFrame_ = {QPoint(0, b), QPoint(w - 1, b), QPoint(w - 1, b + rowHeight_),
                      QPoint(0, b + rowHeight_)};
        StrokeFrame(controls_.paintBox->Canvas(), dropFrame_, Qt::black);
    }
    dropAccepted_ = true;
}

void FilesPanel::FinishDrop(bool accepted, const std::vector<std::string>& sources,
                            const std::string& target) {
    if (accepted && !sources.empty()) {
        // Copy unless the settings ask for a move: an unknown value never deletes or translates.
        const int kind = context_.settings.T_OP_DRAGDROP == OP_MOVE ? OP_MOVE : OP_COPY;
        DispatchOperation(kind, sources, target);
    }
    UnselectAll();
    if (other_) other_->UnselectAll();
    dragList_.clear();
    FilesPanel* current = isActive_ ? this : other_;
    if (current) current->Focus();
}

}  // namespace texorel::panels
