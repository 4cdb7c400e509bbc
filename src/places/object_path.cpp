/*
 * Splits object paths by text alone, without touching the file system. Two decisions carry the
 * rest: the first "::" divides container from inner part, and a leading drive letter decides
 * whether the separator is a backslash or a slash. Functions dealing with file names cut off the
 * inner part first, so dots and separators in image names don't mislead them.
 */
#include "places/object_path.h"

namespace texorel::places {
namespace {

constexpr std::string_view kSeparator = "::";

bool StartsWithDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string ContainerPart(std::string_view text) {
    return std::string(text.substr(0, text.find(kSeparator)));
}

// "a::b::c" gives "b::c". The result is empty both without "::" and with nothing after it;
// HasInnerPart tells the two apart.
std::string InnerPart(std::string_view text) {
    const std::size_t at = text.find(kSeparator);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 2));
}

bool HasInnerPart(std::string_view text) {
    return text.find(kSeparator) != std::string_view::npos;
}

// Anything without a drive letter counts as native, including relative names and empty text.
bool IsNativePath(std::string_view path) {
    return !StartsWithDrive(path);
}

std::string FileNamePart(std::string_view path) {
    // File names on Linux may hold ":"; in a path with a drive letter only the drive's own colon
    // separates, so the name runs from the last backslash.
    const char separator = IsNativePath(path) ? '/' : '\\';
    const std::size_t at = path.rfind(separator);
    if (at != std::string_view::npos) return std::string(path.substr(at + 1));
    // Without a separator only the drive is removed: "C:photo.jpg" gives "photo.jpg".
    return std::string(StartsWithDrive(path) ? path.substr(2) : path);
}

std::string DisplayName(std::string_view text) {
    return HasInnerPart(text) ? InnerPart(text) : FileNamePart(text);
}

std::size_t ExtensionDot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a dot file and a final dot has nothing after it, so neither starts an
    // extension. The last test also keeps the index below in range.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::string_view::npos;
    }
    // Keeps a file's type from ever starting with "<", so it can't be mistaken for the "<DIR>"
    // marker of directory rows.
    if (name[dot + 1] == '<') return std::string_view::npos;
    return dot;
}

std::string NameWithoutExtension(std::string_view text) {
    // "C:\T\Maps.MMP::wall.b" is first reduced to "Maps.MMP", which gives "Maps".
    std::string name = FileNamePart(ContainerPart(text));
    const std::size_t dot = ExtensionDot(name);
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string ContainerExtension(std::string_view text) {
    const std::string name = FileNamePart(ContainerPart(text));
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string WithTrailingSeparator(std::string_view directory) {
    std::string path(directory);
    // Empty text stays empty; adding a separator would turn it into the root "/".
    if (path.empty()) return path;
    const char separator = IsNativePath(directory) ? '/' : '\\';
    if (path.empty() || path.back() != separator) path.push_back(separator);
    return path;
}

bool IsDriveRoot(std::string_view directory) {
    if (IsNativePath(directory)) return directory == "/";
    // The drive letter is already established here, so length 2 can only be "C:" and length 3
    // needs the backslash.
    return directory.size() == 2 || (directory.size() == 3 && directory[2] == '\\');
}

bool NamesMmpObject(std::string_view path) {
    constexpr std::string_view kMarker = ".MMP::";
    if (path.size() < kMarker.size()) return false;
    for (std::size_t i = 0; i + kMarker.size() <= path.size(); ++i) {
        std::size_t k = 0;
        // Only the path's characters are raised to upper case, so the marker must stay in
        // capitals.
        while (k < kMarker.size() && Upper(path[i + k]) == kMarker[k])
            ++k;
        if (k == kMarker.size()) return true;
    }
    return false;
}

}  // namespace texorel::places
