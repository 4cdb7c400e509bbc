// The texture-list export as one command: the names are taken from the panel, the file name is
// asked for, and the list is written. The window program supplies the question (its save
// dialog) and turns the result into its message (TextureListStatus).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fileops/panel_rows.h"
#include "fileops/texture_list_status.h"

namespace texorel::fileops {

struct TextureListResult {
    TextureListStatus status = TextureListStatus::Written;
    // The path written or tried (the chosen name with ".DAT" where it was added); "" when no
    // file name was chosen.
    std::string fileName;
    // With NameNotWritable: the name as the panel shows it.
    std::string name;
};

// Asks for the file name, starting in the given directory; nothing when the user cancels.
using ChooseTextureListFile =
    std::function<std::optional<std::string>(const std::string& startDirectory)>;

// The directory the save dialog starts in: the panel's directory, or for a container the
// directory that holds the container file.
std::string TextureListStartDirectory(std::string_view place);

// Collects the names (CollectTextureNames); with none, NothingToExport, and with a name that
// cannot be written, NameNotWritable, both before anything is asked. Then asks for the file name,
// applies the ".DAT" rule and writes the file. Marks are not changed.
TextureListResult ExportTextureList(const PanelRows& panel, const ChooseTextureListFile& choose);

}  // namespace texorel::fileops
