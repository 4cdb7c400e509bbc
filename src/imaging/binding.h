// The image readers the program decodes with, and the file masks they accept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace texorel {

// True when the readers the program cannot work without (BMP, PNG, JPEG, GIF) are present.
bool ImageReadersPresent();

// "*." and each format the readers decode, upper-case, then "*.MMP".
std::vector<std::string> SupportedMasks();

// The same masks as one block: each followed by a NUL byte, and one more NUL at the end.
std::string SupportedExtensions();

// A UTF-8 text as UTF-16 in precomposed form; nothing when the text is not valid UTF-8.
std::optional<std::u16string> ToWide(std::string_view text);

}  // namespace texorel
