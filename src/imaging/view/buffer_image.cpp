/*
 * Presents ImageBuffer pixels as a QImage, either by copying rows or by wrapping the buffer's own
 * memory. The sharing function falls back to the copy when the alpha bytes need rewriting or there
 * are no pixels to point at.
 */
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

QImage SharedQImage(std::shared_ptr<const ImageBuffer> buffer) {
    if (!buffer || buffer->bitsPerPixel != 32 || buffer->pixels.empty()) {
        return buffer ? ToQImage(*buffer) : QImage();
    }
    // This heap-allocated reference keeps the buffer alive; the cleanup function deletes it when
    // the last QImage sharing the pixels goes.
    auto* keep = new std::shared_ptr<const ImageBuffer>(std::move(buffer));
    const ImageBuffer& pixels = **keep;
    // Passing const data makes the image read-only over the buffer, so a write through QImage
    // detaches into a copy first.
    return QImage(
        pixels.pixels.data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height),
        static_cast<qsizetype>(std::size_t{pixels.width} * 4), QImage::Format_ARGB32,
        [](void* held) { delete static_cast<std::shared_ptr<const ImageBuffer>*>(held); }, keep);
}

}  // namespace texorel::view
