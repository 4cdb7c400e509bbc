// Comparisons of row texts that ignore the letter case of ASCII letters: extensions and drive
// roots are matched that way, whatever case the file system holds them in.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace texorel::panels {

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// The type of a row that is an MMP file ("MMP", "mmp", "Mmp" ...).
inline bool IsMmpType(std::string_view type) {
    return EqualsIgnoringCase(type, "MMP");
}

}  // namespace texorel::panels
