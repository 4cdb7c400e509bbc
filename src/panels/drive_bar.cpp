// The drive bar of a panel: one button per drive of the drive map, the settling of the panel's
// drive and path at every refresh, the drive click and the watch on the set of drives.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include <QFont>
#include <QToolButton>

#include "panels/files_panel.h"
#include "panels/text_case.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "platform/drive_map.h"
#include "platform/drive_space.h"

namespace texorel::panels {
namespace {

constexpr int kGrid = 27;
constexpr int kButtonSide = 25;
// The result of the drive chooser when the user cancels it.
constexpr int kChooseDriveCancelled = 2;

// The root of the drive a program path is on ("C:\" for "c:\Work\"); "" for any other text.
std::string RootOf(const std::string& path) {
    if (!platform::IsProgramPath(path)) return {};
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    return {letter, ':', '\\'};
}

// A path the panel can show: a program path that names something existing.
bool Usable(const std::string& path) {
    return platform::IsProgramPath(path) && places::ObjectExists(path);
}

}  // namespace

QToolButton* FilesPanel::MakeDriveButton(int index) {
    auto* button = new QToolButton(controls_.driveArea);
    button->setObjectName(QStringLiteral("DriveButton%1").arg(index));
    button->setText(QString::fromStdString(drives_[static_cast<std::size_t>(index)]));
    QFont font(QStringLiteral("TimesNewRoman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSize(10);
    font.setBold(true);
    button->setFont(font);
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setCheckable(true);
    // All drive buttons share the area: putting one down raises the others, and none can be
    // raised by clicking it again.
    button->setAutoExclusive(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, index] { DriveClick(index); });
    button->show();
    return button;
}

void FilesPanel::PutDriveButtonDown(int index) {
    if (index < 0 || index >= kMaxDriveButtons) return;
    QToolButton* button = driveButtons_[static_cast<std::size_t>(index)];
    if (button && !button->isChecked()) button->setChecked(true);
}

void FilesPanel::PlaceDriveButtons() {
    if (!controls_.driveArea) return;
    const int width = controls_.driveArea->width();
    int x = 0;
    int y = 0;
    int count = 0;
    for (QToolButton* button : driveButtons_) {
        if (!button) continue;
        ++count;
        if (button->pos() != QPoint(x, y)) button->move(x, y);
        if (x + 2 * kGrid > width) {
            x = 0;
            y += kGrid;
        } else {
            x += kGrid;
        }
    }
    const int perLine = std::max(1, width / kGrid);
    // The bar keeps one line also without drives, for the "/" and ".." buttons.
    const int lines = std::max(1, count / perLine + (count % perLine ? 1 : 0));
    const int height = kGrid * lines;
    if (controls_.topBar && (controls_.topBar->minimumHeight() != height ||
                             controls_.topBar->maximumHeight() != height))
        controls_.topBar->setFixedHeight(height);
}

void FilesPanel::RebuildDriveBar() {
    restartInfoFill_ = true;

    std::vector<std::string> fresh = platform::LogicalDrives();
    if (fresh != drives_) {
        for (QToolButton*& button : driveButtons_) {
            if (!button) continue;
            // The click that leads here may come from this very button.
            button->hide();
            button->deleteLater();
            button = nullptr;
        }
        drives_ = std::move(fresh);
    }
    const int shown = std::min<int>(static_cast<int>(drives_.size()), kMaxDriveButtons);
    for (int i = 0; i < shown; ++i) {
        QToolButton*& button = driveButtons_[static_cast<std::size_t>(i)];
        if (!button && controls_.driveArea) button = MakeDriveButton(i);
    }
    PlaceDriveButtons();

    if (!Usable(path_)) {
        // Whatever the panel showed is gone: its rows, marks, cursor and the places entered on
        // the way there mean nothing in the place it moves to.
        placeVanished_ = true;
        cursorRow_ = 0;
        topRowStack_.clear();
        context_.forceRelist = true;
        if (other_) path_ = other_->path_;
    }
    if (Usable(path_)) {
        driveRoot_ = RootOf(places::ContainerPart(path_));
    } else if (platform::DriveReady(driveRoot_)) {
        path_ = driveRoot_;
    } else if (other_ && platform::DriveReady(other_->driveRoot_)) {
        driveRoot_ = other_->driveRoot_;
        path_ = driveRoot_;
    } else {
        SelectFirstReadyDrive();
    }

    const auto found = std::find_if(
        drives_.begin(), drives_.end(),
        [this](const std::string& root) { return EqualsIgnoringCase(root, driveRoot_); });
    if (found != drives_.end() && platform::DriveReady(driveRoot_)) {
        // The button that is down always names the panel's drive, so that a refused click
        // brings back the right one.
        driveIndex_ = static_cast<int>(found - drives_.begin());
        PutDriveButtonDown(driveIndex_);
    } else {
        SelectFirstReadyDrive();
    }
}

void FilesPanel::SelectFirstReadyDrive() {
    if (selectingDrive_) return;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (!platform::DriveReady(drives_[i])) continue;
        const int index = static_cast<int>(i);
        PutDriveButtonDown(index);
        driveRoot_ = drives_[i];
        driveIndex_ = index;
        path_ = driveRoot_;
        selectingDrive_ = true;
        Refresh(topRow_);
        selectingDrive_ = false;
        return;
    }
}

namespace {

// Asks for another drive until a ready one is chosen; nothing when the user cancels, when no
// chooser is set or when it answers with something other than a letter.
std::optional<std::string> ChooseReadyDrive(const PanelContext& context) {
    if (!context.chooseDrive) return std::nullopt;
    for (;;) {
        const int result = context.chooseDrive();
        if (result == kChooseDriveCancelled) return std::nullopt;
        const unsigned char letter = static_cast<unsigned char>(result & 0xFF);
        if (!std::isalpha(letter)) return std::nullopt;
        const std::string root = RootOf(std::string{static_cast<char>(letter), ':', '\\'});
        if (platform::DriveReady(root)) return root;
    }
}

}  // namespace

void FilesPanel::DriveClick(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= drives_.size()) return;
    const std::string root = drives_[static_cast<std::size_t>(index)];
    if (!platform::DriveReady(root)) {
        // The drive has no readable media: the previous button goes down again and the user is
        // asked for another drive; cancelling leaves the panel where it is.
        const bool previousReady =
            driveIndex_ >= 0 && static_cast<std::size_t>(driveIndex_) < drives_.size() &&
            driveButtons_[static_cast<std::size_t>(driveIndex_)] &&
            platform::DriveReady(drives_[static_cast<std::size_t>(driveIndex_)]);
        if (previousReady) {
            PutDriveButtonDown(driveIndex_);
        } else {
            SelectFirstReadyDrive();
            Refresh(topRow_);
        }
        const std::optional<std::string> chosen = ChooseReadyDrive(context_);
        if (!chosen) return;
        // The bar may have been rebuilt while the chooser was open: the button is looked up
        // by its drive. A drive that has no button (yet) is taken all the same; the refresh
        // below rebuilds the bar and puts its button down.
        const auto found = std::find_if(
            drives_.begin(), drives_.end(),
            [&chosen](const std::string& r) { return EqualsIgnoringCase(r, *chosen); });
        if (found != drives_.end()) {
            driveIndex_ = static_cast<int>(found - drives_.begin());
            PutDriveButtonDown(driveIndex_);
            driveRoot_ = *found;
        } else {
            driveRoot_ = *chosen;
        }
    } else {
        PutDriveButtonDown(index);
        driveIndex_ = index;
        driveRoot_ = root;
    }

    if (other_ && EqualsIgnoringCase(driveRoot_, other_->driveRoot_) &&
        places::ObjectExists(other_->path_)) {
        path_ = other_->path_;
    } else {
        path_ = driveRoot_;
        const std::string key = driveRoot_ + "=";
        for (const std::string& entry : context_.lastDrivePaths) {
            if (entry.compare(0, key.size(), key) != 0) continue;
            const std::string last = entry.substr(entry.find('=') + 1);
            if (places::ObjectExists(last)) path_ = last;
            break;
        }
    }
    MakeActive();
    Refresh(topRow_);
}

void FilesPanel::DriveTimerTick() {
    if (platform::LogicalDrives() != drives_) Refresh(topRow_);
}

}  // namespace texorel::panels
