// Object paths and how they are taken apart. An object path is a file or directory path
// ("C:\Pics\photo.jpg"; directories of panels end in "\"), a path into an MMP file
// ("C:\Tex\Maps.MMP::wall") or a frame of a multi-frame image ("C:\Pics\anim.gif::Time0000000003").
// Paths are UTF-8. A path that does not start with a drive letter and ":" is native (the command
// line passes those) and has "/" as its separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texorel::places {

// The text before the first "::"; the whole text when it has none.
std::string ContainerPart(std::string_view text);

// The text after the first "::"; "" when it has none.
std::string InnerPart(std::string_view text);

// True when the text holds "::".
bool HasInnerPart(std::string_view text);

// The file-name part: the text after the last separator ("\" in a path with a drive letter, "/"
// in a native path); without a separator, the text after a leading drive ("C:").
std::string FileNamePart(std::string_view path);

// InnerPart when the text holds "::", otherwise the file-name part.
std::string DisplayName(std::string_view text);

// Where the extension of a file name starts: the index of its dot, or npos when it has none. The
// extension starts at the last dot, except that a dot that starts or ends the name starts none
// (".bashrc" and "notes." have no extension) and that an extension beginning with "<" is none,
// so that no file's type reads like "<DIR>". Name and type of a row therefore always join back
// to the file's name.
std::size_t ExtensionDot(std::string_view name);

// The file-name part of ContainerPart(text) without its extension (ExtensionDot).
std::string NameWithoutExtension(std::string_view text);

// The extension, without its dot, of the file-name part of ContainerPart(text): "MMP" for
// "C:\A\Maps.MMP::"; "" when it has none.
std::string ContainerExtension(std::string_view text);

// True when the text is a native path (it does not start with a drive letter and ":").
bool IsNativePath(std::string_view path);

// The directory path with its separator at the end ("\", or "/" for a native path); "" stays "".
std::string WithTrailingSeparator(std::string_view directory);

// True when the directory path is a drive root ("C:\", "C:") or the native root "/".
bool IsDriveRoot(std::string_view directory);

// True when the path, in capitals, holds ".MMP::": an MMP file as a container or an image in it.
bool NamesMmpObject(std::string_view path);

}  // namespace texorel::places
