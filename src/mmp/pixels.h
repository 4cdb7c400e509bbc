// Decoding into ImageBuffer, the stored pixels of MMP entries, encoding for the 24- and 32-bit
// kinds, and the alpha helpers.
#pragma once

#include <array>
#include <cstddef>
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

// The pixel data of one MMP entry as its file stores it, rows top-down: kind 1 one palette index a
// pixel followed by the 256 palette entries of 6-bit R, G, B; kind 4 R, G, B; kind 5 R, G, B, A.
struct StoredPixels {
    std::uint32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;  // of `bytes`, at least the length of the pixel data
};

// Reads the stored pixels of entry `index` of an MMP file; the codes of DecodeImage, with the
// same checks. On any result but 0 `out` holds no image (kind 0). The block of `out` is reused
// when it is large enough: reading image after image into one object allocates (and faults in)
// its memory once rather than for every image.
int ReadStoredPixels(std::string_view path, std::int32_t index, StoredPixels& out);

// The bitsPerPixel of the buffer DecodeImage gives for a kind: 32 for kind 5 (R, G, B, A), else
// 24.
std::uint32_t DecodedBitsPerPixel(std::uint32_t kind);

// Turns rows of stored pixels into the bytes of the buffer DecodeImage gives for them, less the
// alpha bytes a 24-bit buffer ignores: B, G, R a pixel for kinds 1 and 4, B, G, R, A for kind 5
// (the rows of a BMP file), without the buffer in between.
class StoredRows {
  public:
    explicit StoredRows(const StoredPixels& stored);
    // 3 or 4.
    std::uint32_t BytesPerPixel() const { return DecodedBitsPerPixel(stored_.kind) / 8; }
    // Writes width * BytesPerPixel() bytes of row `y` (0 at the top) to `out`.
    void Row(std::uint32_t y, std::uint8_t* out) const;

  private:
    const StoredPixels& stored_;
    std::array<std::uint32_t, 256> colours_{};  // kind 1: the palette as buffer pixels
};

// The pixel data of a kind-4 (R, G, B) or kind-5 (R, G, B, A) entry, in buffer order.
std::vector<std::uint8_t> EncodeRgb(const ImageBuffer& image, std::uint32_t kind);

// The target's alpha becomes the mask's red component over the top-left overlap of the two;
// the target is marked 32 bits.
void ApplyAlphaMask(ImageBuffer* target, const ImageBuffer* mask);

// A 24-bit picture of the source's alpha channel: B = G = R = A of the source.
std::unique_ptr<ImageBuffer> AlphaToGray(const ImageBuffer& source);

}  // namespace texorel
