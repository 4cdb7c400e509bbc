#include "mmp/pixels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "mmp/format.h"
#include "mmp/paths.h"
#include "mmp/reader.h"
#include "platform/file.h"

namespace texorel {
namespace {

ImageFileDecoder& InstalledDecoder() {
    static ImageFileDecoder decoder;
    return decoder;
}

// Converts the stored pixel data of one entry into buffer pixels B, G, R, A.
void ConvertEntryPixels(std::uint32_t kind, const std::uint8_t* data, ImageBuffer& image) {
    const std::size_t count = static_cast<std::size_t>(image.PixelCount());
    std::uint8_t* out = image.pixels.data();
    switch (kind) {
        case 1: {
            const std::uint8_t* palette = data + count;
            for (std::size_t i = 0; i < count; ++i, out += 4) {
                const std::uint8_t* colour = palette + std::size_t{data[i]} * 3;
                // 6-bit components times 4, kept in 8 bits.
                out[kBlue] = static_cast<std::uint8_t>(colour[2] * 4);
                out[kGreen] = static_cast<std::uint8_t>(colour[1] * 4);
                out[kRed] = static_cast<std::uint8_t>(colour[0] * 4);
                out[kAlpha] = 255;
            }
            break;
        }
        // Whole pixels as little-endian words 0xAARRGGBB, the buffer's B, G, R, A: one store a
        // pixel instead of four.
        case 4:
            for (std::size_t i = 0; i < count; ++i, out += 4, data += 3) {
                const std::uint32_t word = 0xFF000000u | std::uint32_t{data[0]} << 16 |
                                           std::uint32_t{data[1]} << 8 | data[2];
                std::memcpy(out, &word, 4);
            }
            break;
        case 5:
            for (std::size_t i = 0; i < count; ++i, out += 4, data += 4) {
                std::uint32_t rgba;
                std::memcpy(&rgba, data, 4);  // R, G, B, A: 0xAABBGGRR
                const std::uint32_t word =
                    (rgba & 0xFF00FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
                std::memcpy(out, &word, 4);
            }
            break;
        default:
            break;
    }
}

int DecodeMmpEntry(std::string_view path, std::int32_t index, std::unique_ptr<ImageBuffer>& out) {
    const int valid = ValidateMmp(path);
    if (valid == -1) return 1;
    if (valid != 0) return 2;
    // A well-formed file holds exactly as many entries as its count says, so the (cached)
    // directory answers for the count without opening the file once more.
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok()) return 2;
    if (read.directory.size() <= static_cast<std::size_t>(index)) return 3;
    const MmpEntry& entry = read.directory[static_cast<std::size_t>(index)];

    std::optional<platform::File> file = platform::File::Open(path, platform::OpenMode::Read);
    if (!file) return 2;
    const std::optional<std::uint64_t> size = file->Size();
    const std::optional<std::uint64_t> data =
        PixelDataLength(entry.kind, entry.width, entry.height);
    if (!size || !data) return 1;
    const std::uint64_t stored = *data + (entry.kind == 1 ? kMmpPaletteSize : 0);
    // The sizes come from the file: nothing is allocated for pixels the file does not hold.
    if (entry.PixelOffset() > *size || stored > *size - entry.PixelOffset()) return 1;

    std::unique_ptr<ImageBuffer> image =
        ImageBuffer::Create(entry.kind == 5 ? 32 : 24, entry.width, entry.height);
    if (!image) return 1;
    // Every byte is read before it is used: no need to clear the block first.
    const auto length = static_cast<std::size_t>(stored);
    const std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[length]);
    if (!bytes || !file->ReadExactAt(entry.PixelOffset(), bytes.get(), length)) return 1;
    ConvertEntryPixels(entry.kind, bytes.get(), *image);
    out = std::move(image);
    return 0;
}

}  // namespace

void SetImageFileDecoder(ImageFileDecoder decoder) {
    InstalledDecoder() = std::move(decoder);
}

int DecodeImage(std::string_view path, std::int32_t index, std::int32_t dimension,
                std::unique_ptr<ImageBuffer>& out) {
    out.reset();
    if (index < 0 || dimension < 0) return 1;
    int result = 1;
    if (IsMmpPath(path))
        result = DecodeMmpEntry(path, index, out);
    else if (InstalledDecoder())
        result = InstalledDecoder()(path, index, dimension, out);
    if (result != 0) out.reset();
    return result;
}

std::vector<std::uint8_t> EncodeRgb(const ImageBuffer& image, std::uint32_t kind) {
    const bool withAlpha = kind == 5;
    const std::size_t count = static_cast<std::size_t>(image.PixelCount());
    std::vector<std::uint8_t> data(count * (withAlpha ? 4 : 3));
    std::uint8_t* out = data.data();
    const std::uint8_t* in = image.pixels.data();
    for (std::size_t i = 0; i < count; ++i, in += 4) {
        *out++ = in[kRed];
        *out++ = in[kGreen];
        *out++ = in[kBlue];
        if (withAlpha) *out++ = in[kAlpha];
    }
    return data;
}

void ApplyAlphaMask(ImageBuffer* target, const ImageBuffer* mask) {
    if (!target || !mask) return;
    target->bitsPerPixel = 32;
    const std::uint32_t rows = std::min(target->height, mask->height);
    const std::uint32_t columns = std::min(target->width, mask->width);
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < columns; ++x)
            target->Pixel(x, y)[kAlpha] = mask->Pixel(x, y)[kRed];
}

std::unique_ptr<ImageBuffer> AlphaToGray(const ImageBuffer& source) {
    std::unique_ptr<ImageBuffer> gray = ImageBuffer::Create(24, source.width, source.height);
    if (!gray) return nullptr;
    const std::size_t count = static_cast<std::size_t>(source.PixelCount());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t alpha = source.pixels[i * 4 + kAlpha];
        std::uint8_t* p = gray->pixels.data() + i * 4;
        p[kBlue] = p[kGreen] = p[kRed] = alpha;
        p[kAlpha] = 255;
    }
    return gray;
}

}  // namespace texorel
