// The row model of a panel: construction, cursor and view, marks, paths of rows, and navigation
// into directories and containers and back up.
#include "panels/files_panel.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <utility>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "panels/header_cell.h"
#include "panels/paint_box.h"
#include "panels/text_case.h"
#include "places/container_listing.h"
#include "places/directory_reader.h"
#include "places/frame_names.h"
#include "places/listing_rows.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "platform/change_watch.h"

namespace texorel::panels {
namespace {

// The column methods below check their index against this before they use it to index
// controls_.headers.
constexpr int kColumns = 5;

bool IsDirectoryType(const std::string& type) {
    return type == places::kDirectoryType;
}

// Runs a callback for one kind of event of a watched widget (a click on a label, a resize of a
// panel half) and lets the event go on to the widget.
class EventHook : public QObject {
  public:
    EventHook(QObject* parent, QEvent::Type type, std::function<void()> callback)
        : QObject(parent), type_(type), callback_(std::move(callback)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The callback runs before the widget sees the event. The base filter returns false, so
        // the event is not swallowed.
        if (event->type() == type_) callback_();
        return QObject::eventFilter(watched, event);
    }

  private:
    QEvent::Type type_;
    std::function<void()> callback_;
};

// The hook is a child of the panel and is deleted with it, which also takes the filter off the
// widget. A control that is null is skipped.
void Hook(QObject* panel, QWidget* widget, QEvent::Type type, std::function<void()> callback) {
    if (!widget) return;
    widget->installEventFilter(new EventHook(panel, type, std::move(callback)));
}

}  // namespace

// Any index other than 1 becomes 0, so panelIndex_ can index the panel table directly.
FilesPanel::FilesPanel(int panelIndex, const PanelControls& controls, PanelContext& context,
                       QObject* owner)
    : QObject(owner), context_(context), controls_(controls), panelIndex_(panelIndex == 1 ? 1 : 0) {
    // The slot is a reference into the shared table. The count rises only when the slot was empty,
    // so a panel that replaces another at the same index is not counted twice.
    FilesPanel*& slot = context_.panelTable[static_cast<std::size_t>(panelIndex_)];
    if (!slot) ++context_.panelCount;
    slot = this;

    // The second panel starts the shared state afresh, as the first did.
    context_.lastDrivePaths.clear();
    context_.forceRelist = false;
    context_.useRecycleBin = true;

    // Only driveTimer_ is started here; the other three just get their intervals. The zero
    // interval of idleTimer_ makes it fire once the event loop has dealt with its waiting events.
    scrollTimer_.setInterval(50);
    driveTimer_.setInterval(1000);
    renameTimer_.setInterval(50);
    idleTimer_.setInterval(0);
    connect(&driveTimer_, &QTimer::timeout, this, &FilesPanel::DriveTimerTick);
    connect(&idleTimer_, &QTimer::timeout, this, &FilesPanel::IdleTick);
    connect(&scrollTimer_, &QTimer::timeout, this, &FilesPanel::ScrollTimerTick);
    driveTimer_.start();

    Hook(this, controls_.half, QEvent::Resize, [this] { HalfResized(); });
    Hook(this, controls_.pathLine, QEvent::MouseButtonPress, [this] {
        Focus();
        UpdatePathLine();
    });
    if (controls_.rootButton)
        connect(controls_.rootButton, &QPushButton::clicked, this, &FilesPanel::RootButtonClick);
    if (controls_.upButton)
        connect(controls_.upButton, &QPushButton::clicked, this, &FilesPanel::UpButtonClick);
    // A scroll by 0 is never treated as stuck at an edge, so it redraws the rows, and the cursor
    // frame too if it was shown.
    if (controls_.paintBox)
        connect(controls_.paintBox, &PaintBox::PaintRequested, this, [this] { ScrollBy(0); });
    HookMouse();
    InstallKeyHook();
}

FilesPanel::~FilesPanel() {
    // The slot is cleared only while it still holds this panel. If a newer panel has taken the
    // index, both its entry and the count stay as they are.
    FilesPanel*& slot = context_.panelTable[static_cast<std::size_t>(panelIndex_)];
    if (slot == this) {
        slot = nullptr;
        --context_.panelCount;
    }
    if (other_ && other_->other_ == this) other_->other_ = nullptr;
}

// The steps before the listing may call Refresh again, and refreshDepth_ counts that nesting. An
// inner call also starts from row 0 after a vanished place but leaves placeVanished_ set, so that
// the outermost call sees it too and clears it.
void FilesPanel::Refresh(std::int32_t top) {
    ++refreshDepth_;
    RebuildDriveBar();
    UpdateFreeSpace();
    UpdatePathLine();
    UpdateSortMarks();
    --refreshDepth_;
    // A panel moved away from a vanished place shows the new one from its top.
    if (placeVanished_) top = 0;
    if (refreshDepth_ == 0) placeVanished_ = false;
    ReadListing(top);
}

void FilesPanel::LeaveVanishedPlace() {
    // The drive bar's settling moves the panel (to the other panel's place, else the drive
    // root) and the listing reads the rows there, so no row of the vanished place is left to
    // be taken for an object of the new one.
    if (refreshingFromDrawing_) return;
    refreshingFromDrawing_ = true;
    Refresh(0);
    refreshingFromDrawing_ = false;
}

void FilesPanel::SetPath(const std::string& text) {
    path_ = text;
    Refresh(0);
}

// Focus and MakeActive call each other. With the cursor hidden this goes through Focus, which sets
// cursorShown_ and calls back here; the second pass finds the cursor shown and stops.
void FilesPanel::MakeActive() {
    context_.activePanel = panelIndex_;
    isActive_ = true;
    if (other_) other_->isActive_ = false;
    if (!cursorShown_) Focus();
    UpdatePathLine();
}

void FilesPanel::Focus() {
    context_.activePanel = panelIndex_;
    // Only an open editor is closed: a delayed rename that a click on the cursor row has just
    // started survives the frame being drawn again.
    if (renameEditor_) CloseRenameEditor();
    if (!rows_.empty()) {
        cursorRow_ = std::clamp(cursorRow_, 0, rowCount() - 1);
        // Position of the cursor within the view: row 12 with top row 5 gives 7.
        cursorScreenRow_ = cursorRow_ - topRow_;
        DrawCursorFrame(true);
    }
    // Set before MakeActive, which calls Focus again while the frame is not shown.
    cursorShown_ = true;
    MakeActive();
    if (other_) other_->Unfocus();
}

// Hides the frame but leaves cursorRow_ and the marks alone. It draws at the current cursorRow_
// and topRow_, so callers must run it before changing either.
void FilesPanel::Unfocus() {
    DrawCursorFrame(false);
    cursorShown_ = false;
    // The white lines crossed the pixels of these rows.
    if (cursorRow_ > 0 && cursorRow_ < rowCount()) {
        DrawRow(cursorRow_ - 1);
        DrawRow(cursorRow_);
    }
}

// Unfocus clears cursorShown_, so the ScrollBy calls below do not draw the frame themselves; the
// one Focus at the end does.
void FilesPanel::MoveCursorBy(std::int32_t delta) {
    const bool shown = cursorShown_;
    if (shown) Unfocus();
    if (rows_.empty()) {
        cursorRow_ = 0;
        topRow_ = 0;
        return;
    }
    const std::int32_t before = cursorRow_;
    // The sum is made in 64 bits, so a huge delta is cut to the first or last row and does not
    // overflow.
    const std::int64_t wanted = std::int64_t{cursorRow_} + delta;
    cursorRow_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 0, rowCount() - 1));
    if (cursorRow_ < topRow_) ScrollBy(cursorRow_ - topRow_);
    // Last row that fits completely. With height 320, row height 16 and top row 10 it is 20 + 10 -
    // 1 = 29, so a cursor on row 32 scrolls the view by 3.
    const std::int32_t last = controls_.paintBox->height() / rowHeight_ + topRow_ - 1;
    if (cursorRow_ > last) ScrollBy(cursorRow_ - last);
    if (shown) Focus();
    if (cursorRow_ != before) emit cursorMoved();
}

