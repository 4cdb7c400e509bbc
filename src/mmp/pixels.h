// Decoding into ImageBuffer, encoding for the 24- and 32-bit kinds, and the alpha helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "mmp/image_buffer.h"

namespace texorel {

enum class FrameDimension : std::int32_t { Time = 0, Resolution = 1, Page = 2 };

// 0 success; 1 failure; 2 the file cannot be opened or read; 3 no image with that index. On any
// result but 0 `out` is empty. Paths that are not MMP files go to the image-file decoder.
int DecodeImage(std::string_view path, std::int32_t index, std::int32_t dimension,
                std::unique_ptr<ImageBuffer>& out);

// The decoder of ordinary image files, installed by the imaging layer; it returns the codes of
// DecodeImage. Without one, such a path gives 1.
using ImageFileDecoder =
    std::function<int(std::string_view path, std::int32_t index, std::int32_t dimension,
                      std::unique_ptr<ImageBuffer>& out)>;
void SetImageFileDecoder(ImageFileDecoder decoder);

// The pixel data of a kind-4 (R, G, B) or kind-5 (R, G, B, A) entry, in buffer order.
std::vector<std::uint8_t> EncodeRgb(const ImageBuffer& image, std::uint32_t kind);

// The target's alpha becomes the mask's red component over the top-left overlap of the two;
// the target is marked 32 bits.
void ApplyAlphaMask(ImageBuffer* target, const ImageBuffer* mask);

// A 24-bit picture of the source's alpha channel: B = G = R = A of the source.
std::unique_ptr<ImageBuffer> AlphaToGray(const ImageBuffer& source);

}  // namespace texorel
