// Image names inside MMP files are Windows-1251 bytes; the rest of the program speaks UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace texorel::platform {

// Every byte value has a character (0x98, undefined in the code page, maps to U+0098), so any
// stored name survives a round trip through UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);

// Characters the code page cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToCp1251(std::string_view text);

// The same, but nothing when a character cannot be held: a name given by the user must not
// turn into another name through a '?'.
std::optional<std::string> Utf8ToCp1251Exactly(std::string_view text);

}  // namespace texorel::platform
