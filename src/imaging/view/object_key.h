// What a decoded object is remembered by: its path and the size and modification time of the
// file that holds it, so that a file changed since is decoded again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texorel::view {

struct ObjectKey {
    std::string path;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const ObjectKey&) const = default;
};

// The key of an object path as the file holding it stands now; nothing when that file is gone.
std::optional<ObjectKey> KeyOf(std::string_view objectPath);

}  // namespace texorel::view
