/*
 * Collects and checks the names, then asks for a path, then writes, so each early return comes
 * before the list file is touched.
 */
#include "fileops/texture_list_export.h"

#include "fileops/texture_list_file.h"
#include "fileops/texture_names.h"
#include "places/object_path.h"

namespace texorel::fileops {

std::string TextureListStartDirectory(std::string_view place) {
    if (!places::HasInnerPart(place)) return std::string(place);
    const std::string container = places::ContainerPart(place);
    const std::string name = places::FileNamePart(container);
    // With the container "C:\Pics\a.mmp" and the name "a.mmp", 13 - 5 leaves 8 characters,
    // "C:\Pics\" with its separator.
    return container.substr(0, container.size() - name.size());
}

TextureListResult ExportTextureList(const PanelRows& panel, const ChooseTextureListFile& choose) {
    TextureListResult result;
    TextureNames names = CollectTextureNames(panel);
    // An empty list with an unwritable name belongs to the next check, not here.
    if (names.names.empty() && !names.unwritable) {
        result.status = TextureListStatus::NothingToExport;
        return result;
    }
    if (names.unwritable) {
        result.status = TextureListStatus::NameNotWritable;
        result.name = *names.unwritable;
        return result;
    }
    const std::optional<std::string> chosen = choose(TextureListStartDirectory(panel.place));
    // An empty answer would otherwise become a file named just ".DAT".
    if (!chosen || chosen->empty()) {
        result.status = TextureListStatus::Cancelled;
        return result;
    }
    result.fileName = TextureListFileName(*chosen);
    result.status = WriteTextureListFile(result.fileName, names.names);
    return result;
}

}  // namespace texorel::fileops
