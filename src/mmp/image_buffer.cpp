/*
 * Makes a zero-filled image after checking in 64 bits that its byte count can be expressed as a
 * size_t.
 */
#include "mmp/image_buffer.h"

#include <cstdint>
#include <new>

namespace texorel {

std::unique_ptr<ImageBuffer> ImageBuffer::Create(std::uint32_t bitsPerPixel, std::uint32_t width,
                                                 std::uint32_t height) {
    const std::uint64_t count = std::uint64_t{width} * height;  // below 2^64
    // Keeps count * 4 from wrapping to a small size that Pixel would then index beyond.
    if (count > SIZE_MAX / 4) return nullptr;
    auto image = std::make_unique<ImageBuffer>();
    image->bitsPerPixel = bitsPerPixel;
    image->width = width;
    image->height = height;
    try {
        image->pixels.assign(static_cast<std::size_t>(count) * 4, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return image;
}

}  // namespace texorel
