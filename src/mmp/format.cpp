/*
 * Computes the sizes and checksum of a container entry from its kind, width and height.
 * BytesPerPixel decides what counts as a kind, and PixelDataLength builds on it. BodySizeFor adds
 * the fixed parts to that length, and MmpEntry::Length adds the entry header and name.
 */
#include "mmp/format.h"

#include <limits>

namespace texorel {

bool IsMmpKind(std::uint32_t kind) {
    return kind == 1 || kind == 4 || kind == 5;
}

std::uint32_t BytesPerPixel(std::uint32_t kind) {
    switch (kind) {
        case 1:
            return 1;
        case 4:
            return 3;
        case 5:
            return 4;
        default:
            return 0;
    }
}

// A width or height of 0 yields a length of 0, not an empty result.
std::optional<std::uint64_t> PixelDataLength(std::uint32_t kind, std::uint32_t width,
                                             std::uint32_t height) {
    const std::uint32_t bytes = BytesPerPixel(kind);
    if (bytes == 0) return std::nullopt;
    // At most (2^32 - 1)^2 * 4 < 2^66: too large for 64 bits, so refuse what cannot be a body.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > std::numeric_limits<std::uint64_t>::max() / 4) return std::nullopt;
    return pixels * bytes;
}

// A 2 x 2 image gives 12 + 4 + 768 = 784 for kind 1 and 12 + 16 = 28 for kind 5.
std::optional<std::uint32_t> BodySizeFor(std::uint32_t kind, std::uint32_t width,
                                         std::uint32_t height) {
    const std::optional<std::uint64_t> data = PixelDataLength(kind, width, height);
    if (!data) return std::nullopt;
    const std::uint64_t body = kMmpImageHeaderSize + *data + (kind == 1 ? kMmpPaletteSize : 0);
    if (body > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(body);
}

std::uint32_t MmpChecksum(std::uint32_t kind, std::uint32_t width, std::uint32_t height,
                          const std::uint8_t* pixelData, std::uint64_t length,
                          std::uint32_t coloursInUse) {
    std::uint64_t sum = 0;  // 2 GiB of 255s fits easily; reduced modulo 2^32 at the end
    for (std::uint64_t i = 0; i < length; ++i)
        sum += pixelData[i];
    // One kind 4 pixel with bytes 10, 20, 30 gives 60 + 4 + 1 + 1 = 66.
    std::uint32_t checksum = static_cast<std::uint32_t>(sum) + kind + width + height;
    if (kind == 1) checksum += coloursInUse;
    return checksum;
}

// A record marked with kind 0 has no body size and counts as header and name alone.
std::uint64_t MmpEntry::Length() const {
    return kMmpEntryHeaderSize + name.size() + BodySizeFor(kind, width, height).value_or(0);
}

}  // namespace texorel
