// The lister every part of the program shares: the entries of a directory, filtered by
// attributes and file masks, or the objects of a container.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "places/attributes.h"

namespace texorel::places {

struct ListRequest {
    // Attribute masks: an entry is kept when its attributes share no bit with `excluded` and at
    // least one with `wanted`. kAttributeDirectory alone wants the directories.
    std::uint32_t wanted = kAllAttributes;
    std::uint32_t excluded = 0;
    // The masks directories are matched against, and every file when showAll is set.
    std::vector<std::string> masks = {"*"};
    // The setting that lists every file. Off, files are matched against imageMasks instead;
    // directories are listed whatever their names. Hidden entries (dot names) are listed either
    // way: a dot-image is as much a texture as any other.
    bool showAll = true;
    // The masks of the files the program can translate (SupportedMasks() when empty).
    std::vector<std::string> imageMasks;
    // Bit-depth suffixes after the names of MMP images.
    bool withSuffix = false;
    // How frames of multi-frame files are named (the frame-numbering setting: 0 time,
    // 1 resolution, 2 page).
    std::int32_t frameDimension = 0;
};

// The entries of a place, in the order the file system or the container gives them.
// - A directory (a path without "::"; the trailing separator may be missing): the names of the
//   entries the request keeps, without the directory; ".." is among them (when wanted) unless the
//   directory is a drive root. A directory that cannot be read gives no entries.
// - A container (a path with "::"): nothing when the container cannot be counted; [".."] when
//   exactly the directories are wanted; otherwise the objects of ContainerObjects as full paths.
//   Masks and showAll do not apply inside a container.
std::vector<std::string> ListObjects(std::string_view place, const ListRequest& request);

// Whether the listing filter keeps a directory entry: its attributes, then its name against the
// masks (request.masks for a directory or with showAll, imageMasks otherwise, which the caller
// has filled).
bool KeepsEntry(std::string_view name, std::uint32_t attributes, const ListRequest& request);

}  // namespace texorel::places
