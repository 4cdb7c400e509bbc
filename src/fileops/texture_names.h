// The names a texture list takes from a panel: the marked images of an MMP file, or the marked
// BMP files of a directory, in row order, as the Windows-1251 bytes the list is written in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/panel_rows.h"

namespace texorel::fileops {

struct TextureNames {
    // The bytes of each name, in row order.
    std::vector<std::string> names;
    // The first marked name (as the panel shows it) that cannot be written: a character that
    // code page 1251 cannot hold, or a carriage return, line feed or NUL, which would break the
    // lines of the list. Such a name is never written in another form: a "?" in its place would
    // name another texture.
    std::optional<std::string> unwritable;
};

// True when the place is inside an MMP file (it holds ".MMP::" in any letter case).
bool IsMmpPanel(std::string_view place);

// In an MMP panel every marked row but "..", each image name taken as it stands, except that a
// name equal to "NULL" in any letter case is written "NULL". In any other panel (a directory, or
// the frames of an image file) every marked row whose type is "BMP" in any letter case, the name
// being the file's name without its extension. The cursor row counts only when it is marked.
TextureNames CollectTextureNames(const PanelRows& panel);

}  // namespace texorel::fileops
