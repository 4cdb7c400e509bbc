// The rows a panel shows for a place: ".." first when the place has one, then the directories,
// then the files (or the images or frames of a container), each group sorted by itself. Row
// information (sizes, dimensions, frame counts) is not touched here; the panels load it later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace texorel::places {

// The type of ".." and of directories.
inline constexpr std::string_view kDirectoryType = "<DIR>";

struct ListingRow {
    // A directory's name; a file's name without its extension (ExtensionDot); an image's name
    // or a frame's name without its bit-depth suffix.
    std::string name;
    // "<DIR>"; a file's extension without its dot ("" when it has none); inside a container the
    // bit depth ("24bit"), "" when it has none.
    std::string type;
    bool operator==(const ListingRow&) const = default;
};

struct ListingOptions {
    bool showAll = true;              // the setting that lists every file (ListRequest::showAll)
    std::int32_t sortColumn = 0;      // 1 orders the files by type, any other value by name
    std::int32_t frameDimension = 0;  // the frame-numbering setting (0 time, 1 resolution, 2 page)
    std::vector<std::string> imageMasks;  // SupportedMasks() when empty
};

// Reads the place (a directory path or a container path ending in "::") in one pass and builds
// its rows. Directories are ordered by name; files by name, or with sortColumn 1 by type first
// ("" before every other type) and by name within one type. Names compare as CollatedOrder
// does; a file's name is compared with its extension ("photo.jpg"), an image's or frame's with
// its suffix ("wall.24bit"). A place that cannot be read has no rows; a container that can be
// counted but not read has only "..".
std::vector<ListingRow> ListRows(std::string_view place, const ListingOptions& options);

// What follows a row's name in its object path: "" inside a container (a path with "::") and
// for a type "" or "<DIR>"; otherwise "." and the type.
std::string RowSuffix(std::string_view place, const ListingRow& row);

// The object path of a row of the place: place + name + RowSuffix ("C:\Pics\photo.jpg",
// "C:\Pics\Sub", "C:\Pics\Maps.MMP::wall").
std::string RowPath(std::string_view place, const ListingRow& row);

}  // namespace texorel::places
