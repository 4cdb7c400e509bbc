// The listing of a panel: when the place is read again, how its rows are built, and the row
// information (sizes, dimensions, alpha and frame flags) loaded lazily for drawn rows and at
// idle time, with the image-information cache behind it.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include <QFontMetrics>
#include <QLineEdit>

#include "imaging/image_info.h"
#include "imaging/image_info_record.h"
#include "imaging/string_node.h"
#include "mmp/paths.h"
#include "panels/files_panel.h"
#include "panels/paint_box.h"
#include "panels/text_case.h"
#include "places/frame_names.h"
#include "places/listing_rows.h"
#include "places/mask_list.h"
#include "places/object_path.h"
#include "places/object_size.h"
#include "platform/change_watch.h"
#include "platform/drive_map.h"

namespace texorel::panels {
namespace {

constexpr int kIdleSliceRows = 10;
// "No change watch can be had: changes made outside the program will not show by themselves".
constexpr int kNoChangeWatch = 212;
constexpr std::uint32_t kAlphaFlag = 0x40000;

bool EndsWithMmp(std::string_view path) {
    constexpr std::string_view kMmp = ".MMP";
    if (path.size() < kMmp.size()) return false;
    return EqualsIgnoringCase(path.substr(path.size() - kMmp.size()), kMmp);
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// What the watch of a place covers, as native paths: the directory, or the container file and
// the directory that holds it (a container saved by replacing the file shows only there).
std::vector<std::string> WatchedPaths(const std::string& place) {
    std::vector<std::string> paths;
    if (!places::HasInnerPart(place)) {
        if (auto native = platform::NativePath(places::WithTrailingSeparator(place)))
            paths.push_back(*native);
        return paths;
    }
    const std::string container = places::ContainerPart(place);
    if (auto native = platform::NativePath(container)) paths.push_back(*native);
    const std::size_t cut = container.rfind('\\');
    if (cut != std::string::npos)
        if (auto native = platform::NativePath(container.substr(0, cut + 1)))
            paths.push_back(*native);
    return paths;
}

}  // namespace

void FilesPanel::CloseRenameEditor() {
    if (renameEditor_) {
        renameEditor_->hide();
        renameEditor_->deleteLater();
        renameEditor_ = nullptr;
    }
    renameTimer_.stop();
}

void FilesPanel::SetChangeWatchMaker(ChangeWatchMaker make) {
    makeChangeWatch_ = std::move(make);
    changeWatch_.reset();
}

void FilesPanel::OpenChangeWatch() {
    if (!changeWatch_)
        changeWatch_ =
            makeChangeWatch_ ? makeChangeWatch_() : std::make_unique<platform::ChangeWatch>();
    const std::vector<std::string> paths = WatchedPaths(path_);
    if (changeWatch_->Watch(paths) || paths.empty()) return;
    // The panels go on without noticing outside changes; the user is told so once a run.
    if (context_.changeWatchMissingTold) return;
    context_.changeWatchMissingTold = true;
    std::cerr << context_.texts.Text(kNoChangeWatch) << std::endl;
}

bool FilesPanel::ChangeWatchFired() {
    // Without a watch nothing tells of a change: the place is read again only when it changes
    // or a re-read is forced, so that the marks survive every other refresh.
    if (!changeWatch_ || !changeWatch_->Valid()) return false;
    return changeWatch_->Changed();
}

void FilesPanel::ReadListing(std::int32_t top) {
    CloseRenameEditor();

    const std::size_t index = static_cast<std::size_t>(panelIndex_);
    const bool samePath = path_ == context_.lastListedPath[index];
    // Asked every time, so that the events already seen are drained.
    const bool changed = ChangeWatchFired();
    const bool reread = !samePath || changed || context_.forceRelist;

    if (reread) {
        // The watch is opened before the place is read, so that a change made while reading
        // is seen at the next refresh. A listing that is not read again keeps its watch: the
        // watch has seen everything since it was opened.
        OpenChangeWatch();
        restartInfoFill_ = true;
        places::ListingOptions options;
        options.showAll = context_.settings.ShowAllFiles;
        options.sortColumn = sortColumn_;
        options.frameDimension = places::FrameDimensionOf(context_.settings.typeN_);
        options.imageMasks = context_.imageMasks;
        std::vector<places::ListingRow> listed = places::ListRows(path_, options);
        rows_.clear();
        rows_.reserve(listed.size());
        for (places::ListingRow& row : listed) {
            PanelRow item;
            item.name = std::move(row.name);
            item.type = std::move(row.type);
            rows_.push_back(std::move(item));
        }
        listedPlace_ = path_;
        context_.lastListedPath[index] = path_;
    } else if (!changeWatch_ || !changeWatch_->Valid()) {
        // No watch could be had before: the system may have one to spare by now.
        OpenChangeWatch();
    }
    inContainer_ = places::HasInnerPart(path_);

    if (controls_.paintBox)
        ellipsisWidth_ =
            QFontMetrics(controls_.paintBox->font()).horizontalAdvance(QStringLiteral(".. "));
    for (PanelRow& row : rows_)
        row.infoLoaded = false;
    context_.forceRelist = false;
    // Every row is to be loaded again, by the drawing first and then by the idle fill.
    restartInfoFill_ = true;
    MoveCursorTo(cursorRow_);
    if (top != -1) topRow_ = top;
    ScrollBy(0);
    RememberDrivePath();
    idleTimer_.start();
}

void FilesPanel::RememberDrivePath() {
    if (driveRoot_.empty()) return;
    const std::string key = driveRoot_ + "=";
    const std::string entry = key + path_;
    for (std::string& item : context_.lastDrivePaths) {
        if (item.compare(0, key.size(), key) == 0) {
            item = entry;
            return;
        }
    }
    context_.lastDrivePaths.push_back(entry);
}

void FilesPanel::LoadRowInfo(std::int32_t row) {
    if (row < 0 || row >= rowCount()) return;
    PanelRow& item = rows_[static_cast<std::size_t>(row)];
    item.infoLoaded = true;
    const std::string full = RowPath(row);
    const settings::AppSettings& settings = context_.settings;
    if (settings.ShowIcons) RowIcon(row);
    if (!item.type.empty() && item.type[0] == '<') return;

    // The cached record counts only while the file's last-write time is the one recorded.
    std::uint32_t timeHigh = 0;
    std::uint32_t timeLow = 0;
    const bool timeKnown = GetLastWriteTime(full, timeHigh, timeLow) == 0;
    ImageInfoRecord record;
    bool valid = false;
    if (const auto text = StringNodeLookup(context_.imageInfo, full); text && timeKnown) {
        record = ParseImageInfoRecord(*text);
        valid = record.timeHigh == timeHigh && record.timeLow == timeLow;
    }
    if (!valid) record = ImageInfoRecord{};

    bool changed = false;
    std::string sizeText;
    // The size is read for a new record even when it is not shown, so that the record holds
    // the object's real size when the Size column is switched on later.
    std::int64_t size = valid ? record.size : -1;
    if (!valid && (settings.ShowSizeFiles || timeKnown)) size = places::ObjectSize(full);
    if (settings.ShowSizeFiles && size >= 0) {
        // An object without a size of its own (a frame) shows no number, also from the cache.
        sizeText = std::to_string(size);
        changed = true;
    }

    std::string alpha;
    std::int64_t frames = valid ? record.count : 0;
    if (settings.ShowWH && places::MatchesMaskList(full, context_.imageMasks)) {
        ImageInfo info;
        bool known = valid && record.width != 0 && record.height != 0;
        if (known) {
            info.width = record.width;
            info.height = record.height;
            info.pixelFormat = record.pixelFormat;
        } else if (GetObjectInfo(full, info) == 0) {
            known = true;
            frames = info.count;
            if (!valid) {
                record.width = info.width;
                record.height = info.height;
                record.count = ClampToInt32(info.count);
                record.pixelFormat = info.pixelFormat;
            }
        }
        if (known) {
            // A bottom-up file stores its height negative; the column shows the image's size.
            sizeText += " [" + std::to_string(std::llabs(info.width)) + "*" +
                        std::to_string(std::llabs(info.height)) + "]";
            alpha.assign(1, (info.pixelFormat & kAlphaFlag) ? '+' : '-');
            changed = true;
        }
    }

    item.size = sizeText;
    item.alpha = alpha;
    if (settings.ShowPriznak) {
        if (EndsWithMmp(full))
            item.flags[2] = 'Y';
        else if (frames > 1)
            item.flags[1] = 'Y';
    }

    if (!valid && changed) {
        record.size = size;
        record.timeHigh = timeHigh;
        record.timeLow = timeLow;
        StringNodeInsert(context_.imageInfo, full, FormatImageInfoRecord(record));
    }
}

bool FilesPanel::IdleFill() {
    const std::size_t me = static_cast<std::size_t>(panelIndex_);
    if (restartInfoFill_) {
        context_.infoFillActive[me] = true;
        context_.infoFillPos[me] = 0;
        restartInfoFill_ = false;
    }
    if (!context_.infoFillActive[0] && !context_.infoFillActive[1]) return false;
    if (!context_.infoFillActive[me]) return true;  // only the other panel has work left

    std::int32_t row = std::max(0, context_.infoFillPos[me]);
    const std::int32_t end = std::min(rowCount(), row + kIdleSliceRows);
    for (; row < end; ++row)
        if (!rows_[static_cast<std::size_t>(row)].infoLoaded) LoadRowInfo(row);
    if (row >= rowCount()) {
        context_.infoFillActive[me] = false;
        context_.infoFillPos[me] = 0;
    } else {
        context_.infoFillPos[me] = row;
    }
    return true;
}

void FilesPanel::IdleTick() {
    IdleFill();
    const std::size_t me = static_cast<std::size_t>(panelIndex_);
    if (!restartInfoFill_ && !context_.infoFillActive[me]) idleTimer_.stop();
}

}  // namespace texorel::panels
