// The objects inside a container: the images of an MMP file or the frames of a multi-frame image
// file, as full object paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace texorel::places {

// The number of images of the container file along the frame dimension (for an MMP file, its
// image count); negative when the file is no container that can be read.
std::int64_t ContainerCount(std::string_view container, std::int32_t frameDimension);

// The objects of a container whose ContainerCount is `count` (>= 0), in file order: container +
// "::" + inner part. For an MMP file the inner part is each image's name in UTF-8, followed by
// its kind's suffix (".24bit") when withSuffix is set; an MMP file whose directory cannot be read
// has none. For another file it is the frame name along the dimension ("Time0000000003")
// followed by the suffix of the frame's bit depth whatever withSuffix says; the list ends before
// the first frame whose information cannot be read.
std::vector<std::string> ContainerObjects(std::string_view container, std::int64_t count,
                                          std::int32_t frameDimension, bool withSuffix);

}  // namespace texorel::places
