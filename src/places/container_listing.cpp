/*
 * Counts the objects in a container and builds their full paths, each made of the container's
 * path, "::" and a name. MMP containers are listed from their directory, all others frame by
 * frame. The caller's count is an upper limit, so a list may come out shorter but never longer.
 */
#include "places/container_listing.h"

#include <algorithm>

#include "imaging/image_info.h"
#include "mmp/paths.h"
#include "mmp/reader.h"
#include "places/bit_depth.h"
#include "places/frame_names.h"
#include "places/image_names.h"

namespace texorel::places {

std::int64_t ContainerCount(std::string_view container, std::int32_t frameDimension) {
    // An empty path gives -1, which ContainerObjects answers with an empty list, as it does for 0.
    if (container.empty()) return -1;
    return GetImageCount(container, FrameDimensionOf(frameDimension));
}

std::vector<std::string> ContainerObjects(std::string_view container, std::int64_t count,
                                          std::int32_t frameDimension, bool withSuffix) {
    std::vector<std::string> objects;
    if (count <= 0) return objects;
    const std::string prefix = std::string(container) + "::";
    if (IsMmpPath(container)) {
        const MmpDirectoryResult read = ReadMmpDirectory(container);
        // A directory that cannot be read gives the same empty list as one without entries.
        if (!read.ok()) return objects;
        const std::size_t listed = std::min(read.directory.size(), static_cast<std::size_t>(count));
        objects.reserve(listed);
        for (std::size_t i = 0; i < listed; ++i) {
            const MmpEntry& entry = read.directory[i];
            std::string path = prefix + ListedImageName(entry.name);
            if (withSuffix) path += KindSuffix(entry.kind);
            objects.push_back(std::move(path));
        }
        return objects;
    }
    const std::int32_t dimension = FrameDimensionOf(frameDimension);
    // One pass over the frames: a reader that cannot jump reads every frame only once.
    const std::vector<ImageInfo> frames = GetFramesInfo(container, dimension);
    // The smallest limit wins: a count of 10 with 6 frames read lists 6, which keeps the index
    // within frames.
    const std::size_t listed = static_cast<std::size_t>(
        std::min<std::int64_t>({count, INT32_MAX, static_cast<std::int64_t>(frames.size())}));
    objects.reserve(listed);
    for (std::size_t i = 0; i < listed; ++i)
        objects.push_back(prefix + FrameName(dimension, i) +
                          std::string(PixelFormatSuffix(frames[i].pixelFormat)));
    return objects;
}

}  // namespace texorel::places
