// The drawing of a panel: its rows on the rows canvas, the cursor frame, the scroll thumb, and
// the free-space, path, sort-mark and status texts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPalette>

#include "fileops/alpha_mask_commands.h"
#include "panels/files_panel.h"
#include "panels/header_cell.h"
#include "panels/paint_box.h"
#include "panels/row_style.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "platform/drive_map.h"
#include "platform/drive_space.h"
#include "texts/text_ids.h"

namespace texorel::panels {

using namespace texts::ids;

namespace {

// Paints a panel's listing into the image held by its paint box and writes the texts around it.
// RedrawRows is the full pass: it settles the row height, loads missing row information, draws the
// rows from topRow_ down, blanks the rest, then restores the cursor, thumb and status line.
// DrawRow takes its column edges from the header cells, so a resized header moves the text at the
// next drawing. rowHeight_ and topRow_ are shared with the mouse handlers, which turn a y into a
// row with them. Drawing and the path line can both call Refresh; refreshingFromDrawing_ stops
// them from nesting it again.
constexpr int kMinRowHeight = 16;
constexpr int kIconSide = 16;
// The icon covers x 1 to 16 of the canvas, so with the first header at the left edge this leaves
// one blank pixel before the name at 18.
constexpr int kNameIconRoom = 18;
constexpr int kMaskIndent = 3;
constexpr int kMinHalfWidth = 30;
constexpr int kMinThumbHeight = 12;
const char* const kEllipsis = ".. ";

// Text ids of the status and free-space lines.

bool Letter(const std::string& flags, std::size_t index) {
    // A flag word shorter than the index counts as not set.
    return index < flags.size() && flags[index] == 'Y';
}

// The text colour of a row from its flag word: marked, several frames, MMP file.
QColor RowColour(const std::string& flags) {
    const bool marked = Letter(flags, 0);
    std::uint32_t bgr = marked ? 0x0000FF : 0x000000;
    // The MMP letter is tested before the frames letter and wins when both are set.
    if (Letter(flags, 2))
        bgr = marked ? 0x007FFF : 0x007F00;
    else if (Letter(flags, 1))
        bgr = marked ? 0x7F00FF : 0x7F0000;
    return FromBgr(bgr);
}

QString Text(const PanelContext& context, int id) {
    return QString::fromStdString(context.texts.Text(id));
}

// The colours of the path line: the palette's selection colour for the current panel, a
// neutral grey for the other one; the text is in the window colour over either.
void PaintPathLine(QLabel* line, bool active) {
    if (!line) return;
    const QPalette app = QApplication::palette();
    QPalette colours = line->palette();
    // Changing a copy of the label's own palette leaves its other colour roles as they were.
    colours.setColor(QPalette::Window, active ? app.color(QPalette::Active, QPalette::Highlight)
                                              : QColor(0x80, 0x80, 0x80));
    colours.setColor(QPalette::WindowText, app.color(QPalette::Active, QPalette::Base));
    line->setPalette(colours);
}

// The text into its cell: the cell is cleared white and the text drawn from its top-left corner,
// cut at the cell's edges. An empty or inverted cell draws nothing.
void TextRect(QPainter& painter, const QRect& cell, const QFontMetrics& metrics,
              const QString& text) {
    if (cell.isEmpty()) return;
    painter.fillRect(cell, Qt::white);
    if (text.isEmpty()) return;
    // The clip must not outlast this cell, or the next cell drawn with the same painter would be
    // cut by it.
    painter.save();
    painter.setClipRect(cell);
    // drawText takes the baseline, not the top, hence the ascent.
    painter.drawText(QPoint(cell.left(), cell.top() + metrics.ascent()), text);
    painter.restore();
}

}  // namespace

// Both widgets are mapped to the panel half, their common ancestor, and subtracted, which gives
// paint box coordinates; right is exclusive. A header at 101 with width 80 and a paint box at 1
// give 100 and 180.
void FilesPanel::ColumnEdges(int column, int& left, int& right) const {
    const HeaderCell* header = controls_.headers[static_cast<std::size_t>(column)];
    const QPoint origin = controls_.paintBox->mapTo(controls_.half, QPoint(0, 0));
    left = header->mapTo(controls_.half, QPoint(0, 0)).x() - origin.x();
    right = left + header->width();
}

void FilesPanel::RedrawRows() {
    // A hidden box leaves early: no row information is loaded, and rowHeight_ keeps its last
    // value.
    if (!controls_.paintBox->isVisible()) {
        controls_.paintBox->PutOffDrawing();
        return;
    }
    // A call that comes back here during the Refresh finds the flag set and goes on to draw, even
    // if the place is still missing; without the flag it would refresh again without end.
    if (!places::ObjectExists(path_) && !refreshingFromDrawing_) {
        // The place is gone: the refresh moves the panel to a valid one and draws it.
        refreshingFromDrawing_ = true;
        Refresh(topRow_);
        refreshingFromDrawing_ = false;
        return;
    }
    // The old frame goes while rowHeight_ still has the value it was drawn with. The state is
    // copied because the choice between Focus and Unfocus at the end depends on how it stood on
    // entry.
    const bool shown = cursorShown_;
    if (shown) Unfocus();

    QImage& canvas = controls_.paintBox->Canvas();
    // While this is set, HalfResized skips its redraw, so a size change arriving now does not
    // start a second pass.
    painting_ = true;
    const QFontMetrics metrics(RowFont(context_.settings), &canvas);
    // The minimum gives the 16-pixel icon its room and keeps the divisions by rowHeight_ away from
    // zero.
    rowHeight_ = std::max(kMinRowHeight, metrics.height());
    ellipsisWidth_ = metrics.horizontalAdvance(QString::fromLatin1(kEllipsis));
    painting_ = false;

    const std::int32_t height = controls_.paintBox->height();
    // Exclusive end, with one row added for the one cut off at the bottom. A height of 100, rows
    // of 16 and topRow_ 5 give 5 + 6 + 1 = 12, so rows 5 to 11 are drawn, the last from y 96.
    const std::int32_t last = std::min(rowCount(), topRow_ + height / rowHeight_ + 1);
    for (std::int32_t row = topRow_; row < last; ++row) {
        if (!rows_[static_cast<std::size_t>(row)].infoLoaded) LoadRowInfo(row);
        DrawRow(row);
    }

    painting_ = true;
    {
        // A QImage takes one active painter at a time, so the block ends this one before the
        // cursor is drawn. The fill also comes before the cursor because the frame's bottom line
        // can lie on the first blanked line.
        QPainter painter(&controls_.paintBox->Canvas());
        // A topRow_ beyond the end of the listing would make this negative; the whole canvas is
        // then blanked.
        const int top = std::max(0, (last - topRow_) * rowHeight_);
        painter.fillRect(QRect(0, top, canvas.width(), std::max(0, canvas.height() - top)),
                         Qt::white);
    }
    painting_ = false;

    if (shown)
        Focus();
    else
        Unfocus();
    // During a drag the mouse decides where the thumb is, so it is not placed from topRow_.
    if (!thumbDragging_) PlaceThumb();
    UpdateStatusLine();
}

void FilesPanel::DrawRow(std::int32_t row) {
    if (row < 0 || row >= rowCount()) return;
    if (!rows_[static_cast<std::size_t>(row)].infoLoaded) LoadRowInfo(row);
    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
    // The top line of the band is left to the cursor frame. With rows of 16, the third visible row
    // has its band at 32 to 47 and its text cells at 33 to 47.
    const int y = (row - topRow_) * rowHeight_ + 1;
    const int bottom = y + rowHeight_ - 1;  // exclusive

    QImage& canvas = controls_.paintBox->Canvas();
    QPainter painter(&canvas);
    const QFont font = RowFont(context_.settings);
    painter.setFont(font);
    const QFontMetrics metrics(font, &canvas);
    // ReadListing measures the marker in the paint box's own font; the cut below needs its width
    // in the row font.
    ellipsisWidth_ = metrics.horizontalAdvance(QString::fromLatin1(kEllipsis));
    painter.setPen(RowColour(item.flags));

    // Name, Type and Size: a text too wide for its cell (with one blank to spare) is cut before a
    // ".. " marker at the cell's right edge.
    const QString texts[3] = {
        QString::fromStdString(item.type == "<DIR>" ? "[" + item.name + "]" : item.name),
        QString::fromStdString(item.type), QString::fromStdString(item.size)};
    for (int column = 0; column < 3; ++column) {
        int headerLeft = 0;
        int headerRight = 0;
        ColumnEdges(column, headerLeft, headerRight);
        const int cellLeft = headerLeft + (column == 0 ? kNameIconRoom : 0);
        const QString& text = texts[column];
        // Example: a Name header from 0 to 100 leaves 82 pixels after the icon. A text of 90 is
        // clipped, and a marker 12 wide starts at 100 - 12 + 1 = 89, so the text keeps 18 to 88.
        // In a very narrow column the marker starts at the header's left edge and the text cell
        // becomes empty.
        const bool clipped =
            metrics.horizontalAdvance(text + QLatin1Char(' ')) > headerRight - cellLeft;
        const int markerLeft =
            clipped ? std::max(headerLeft, headerRight - ellipsisWidth_ + 1) : headerRight;
        TextRect(painter, QRect(QPoint(cellLeft, y), QPoint(markerLeft - 1, bottom - 1)), metrics,
                 text);
        if (clipped)
            TextRect(painter, QRect(QPoint(markerLeft, y), QPoint(headerRight - 1, bottom - 1)),
                     metrics, QString::fromLatin1(kEllipsis));
    }

    int left = 0;
    int right = 0;
    ColumnEdges(3, left, right);
    TextRect(painter, QRect(QPoint(left, y), QPoint(right - 1, bottom - 1)), metrics,
             QString::fromStdString(item.alpha));

    ColumnEdges(4, left, right);
    // The mask is looked up at each drawing and not kept in the row, so a change to alphaMasks
    // shows at the next one.
    const std::string mask =
        places::DisplayName(fileops::FindAlphaMask(context_.alphaMasks, RowPath(row)));
    // The text cell starts after the indent and clears only itself, so old pixels in the indent
    // are wiped here.
    painter.fillRect(QRect(QPoint(left, y), QPoint(left + kMaskIndent - 1, bottom - 1)), Qt::white);
    TextRect(painter, QRect(QPoint(left + kMaskIndent, y), QPoint(right - 1, bottom - 1)), metrics,
             QString::fromStdString(mask));

    painting_ = true;
    // Cleared even with icons switched off, so that an icon drawn earlier disappears.
    painter.fillRect(QRect(1, y, kIconSide, kIconSide), Qt::white);
    painting_ = false;
    if (context_.settings.ShowIcons)
        RowIcon(row).paint(&painter, QRect(1, y, kIconSide, kIconSide));
}

QIcon FilesPanel::RowIcon(std::int32_t row) {
    if (row < 0 || row >= rowCount()) return QIcon();
    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
    if (row == 0 && item.name == ".." && item.type == "<DIR>")
        return context_.icons.ImageListIcon(0);
    if (places::NamesMmpObject(path_)) return context_.icons.ImageListIcon(1);

    std::string type = item.type;
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Programs and icon files have icons of their own; every other type shares one.
    const std::string key = type == "EXE" || type == "ICO" ? path_ + item.name + "." + type : type;
    // The function captures locals by reference, so it must run before Lookup returns and must not
    // be stored. An object without a native path yields an empty icon.
    return context_.icons.Lookup(key, [&] {
        const std::string object = path_ + item.name + RowSuffix(row);
        const std::optional<std::string> native = platform::NativePath(object);
        if (!native) return QIcon();
        QFileIconProvider provider;
        return provider.icon(QFileInfo(QString::fromStdString(*native)));
    });
}

// Reads the number back from the Size text: "12345 [640*480]" gives 12345. A row whose information
// is not loaded yet, or whose text holds dimensions alone, counts as 0, so the status totals can
// grow as rows are loaded.
std::int64_t FilesPanel::RowSize(std::int32_t row) const {
    if (row < 0 || row >= rowCount()) return 0;
    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
    if (item.type == "<DIR>") return 0;
    const std::string_view text = std::string_view(item.size).substr(0, item.size.find(" ["));
    std::int64_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The whole text must be one number that fits 64 bits; anything else counts as 0.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return size;
}

void FilesPanel::UpdateStatusLine() {
    if (rows_.empty() || !controls_.statusLine) return;
    // The ".." row is left out of both the count and the sums.
    const std::size_t first = rows_[0].name == ".." ? 1 : 0;
    const std::int64_t n = static_cast<std::int64_t>(rows_.size() - first);
    // Sums in 64 bits: a folder of large files would wrap a 32-bit total.
    std::int64_t total = 0;
    std::int64_t marked = 0;
    std::int64_t markedSize = 0;
    for (std::size_t row = first; row < rows_.size(); ++row) {
        const std::int64_t size = RowSize(static_cast<std::int32_t>(row));
        total += size;
        if (Letter(rows_[row].flags, 0)) {
            ++marked;
            markedSize += size;
        }
    }
    // The last digit alone picks the word form: 1 and 21 take the One text, 5 the Many text.
    const bool one = n % 10 == 1;
    const int word = inContainer_ ? (one ? kImageOne : kImageMany) : (one ? kFileOne : kFileMany);
    // Bytes are summed before the division, so three files of 700 bytes show as 2 k and not as 0.
    const QString text = QString::number(markedSize / 1024) + Text(context_, kOf) +
                         QString::number(total / 1024) + QStringLiteral(" k") +
                         Text(context_, kIn) + QString::number(marked) + Text(context_, kOf) +
                         QString::number(n) + QLatin1Char(' ') + Text(context_, word) +
                         QLatin1Char(' ') + Text(context_, kSelected);
    controls_.statusLine->setText(text);
}

void FilesPanel::UpdateFreeSpace() {
    if (!controls_.freeSpaceLine) return;
    std::uint64_t freeK = 0;
    std::uint64_t totalK = 0;
    // When the drive gives no figures, the line shows 0 for both.
    if (const auto space = platform::DriveSpaceOf(driveRoot_)) {
        freeK = space->freeBytes / 1024;
        totalK = space->totalBytes / 1024;
    }
    controls_.freeSpaceLine->setText(
        Text(context_, kOnTheDevice) + QString::fromStdString(driveRoot_) + QLatin1Char(' ') +
        QString::number(freeK) + Text(context_, kSpaceOf) + QString::number(totalK) +
        Text(context_, kKbytes) + Text(context_, kFree));
}

void FilesPanel::UpdatePathLine() {
    restartInfoFill_ = true;
    if (!platform::DriveReady(driveRoot_) && !refreshingFromDrawing_) {
        refreshingFromDrawing_ = true;
        Refresh(topRow_);
        refreshingFromDrawing_ = false;
    }
    // Tested after the Refresh above, which may have changed path_.
    if (!places::ObjectExists(path_)) {
        // Within a refresh the listing that follows reads the place; anywhere else the panel
        // leaves the vanished place and reads its new one at once.
        if (refreshDepth_ > 0 || refreshingFromDrawing_)
            path_ = driveRoot_;
        else
            LeaveVanishedPlace();
    }
    PaintPathLine(controls_.pathLine, isActive_);
    if (other_) PaintPathLine(other_->controls_.pathLine, !isActive_);
    if (controls_.pathLine) controls_.pathLine->setText(QString::fromStdString(path_));
    // Set once path_ is final; UpdateStatusLine chooses between image and file words by it.
    inContainer_ = places::HasInnerPart(path_);
}

void FilesPanel::UpdateSortMarks() {
    for (int column = 0; column < 5; ++column) {
        HeaderCell* header = controls_.headers[static_cast<std::size_t>(column)];
        if (!header) continue;
        if (column == sortColumn_)
            header->SetLowered(true);
        else if (header->IsLowered())
            header->SetLowered(false);
        header->SetSortArrow(column == sortColumn_);
    }
}

// With dotted false the same outline is drawn in solid white, which erases the frame. That works
// only at the place it was drawn, so erase it before cursorScreenRow_ or rowHeight_ changes.
void FilesPanel::DrawCursorFrame(bool dotted) {
    QImage& canvas = controls_.paintBox->Canvas();
    QPainter painter(&canvas);
    QPen pen(dotted ? cursorColor_ : QColor(Qt::white));
    pen.setWidth(0);  // one pixel whatever the transformation
    pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    const int y = cursorScreenRow_ * rowHeight_;
    const int w = controls_.paintBox->width();
    const QPoint corners[5] = {
        {0, y}, {w - 1, y}, {w - 1, y + rowHeight_}, {0, y + rowHeight_}, {0, y}};
    painter.drawPolyline(corners, 5);
}

void FilesPanel::HalfResized() {
    const QSize size = controls_.half->size();
    // The flag is cleared on every way out of this method, so it holds back a single resize and
    // the next one is drawn again.
    if (size == context_.lastPanelSize) {
        painting_ = false;
        return;
    }
    if (!painting_) {
        if (size.width() < kMinHalfWidth) controls_.half->resize(kMinHalfWidth, size.height());
        RedrawRows();
        // The size is read anew because the width may just have been raised to the minimum, which
        // the local copy does not show.
        context_.lastPanelSize = controls_.half->size();
    }
    painting_ = false;
}

void FilesPanel::PlaceThumb() {
    QWidget* thumb = controls_.scrollThumb;
    if (!thumb || !controls_.scrollUp || !controls_.scrollDown) return;
    const int height = controls_.paintBox->height();
    const std::int64_t count = rowCount();
    // The count is 64 bits wide so that the product cannot overflow. Past this test there are more
    // rows than fit, which keeps the divisor count - visible below above zero.
    if (count * rowHeight_ <= height) {
        thumb->hide();
        return;
    }
    // These positions are relative to the parent widget, so both buttons and the thumb must share
    // one.
    const int upBottom = controls_.scrollUp->y() + controls_.scrollUp->height();
    const int track = controls_.scrollDown->y() - upBottom - 2;
    thumb->show();
    // Example: height 160, rows of 16, 40 rows and a track of 128 give 160 / 640 * 128 = 32.
    const int thumbHeight =
        std::max(kMinThumbHeight,
                 static_cast<int>(std::trunc(static_cast<double>(height) /
                                             (static_cast<double>(count) * rowHeight_) * track)));
    const std::int64_t visible = height / rowHeight_;
    // Continuing with upBottom 16, topRow_ 15 gives 96 * 15 / 30 + 17 = 65. The last top row, 30,
    // gives 113, so the thumb ends at 144, one pixel short of the lower button at 146.
    const int top = static_cast<int>(std::trunc(static_cast<double>(track - thumbHeight) * topRow_ /
                                                    static_cast<double>(count - visible) +
                                                upBottom + 1));
    thumb->setGeometry(thumb->x(), top, thumb->width(), thumbHeight);
}

}  // namespace texorel::panels
