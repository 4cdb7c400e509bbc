/*
 * Checks existence by the kind of path. Text without "::" goes to the file system, an MMP path to
 * the file's image directory, and any other container to the image reader, which is asked for
 * information on the named frame. Nothing is cached, so each call reads again.
 */
#include "places/object_exists.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "imaging/image_info.h"
#include "mmp/paths.h"
#include "mmp/reader.h"
#include "places/frame_names.h"
#include "places/image_names.h"
#include "places/object_path.h"
#include "platform/drive_map.h"
#include "platform/file.h"

namespace texorel::places {
namespace {

// A file or directory, or a symbolic link that points nowhere: the link itself is there to be
// listed, renamed or deleted.
bool EntryExists(std::string_view path) {
    if (platform::FindFile(path)) return true;
    const std::optional<std::string> native = platform::NativePath(path);
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still succeeds here.
    return native && !native->empty() && ::lstat(native->c_str(), &st) == 0;
}

}  // namespace

bool ObjectExists(std::string_view text) {
    if (text.empty()) return false;
    if (!HasInnerPart(text)) return EntryExists(text);
    const std::string container = ContainerPart(text);
    const std::string inner = InnerPart(text);
    if (container.empty()) return false;
    if (IsMmpPath(container)) {
        const MmpDirectoryResult read = ReadMmpDirectory(container);
        if (!read.ok()) return false;
        if (inner.empty()) return true;
        // A name that can't be converted to stored bytes is answered with false, without a search.
        const std::optional<std::string> stored = StoredImageName(inner);
        return stored && FindMmpEntry(read.directory, *stored) >= 0;
    }
    // The defaults, dimension 0 and frame 0, serve an empty inner part.
    FrameRef frame;
    if (!inner.empty()) {
        const std::optional<FrameRef> parsed = ParseFrameName(inner);
        if (!parsed) return false;
        frame = *parsed;
    }
    // Ten digits can exceed 2147483647, and the cast below would then ask for a different frame.
    if (frame.frame > INT32_MAX) return false;
    ImageInfo info;
    return GetImageInfo(container, static_cast<std::int32_t>(frame.frame), frame.dimension, info) ==
           0;
}

}  // namespace texorel::places
