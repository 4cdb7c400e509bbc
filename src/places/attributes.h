// File attributes as the listing filters speak of them: the Windows attribute bits, given to each
// directory entry from what Linux knows of it.
#pragma once

#include <cstdint>

namespace texorel::places {

inline constexpr std::uint32_t kAttributeHidden = 0x2;      // a dot file
inline constexpr std::uint32_t kAttributeDirectory = 0x10;  // a directory, or a link to one
inline constexpr std::uint32_t kAttributeNormal = 0x80;     // any entry that is no directory
// Wants every attribute (the -1 of the listing calls).
inline constexpr std::uint32_t kAllAttributes = 0xFFFFFFFFu;

}  // namespace texorel::places
