/*
 * Turns a POSIX directory stream into names with attribute bits. ReadDirectory and
 * CanReadDirectory share one opening helper, which maps the program path to a native one, so both
 * accept the same directories. The stream closes when its handle leaves scope.
 */
#include "places/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "places/attributes.h"
#include "places/object_path.h"
#include "platform/drive_map.h"

namespace texorel::places {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenDirectory(std::string_view directory) {
    if (directory.empty()) return nullptr;
    // The separator goes on before the mapping, so "C:" is looked up as "C:\".
    const std::optional<std::string> native =
        platform::NativePath(WithTrailingSeparator(directory));
    if (!native || native->empty()) return nullptr;
    return DirHandle(::opendir(native->c_str()));
}

bool IsDirectoryEntry(DIR* dir, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
            return true;
        case DT_LNK:
        // Some file systems report no type, and a link's own type says nothing of its target. Flag
        // 0 makes the stat follow links; when it fails, as for a dangling link, the entry counts
        // as no directory.
        case DT_UNKNOWN: {
            struct stat st {};
            return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        default:
            return false;
    }
}

}  // namespace

bool IsListableName(std::string_view name) {
    return !name.empty() && name.find('\\') == std::string_view::npos &&
           name.find("::") == std::string_view::npos && name.back() != ':';
}

std::optional<std::vector<DirectoryItem>> ReadDirectory(std::string_view directory) {
    const DirHandle dir = OpenDirectory(directory);
    if (!dir) return std::nullopt;
    std::vector<DirectoryItem> items;
    if (!IsDriveRoot(WithTrailingSeparator(directory))) {
        items.push_back({"..", kAttributeDirectory});
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        // IsListableName also rejects an empty name, which name.front() below relies on.
        if (name == "." || name == ".." || !IsListableName(name)) continue;
        std::uint32_t attributes =
            IsDirectoryEntry(dir.get(), *entry) ? kAttributeDirectory : kAttributeNormal;
        if (name.front() == '.') attributes |= kAttributeHidden;
        // The name is copied because the next readdir may overwrite the entry.
        items.push_back({std::string(name), attributes});
    }
    return items;
}

bool CanReadDirectory(std::string_view directory) {
    return OpenDirectory(directory) != nullptr;
}

}  // namespace texorel::places
