// Readiness and free space of the drives of the drive map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace texorel::platform {

// The roots of the mapped drives in letter order ("C:\", "D:\" ...), at most 1000.
std::vector<std::string> LogicalDrives();

// True when the drive of the root's first letter is mapped and its directory can report its
// size (statvfs). An empty text is not ready.
bool DriveReady(std::string_view root);

struct DriveSpace {
    std::uint64_t freeBytes = 0;  // available to the user
    std::uint64_t totalBytes = 0;
};
// Free and total space of the drive of the root's first letter; nothing when it is not ready.
std::optional<DriveSpace> DriveSpaceOf(std::string_view root);

}  // namespace texorel::platform
