// Path helpers every engine operation uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace texorel {

// The tail of the path from its last dot (dot included); the whole path when it has no dot.
// The search does not stop at separators.
std::string ExtensionOf(std::string_view path);

// True when ExtensionOf the path equals ".mmp" without regard to letter case.
bool IsMmpPath(std::string_view path);

// 0 and the file's last-write time (Windows file-time halves), or -1 when the file cannot be
// found. Only the part before the first "::" of the path is used.
int GetLastWriteTime(std::string_view path, std::uint32_t& high, std::uint32_t& low);

}  // namespace texorel
