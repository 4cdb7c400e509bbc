/*
 * Splits and tests paths as plain text; only the last-write-time query asks the file system.
 */
#include "mmp/paths.h"

#include <optional>

#include "platform/file.h"

namespace texorel {

std::string ExtensionOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(dot));
}

bool IsMmpPath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // Counting the dot, exactly four characters must remain, which keeps the three reads below in
    // bounds: "a.mmp" gives 5 - 1 = 4.
    if (dot == std::string_view::npos || path.size() - dot != 4) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(path[dot + 1]) == 'm' && lower(path[dot + 2]) == 'm' &&
           lower(path[dot + 3]) == 'p';
}

int GetLastWriteTime(std::string_view path, std::uint32_t& high, std::uint32_t& low) {
    const std::size_t separator = path.find("::");
    // "a.mmp::b" is looked up as "a.mmp".
    if (separator != std::string_view::npos) path = path.substr(0, separator);
    const std::optional<platform::FileFacts> facts = platform::FindFile(path);
    // On this return high and low keep the caller's values.
    if (!facts) return -1;
    high = facts->fileTimeHigh();
    low = facts->fileTimeLow();
    return 0;
}

}  // namespace texorel