// The difference can leave the 32-bit range: the lowest row value minus cursor row 5 does. It is
// cut to that range here, and MoveCursorBy then cuts the result to the rows.
void FilesPanel::MoveCursorTo(std::int32_t row) {
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    MoveCursorBy(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{row} - cursorRow_, kLow, kHigh)));
}

void FilesPanel::ScrollBy(std::int32_t delta) {
    const std::int32_t visible = controls_.paintBox->height() / rowHeight_;
    const bool shown = cursorShown_;
    if (shown) Unfocus();
    // With 100 rows and 20 visible the top row goes no further than 80, so from 75 a delta of 10
    // moves by only 5. When all rows fit, the limit is 0.
    const std::int32_t maxTop = std::max(0, rowCount() - visible);
    const bool stuck = (topRow_ == 0 && delta < 0) || (topRow_ == maxTop && delta > 0);
    if (!stuck) {
        const std::int64_t wanted = std::int64_t{topRow_} + delta;
        const std::int32_t before = topRow_;
        topRow_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 0, maxTop));
        RedrawRows();
        // The editor follows its row by the rows actually scrolled, which the clamp may cut.
        if (renameEditor_)
            renameEditor_->move(renameEditor_->x(),
                                renameEditor_->y() - (topRow_ - before) * rowHeight_);
    }
    if (shown) Focus();
}

