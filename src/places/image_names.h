// Names of MMP images as they cross into object paths: stored as Windows-1251 bytes, carried in
// paths as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace texorel::places {

// The UTF-8 form of a stored name.
std::string ListedImageName(std::string_view stored);

// The stored bytes of a name taken from a path; nothing when the name holds a character the code
// page cannot hold or is no valid UTF-8. Such a name names no stored image: turning its
// characters into "?" would find another image.
std::optional<std::string> StoredImageName(std::string_view listed);

}  // namespace texorel::places
