#include "platform/drive_space.h"

#include <sys/statvfs.h>

#include "platform/drive_map.h"

namespace texorel::platform {
namespace {

constexpr std::size_t kMaxDrives = 1000;

// The native directory of the drive of the root's first letter; nothing when it is not mapped.
std::optional<std::string> DriveDirectory(std::string_view root) {
    if (root.empty()) return std::nullopt;
    char letter = root[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const Drive& drive : Drives())
        if (drive.letter == letter) return drive.root;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> LogicalDrives() {
    // The map is read again each time, so that file systems mounted or unmounted since the
    // last call come and go with the drive bar.
    ReloadDrives();
    std::vector<std::string> roots;
    for (const Drive& drive : Drives()) {
        if (roots.size() == kMaxDrives) break;
        roots.push_back({drive.letter, ':', '\\'});
    }
    return roots;
}

bool DriveReady(std::string_view root) {
    return DriveSpaceOf(root).has_value();
}

std::optional<DriveSpace> DriveSpaceOf(std::string_view root) {
    const std::optional<std::string> directory = DriveDirectory(root);
    if (!directory) return std::nullopt;
    struct statvfs info {};
    if (::statvfs(directory->c_str(), &info) != 0) return std::nullopt;
    const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    DriveSpace space;
    space.freeBytes = static_cast<std::uint64_t>(info.f_bavail) * unit;
    space.totalBytes = static_cast<std::uint64_t>(info.f_blocks) * unit;
    return space;
}

}  // namespace texorel::platform