// Changes the flag only, without drawing; a row out of range is ignored. The caller redraws, as
// EnsureMarked does.
void FilesPanel::MarkRow(std::int32_t row) {
    if (row >= 0 && row < rowCount()) rows_[static_cast<std::size_t>(row)].flags[0] = 'Y';
}

void FilesPanel::UnmarkRow(std::int32_t row) {
    if (row >= 0 && row < rowCount()) rows_[static_cast<std::size_t>(row)].flags[0] = 'N';
}

void FilesPanel::SelectAllObjects() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Only a ".." directory in the first row counts as the way up and stays unmarked.
        const bool parent = i == 0 && rows_[i].name == ".." && IsDirectoryType(rows_[i].type);
        if (!parent) rows_[i].flags[0] = 'Y';
    }
    RedrawRows();
}

// Marks that directories already have are kept; ".." is typed as a directory and so is passed
// over.
void FilesPanel::SelectAllFilesAndImages() {
    for (PanelRow& row : rows_)
        if (!IsDirectoryType(row.type)) row.flags[0] = 'Y';
    RedrawRows();
}

void FilesPanel::UnselectAll() {
    for (PanelRow& row : rows_)
        row.flags[0] = 'N';
    RedrawRows();
}

// Gives an operation the cursor row to work on when nothing is marked. That row may be "..", which
// MarkedPaths drops again.
void FilesPanel::EnsureMarked() {
    if (rows_.empty() || !cursorShown_) return;
    const bool anyMarked = std::any_of(rows_.begin(), rows_.end(),
                                       [](const PanelRow& r) { return r.flags[0] == 'Y'; });
    if (anyMarked) return;
    MarkRow(cursorRow_);
    DrawRow(cursorRow_);
    UpdateStatusLine();
}

// Takes the mark off ".." as it goes, which is why it is not const. The result is empty when only
// ".." was marked.
std::vector<std::string> FilesPanel::MarkedPaths() {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].flags[0] != 'Y') continue;
        if (rows_[i].name == "..") {
            rows_[i].flags[0] = 'N';
            continue;
        }
        paths.push_back(RowPath(static_cast<std::int32_t>(i)));
    }
    return paths;
}

// Built on listedPlace_ and not path_, because path_ can change before the rows do: SwapPaths
// exchanges the paths first and refreshes afterwards. A row out of range gives an empty string.
std::string FilesPanel::RowPath(std::int32_t row) const {
    if (row < 0 || row >= rowCount()) return {};
    return listedPlace_ + rows_[static_cast<std::size_t>(row)].name + RowSuffix(row);
}

std::string FilesPanel::RowSuffix(std::int32_t row) const {
    if (row < 0 || row >= rowCount()) return {};
    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
    return places::RowSuffix(listedPlace_, places::ListingRow{item.name, item.type});
}

// Each panel keeps its own scroll position and takes over only the other's place. The flag is
// shared by both panels, so it is set again before the second refresh.
void FilesPanel::SwapPaths() {
    if (context_.panelCount < 2 || !other_) return;
    std::swap(path_, other_->path_);
    context_.forceRelist = true;
    Refresh(topRow_);
    context_.forceRelist = true;
    other_->Refresh(other_->topRow_);
}

void FilesPanel::SetSortColumn(std::int32_t column) {
    if (column < 0 || column >= kColumns) return;
    sortColumn_ = column;
    context_.forceRelist = true;
    Refresh(0);
}

// The width goes to both panels so that their columns stay alike, whereas SetColumnCaption changes
// this panel only.
void FilesPanel::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= kColumns) return;
    const auto index = static_cast<std::size_t>(column);
    if (HeaderCell* cell = controls_.headers[index]) cell->SetColumnWidth(width);
    if (other_)
        if (HeaderCell* cell = other_->controls_.headers[index]) cell->SetColumnWidth(width);
}

