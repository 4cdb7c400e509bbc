// Shrinking images for display by area averaging: each pixel of the result is the average of
// the source area it covers, partly covered source pixels weighted by their share. Colours are
// averaged weighted by their opacity, so that transparent pixels do not darken the edges.
#pragma once

#include <cstdint>
#include <memory>

#include "mmp/image_buffer.h"

namespace texorel::view {

struct FitSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The largest size of the image's proportions within maxWidth x maxHeight, never larger than
// the image itself; at least 1 x 1 for an image that has pixels and a box of at least 1 x 1.
FitSize FitInto(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                std::uint32_t maxHeight);

// The image averaged down to width x height (each at most the image's); nothing for an empty
// image or size.
std::unique_ptr<ImageBuffer> AreaScale(const ImageBuffer& source, std::uint32_t width,
                                       std::uint32_t height);

// AreaScale to FitInto the box.
std::unique_ptr<ImageBuffer> ScaleToFit(const ImageBuffer& source, std::uint32_t maxWidth,
                                        std::uint32_t maxHeight);

}  // namespace texorel::view
