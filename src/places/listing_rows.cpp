/*
 * Builds sorted rows for a directory or a container. Each source is read once into FileRow values,
 * which pair the split name and type with the unsplit text used for sorting; AppendSorted then
 * orders one group and moves its rows behind those already present. The order of the groups
 * therefore comes from the order of these calls. RowPath goes the other way and joins a row to its
 * place again.
 */
#include "places/listing_rows.h"

#include "imaging/binding.h"
#include "places/attributes.h"
#include "places/bit_depth.h"
#include "places/container_listing.h"
#include "places/directory_reader.h"
#include "places/list_objects.h"
#include "places/object_path.h"
#include "places/text_order.h"

namespace texorel::places {
namespace {

// A file row and the text it is sorted by.
struct FileRow {
    ListingRow row;
    // Kept apart from the row because splitting takes the extension out of the name, and names are
    // compared with it.
    std::string sortText;
};

// "photo.jpg" becomes "photo" and "jpg". ".profile" and "notes." stay whole with an empty type, so
// RowPath gives back the same file name in each case.
FileRow RowOfFileName(const std::string& name) {
    const std::size_t dot = ExtensionDot(name);
    if (dot == std::string::npos) return {{name, ""}, name};
    return {{name.substr(0, dot), name.substr(dot + 1)}, name};
}

// An object of a container: its inner part with the bit-depth suffix taken off as the type.
FileRow RowOfContainerObject(const std::string& object) {
    const std::string shown = InnerPart(object);
    const std::size_t dot = shown.rfind('.');
    // Only a recognised bit depth is split off, so a dot that belongs to the image's own name
    // stays in the name.
    if (dot != std::string::npos && IsBitDepthType(std::string_view(shown).substr(dot + 1))) {
        return {{shown.substr(0, dot), shown.substr(dot + 1)}, shown};
    }
    return {{shown, ""}, shown};
}

// Consumes files: the sort texts and then the rows are moved out, so the caller must not use them
// afterwards.
void AppendSorted(std::vector<ListingRow>& rows, std::vector<FileRow>& files, bool byType) {
    std::vector<std::string> names, types;
    names.reserve(files.size());
    for (FileRow& file : files)
        names.push_back(std::move(file.sortText));
    if (byType) {
        // The type key: the extension with its dot, ". " for none, which sorts before every
        // extension.
        types.reserve(files.size());
        for (const FileRow& file : files)
            types.push_back(file.row.type.empty() ? ". " : "." + file.row.type);
    }
    // The order holds indices into files, so names and types must stay parallel to it. The type
    // keys are copied before the loop below empties the rows.
    const std::vector<std::size_t> order =
        byType ? CollatedOrder(types, names) : CollatedOrder(names);
    for (std::size_t i : order)
        rows.push_back(std::move(files[i].row));
}

std::vector<ListingRow> ContainerRows(std::string_view place, const ListingOptions& options) {
    const std::string container = ContainerPart(place);
    const std::int64_t count = ContainerCount(container, options.frameDimension);
    if (count < 0) return {};
    std::vector<ListingRow> rows = {{"..", std::string(kDirectoryType)}};
    std::vector<FileRow> files;
    // The suffix is always requested here, since the type column is taken from it.
    for (const std::string& object :
         ContainerObjects(container, count, options.frameDimension, true))
        files.push_back(RowOfContainerObject(object));
    AppendSorted(rows, files, options.sortColumn == 1);
    return rows;
}

std::vector<ListingRow> DirectoryRows(std::string_view place, const ListingOptions& options) {
    const auto items = ReadDirectory(place);
    if (!items) return {};
    // One request wants the directory bit and the other excludes it, so an entry lands in at most
    // one group. The directory request keeps its default mask "*", which lets every directory name
    // through.
    ListRequest directories;
    directories.wanted = kAttributeDirectory;
    directories.showAll = options.showAll;
    ListRequest files;
    files.excluded = kAttributeDirectory;
    files.showAll = options.showAll;
    if (!options.showAll) {
        files.imageMasks = options.imageMasks.empty() ? SupportedMasks() : options.imageMasks;
    }

    bool hasParent = false;
    std::vector<FileRow> directoryRows, fileRows;
    for (const DirectoryItem& item : *items) {
        if (KeepsEntry(item.name, item.attributes, directories)) {
            // The parent entry is held back from sorting so that it can be placed first.
            if (item.name == "..") {
                hasParent = true;
            } else {
                directoryRows.push_back({{item.name, std::string(kDirectoryType)}, item.name});
            }
        }
        if (KeepsEntry(item.name, item.attributes, files)) {
            fileRows.push_back(RowOfFileName(item.name));
        }
    }
    std::vector<ListingRow> rows;
    rows.reserve(directoryRows.size() + fileRows.size() + 1);
    if (hasParent) rows.push_back({"..", std::string(kDirectoryType)});
    AppendSorted(rows, directoryRows, false);
    AppendSorted(rows, fileRows, options.sortColumn == 1);
    return rows;
}

}  // namespace

std::vector<ListingRow> ListRows(std::string_view place, const ListingOptions& options) {
    if (place.empty()) return {};
    return HasInnerPart(place) ? ContainerRows(place, options) : DirectoryRows(place, options);
}

std::string RowSuffix(std::string_view place, const ListingRow& row) {
    // Image lookup compares the bare stored name, so a container row's bit depth must stay out of
    // the path.
    if (HasInnerPart(place) || row.type.empty() || row.type == kDirectoryType) return {};
    return "." + row.type;
}

// The parts are joined without adding a separator, so place must already end in one or in "::";
// "C:\Pics" with "photo.jpg" would give "C:\Picsphoto.jpg".
std::string RowPath(std::string_view place, const ListingRow& row) {
    return std::string(place) + row.name + RowSuffix(place, row);
}

}  // namespace texorel::places