void FilesPanel::SetColumnCaption(int column, const QString& text) {
    if (column < 0 || column >= kColumns) return;
    if (HeaderCell* cell = controls_.headers[static_cast<std::size_t>(column)])
        cell->SetCaption(text);
}

int FilesPanel::ColumnWidth(int column) const {
    if (column < 0 || column >= kColumns) return 0;
    const HeaderCell* cell = controls_.headers[static_cast<std::size_t>(column)];
    return cell ? cell->ColumnWidth() : 0;
}

bool FilesPanel::OpenRow(std::int32_t row) {
    if (controls_.rowsArea) controls_.rowsArea->setFocus();
    if (row < 0 || row >= rowCount()) return false;
    const PanelRow item = rows_[static_cast<std::size_t>(row)];

    // From "C:\a\b\" the last backslash is dropped, left becomes "b", the cut is at index 4 and
    // path_ becomes "C:\a\". For a container the cut is looked for in the part before "::", so
    // leaving it leads to the directory that holds the file.
    if (item.name == "..") {
        std::string p = path_;
        if (!p.empty() && p.back() == '\\') p.pop_back();
        const std::string left = places::FileNamePart(places::ContainerPart(p));
        // Must be read before path_ is shortened below, since the new path no longer tells whether
        // a container was left.
        const bool wasInContainer = places::HasInnerPart(path_);
        const std::size_t cut = places::ContainerPart(p).rfind('\\');
        if (cut == std::string::npos) return false;
        path_ = p.substr(0, cut + 1);

        // The top row saved when this level was entered, or -1 if none was saved, which shows the
        // listing from row 0.
        std::int32_t top = -1;
        if (!topRowStack_.empty()) {
            top = topRowStack_.back();
            topRowStack_.pop_back();
        }
        Refresh(top == -1 ? 0 : top);

        // The cursor goes back onto the directory or container that was left.
        const std::string name = wasInContainer ? places::NameWithoutExtension(left) : left;
        const std::string type =
            wasInContainer ? places::ContainerExtension(left) : std::string(places::kDirectoryType);
        // Name and type must both match, because a file and a directory can share a name. Without
        // a match the cursor stays where the refresh left it.
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].name == name && rows_[i].type == type) {
                MoveCursorTo(static_cast<std::int32_t>(i));
                break;
            }
        }
        return true;
    }

    // Only a directory row opens as a directory: a file row may share its name with one.
    if (!IsDirectoryType(item.type) || places::HasInnerPart(path_)) return false;
    // Names are appended to path_ directly, so a directory path must end in a backslash.
    const std::string q = path_ + item.name + "\\";
    // Both checks come before any state changes, so a directory that cannot be opened leaves the
    // path, the rows and the stack as they were.
    if (!places::CanReadDirectory(q) || !places::ObjectExists(q)) return false;
    // Saved before Refresh(0) moves the view; the ".." branch above takes it back.
    topRowStack_.push_back(topRow_);
    path_ = q;
    Refresh(0);
    MoveCursorTo(0);
    return true;
}

// Containers do not nest: inside one this returns false at once. As in OpenRow, nothing is changed
// until all checks have passed.
bool FilesPanel::EnterContainer(std::int32_t row) {
    if (row < 0 || row >= rowCount() || places::HasInnerPart(path_)) return false;
    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
    if (IsDirectoryType(item.type)) return false;
    std::string full = RowPath(row);
    const std::int64_t count =
        places::ContainerCount(full, places::FrameDimensionOf(context_.settings.typeN_));
    // An MMP file opens even with no images in it, as a count of 0 passes. Another file needs at
    // least two frames, since a single frame would list nothing but the image itself.
    const bool entered = IsMmpType(item.type) ? count >= 0 : count > 1;
    if (!entered) return false;
    full += "::";
    if (!places::ObjectExists(full)) return false;
    topRowStack_.push_back(topRow_);
    path_ = full;
    Refresh(0);
    MoveCursorTo(0);
    return true;
}

// The cursor move still works on the old rows; the refresh then reads the drive root from its top.
void FilesPanel::RootButtonClick() {
    path_ = driveRoot_;
    MakeActive();
    MoveCursorTo(0);
    Refresh(0);
}

// OpenRow puts the cursor on the directory or container just left, but here it is then moved to
// the first row.
void FilesPanel::UpButtonClick() {
    if (!rows_.empty() && rows_[0].name == "..") OpenRow(0);
    MoveCursorTo(0);
    MakeActive();
}

}  // namespace texorel::panels
