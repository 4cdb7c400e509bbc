/*
 * Filters the marked rows of a panel and turns each name into list bytes in a single pass. A name
 * that fails does not end the pass, but the first one is kept in the result, and ExportTextureList
 * then refuses the whole list.
 */
#include "fileops/texture_names.h"

#include "places/image_names.h"
#include "places/object_path.h"
#include "platform/codepage.h"

namespace texorel::fileops {
namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only `text` is folded, and only its ASCII letters, so `upper` must already be upper-case.
bool EqualsUpper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Upper(text[i]) != upper[i]) return false;
    return true;
}

bool HoldsLineBreak(std::string_view bytes) {
    // The length 3 is explicit because a view of the bare literal would end before its NUL.
    return bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

bool IsMmpPanel(std::string_view place) {
    return places::NamesMmpObject(place);
}

TextureNames CollectTextureNames(const PanelRows& panel) {
    TextureNames result;
    const bool mmp = IsMmpPanel(panel.place);
    for (const std::size_t row : MarkedRows(panel)) {
        const places::ListingRow& listed = panel.rows[row];
        if (IsDirectoryRow(listed)) continue;
        if (!mmp && !EqualsUpper(listed.type, "BMP")) continue;
        // An image name goes back to the bytes it is stored as; a file name is converted.
        std::optional<std::string> bytes =
            mmp ? places::StoredImageName(listed.name) : platform::Utf8ToCp1251Exactly(listed.name);
        // A failed conversion is tested first, since there are no bytes to search then.
        if (!bytes || HoldsLineBreak(*bytes)) {
            if (!result.unwritable) result.unwritable = listed.name;
            continue;
        }
        if (mmp && EqualsUpper(*bytes, "NULL")) *bytes = "NULL";
        result.names.push_back(std::move(*bytes));
    }
    return result;
}

}  // namespace texorel::fileops
