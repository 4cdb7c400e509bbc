// The texture-list file: the byte "1", then for each name CR LF, the name, ".BMP", CR LF and the
// name again; nothing after the last name. Names are written as the bytes they are given
// (Windows-1251, as the tools that read these lists expect).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fileops/texture_list_status.h"

namespace texorel::fileops {

// The chosen name with ".DAT" appended, unless it already ends in ".DAT" in any letter case.
std::string TextureListFileName(std::string_view chosen);

// The whole content of the file.
std::string TextureListBytes(const std::vector<std::string>& names);

// Creates the file (replacing any file of that name, under an exclusive lock) and writes the
// list in one go. Written; CannotCreate when the file cannot be created or locked (a file held
// by someone else is left as it was); WriteFailed when not every byte reached the disk, in which
// case the file is removed rather than left half-written.
TextureListStatus WriteTextureListFile(std::string_view path,
                                       const std::vector<std::string>& names);

}  // namespace texorel::fileops
