// Image names: UTF-8 on the command line and in the output, Windows-1251 bytes in the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texorel::cli {

// The bytes the file stores for a name typed in UTF-8; nothing when the name holds a character
// that Windows-1251 cannot hold (or is not valid UTF-8), since storing or looking up a "?" in
// its place would reach another image.
std::optional<std::string> EncodeName(std::string_view utf8);

// A stored name as UTF-8 for output. Control characters (which would break the one-line-per-image
// output or drive the terminal) are shown as \xNN.
std::string ShowName(std::string_view stored);

// ShowName in double quotes, for messages.
std::string QuotedName(std::string_view stored);

// The name of an image's coding kind in the output: 8bit, 24bit or 32bit.
std::string_view KindName(std::uint32_t kind);

}  // namespace texorel::cli
