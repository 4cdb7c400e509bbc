/*
 * Compares the extension of a name with the text of each mask from its third character on.
 */
#include "places/mask_list.h"

namespace texorel::places {
namespace {

// Folds ASCII letters only; bytes of multi-byte UTF-8 characters pass unchanged and must be equal.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

bool MatchesMaskList(std::string_view name, const std::vector<std::string>& masks) {
    if (masks.empty() || masks.front().empty()) return false;
    // "*" has this meaning only in first place; later in the list it is too short for the size
    // test and is skipped.
    if (masks.front() == "*") return true;
    const std::size_t container = name.find("::");
    if (container != std::string_view::npos) name = name.substr(0, container);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    const std::string_view extension = name.substr(dot + 1);
    for (const std::string& mask : masks) {
        // An empty mask ends a list that came from a NUL-separated block.
        if (mask.empty()) break;
        // "*.jpg" is compared as "jpg". A mask such as "*.tar.gz" can't match, because the
        // extension starts after the name's last dot.
        if (mask.size() >= 2 && EqualIgnoringCase(extension, std::string_view(mask).substr(2))) {
            return true;
        }
    }
    return false;
}

}  // namespace texorel::places
