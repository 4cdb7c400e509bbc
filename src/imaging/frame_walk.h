// The information of the frames of an image file, read in one pass of one reader: readers that
// cannot jump (GIF, WebP) reach frame n only by reading the n frames before it, so asking frame
// by frame would read the file's frames again for every frame. What a walk found is remembered
// for a few files, while they stay unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace texorel {

struct FrameFacts {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pixelFormat = 0;
};

struct FrameWalk {
    std::int64_t count = 0;          // frames along the dimension, as the reader counts them
    std::vector<FrameFacts> frames;  // the frames described so far, in order
    bool ended = false;              // no frame after the last of `frames` can be described
};

// The frames of an image file (not an MMP file) along a dimension (0 Time, 1 Resolution, 2 or
// more Page), described at least up to `wanted` frames or as far as they can be read. Null when
// the file cannot be opened or is no image the readers know.
std::shared_ptr<const FrameWalk> WalkFrames(std::string_view path, std::int32_t dimension,
                                            std::size_t wanted);

}  // namespace texorel
