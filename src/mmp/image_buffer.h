// A decoded image: width x height pixels of 4 bytes B, G, R, A (a little-endian 0xAARRGGBB),
// rows top-down. bitsPerPixel 32 means the alpha bytes carry opacity, 24 that they are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace texorel {

struct ImageBuffer {
    std::uint32_t bitsPerPixel = 24;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // 4 * width * height bytes

    // A zero-filled buffer; nothing when the pixel count cannot be held in memory.
    static std::unique_ptr<ImageBuffer> Create(std::uint32_t bitsPerPixel, std::uint32_t width,
                                               std::uint32_t height);

    std::uint64_t PixelCount() const { return std::uint64_t{width} * height; }
    std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) {
        return pixels.data() + (std::size_t{y} * width + x) * 4;
    }
    const std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) const {
        return pixels.data() + (std::size_t{y} * width + x) * 4;
    }
};

// Byte positions within a pixel.
constexpr std::size_t kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;

}  // namespace texorel
