#include "imaging/view/buffer_image.h"

#include <cstring>

namespace texorel::view {

QImage ToQImage(const ImageBuffer& buffer) {
    const bool alpha = buffer.bitsPerPixel == 32;
    QImage image(static_cast<int>(buffer.width), static_cast<int>(buffer.height),
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return image;
    const std::size_t rowBytes = std::size_t{buffer.width} * 4;
    // The buffer's bytes B, G, R, A are the little-endian words 0xAARRGGBB of these formats.
    for (std::uint32_t y = 0; y < buffer.height; ++y) {
        std::uint8_t* row = image.scanLine(static_cast<int>(y));
        std::memcpy(row, buffer.Pixel(0, y), rowBytes);
        if (!alpha)
            for (std::size_t x = 0; x < buffer.width; ++x)
                row[x * 4 + kAlpha] = 0xFF;
    }
    return image;
}

}  // namespace texorel::view
