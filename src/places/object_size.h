// Sizes of objects and of directory trees.
#pragma once

#include <cstdint>
#include <string_view>

namespace texorel::places {

// The size in bytes of the object: a file's size (0 for a directory); for an MMP file as a
// container ("C:\Tex\Maps.MMP::") the file's size; for an image in it its pixel data (width x
// height x 1, 3 or 4 bytes by its kind). -1 when the object cannot be found, for an MMP file
// that is malformed, and for a frame of another file, which the file system does not know.
std::int64_t ObjectSize(std::string_view path);

// The total size of all files below the directory, every level down, hidden files included.
// Each directory is counted once, so a symbolic link back up the tree ends the walk rather than
// looping. Files whose size cannot be read are skipped; 0 for a directory that cannot be read
// and for a path into a container.
std::uint64_t DirectoryTreeSize(std::string_view directory);

}  // namespace texorel::places
