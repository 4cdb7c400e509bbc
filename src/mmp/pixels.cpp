#include "mmp/pixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <optional>

#include "mmp/container_file.h"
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

// The 256 entries of a kind-1 palette as buffer pixels: 6-bit components times 4, kept in 8 bits,
// opaque. As little-endian words 0xAARRGGBB, the bytes B, G, R, A.
std::array<std::uint32_t, 256> PaletteColours(const std::uint8_t* palette) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i, palette += 3) {
        const auto times4 = [](std::uint8_t component) {
            return std::uint32_t{static_cast<std::uint8_t>(component * 4)};
        };
        colours[i] =
            0xFF000000u | times4(palette[0]) << 16 | times4(palette[1]) << 8 | times4(palette[2]);
    }
    return colours;
}

// R, G, B, A pixels as B, G, R, A: a whole pixel a word.
void RgbaToBgra(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
        std::uint32_t rgba;
        std::memcpy(&rgba, in, 4);  // R, G, B, A: 0xAABBGGRR
        const std::uint32_t word =
            (rgba & 0xFF00FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
        std::memcpy(out, &word, 4);
    }
}

// R, G, B pixels as B, G, R. Eight pixels are three 64-bit words in which every byte moves by a
// fixed amount: G stays, R moves up two bytes and B down two, crossing into the neighbouring
// word where a pixel straddles two; the rest goes a byte at a time.
void RgbToBgr(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    // Byte p of the 24 takes byte p (G, p % 3 == 1), p + 2 (p % 3 == 0) or p - 2 (p % 3 == 2).
    constexpr std::uint64_t kStay[3] = {0xFF0000FF0000FF00u, 0x0000FF0000FF0000u,
                                        0x00FF0000FF0000FFu};
    constexpr std::uint64_t kFromAbove[3] = {0x00FF0000FF0000FFu, 0xFF0000FF0000FF00u,
                                             0x0000FF0000FF0000u};
    constexpr std::uint64_t kFromBelow[3] = {0x0000FF0000FF0000u, 0x00FF0000FF0000FFu,
                                             0xFF0000FF0000FF00u};
    static_assert(std::endian::native == std::endian::little);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8, in += 24, out += 24) {
        std::uint64_t a, b, c;
        std::memcpy(&a, in, 8);
        std::memcpy(&b, in + 8, 8);
        std::memcpy(&c, in + 16, 8);
        const std::uint64_t x =
            (a & kStay[0]) | ((a >> 16 | b << 48) & kFromAbove[0]) | (a << 16 & kFromBelow[0]);
        const std::uint64_t y = (b & kStay[1]) | ((b >> 16 | c << 48) & kFromAbove[1]) |
                                ((b << 16 | a >> 48) & kFromBelow[1]);
        const std::uint64_t z =
            (c & kStay[2]) | (c >> 16 & kFromAbove[2]) | ((c << 16 | b >> 48) & kFromBelow[2]);
        std::memcpy(out, &x, 8);
        std::memcpy(out + 8, &y, 8);
        std::memcpy(out + 16, &z, 8);
    }
    for (; i < count; ++i, in += 3, out += 3) {
        const std::uint8_t red = in[0];
        out[1] = in[1];
        out[0] = in[2];
        out[2] = red;
    }
}

// Converts the stored pixel data of one entry into buffer pixels B, G, R, A.
void ConvertEntryPixels(std::uint32_t kind, const std::uint8_t* data, ImageBuffer& image) {
    const std::size_t count = static_cast<std::size_t>(image.PixelCount());
    std::uint8_t* out = image.pixels.data();
    switch (kind) {
        case 1: {
            const std::array<std::uint32_t, 256> colours = PaletteColours(data + count);
            for (std::size_t i = 0; i < count; ++i, out += 4)
                std::memcpy(out, &colours[data[i]], 4);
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
            RgbaToBgra(data, out, count);
            break;
        default:
            break;
    }
}

int DecodeMmpEntry(std::string_view path, std::int32_t index, std::unique_ptr<ImageBuffer>& out) {
    StoredPixels stored;
    const int read = ReadStoredPixels(path, index, stored);
    if (read != 0) return read;
    std::unique_ptr<ImageBuffer> image =
        ImageBuffer::Create(DecodedBitsPerPixel(stored.kind), stored.width, stored.height);
    if (!image) return 1;
    ConvertEntryPixels(stored.kind, stored.bytes.get(), *image);
    out = std::move(image);
    return 0;
}

}  // namespace

int ReadStoredPixels(std::string_view path, std::int32_t index, StoredPixels& out) {
    out.kind = out.width = out.height = 0;
    if (index < 0) return 1;
    const int valid = ValidateMmp(path);
    if (valid == -1) return 1;
    if (valid != 0) return 2;
    // A well-formed file holds exactly as many entries as its count says, so the (cached)
    // directory answers for the count without opening the file once more.
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok()) return 2;
    if (read.directory.size() <= static_cast<std::size_t>(index)) return 3;
    const MmpEntry& entry = read.directory[static_cast<std::size_t>(index)];

    std::optional<platform::File> file = OpenMmpContainer(path, false);
    if (!file) return 2;
    const std::optional<std::uint64_t> size = file->Size();
    const std::optional<std::uint64_t> data =
        PixelDataLength(entry.kind, entry.width, entry.height);
    if (!size || !data) return 1;
    const std::uint64_t stored = *data + (entry.kind == 1 ? kMmpPaletteSize : 0);
    // The sizes come from the file: nothing is allocated for pixels the file does not hold.
    if (entry.PixelOffset() > *size || stored > *size - entry.PixelOffset()) return 1;

    // Every byte is read before it is used: no need to clear the block first.
    const auto length = static_cast<std::size_t>(stored);
    if (!out.bytes || out.capacity < length) {
        out.bytes.reset();  // the old block goes first: never two held at once
        out.capacity = 0;
        out.bytes.reset(new (std::nothrow) std::uint8_t[length]);
        if (!out.bytes) return 1;
        out.capacity = length;
    }
    if (!file->ReadExactAt(entry.PixelOffset(), out.bytes.get(), length)) return 1;
    out.kind = entry.kind;
    out.width = entry.width;
    out.height = entry.height;
    return 0;
}

std::uint32_t DecodedBitsPerPixel(std::uint32_t kind) {
    return kind == 5 ? 32 : 24;
}

StoredRows::StoredRows(const StoredPixels& stored) : stored_(stored) {
    if (stored.kind == 1)
        colours_ = PaletteColours(stored.bytes.get() + std::size_t{stored.width} * stored.height);
}

void StoredRows::Row(std::uint32_t y, std::uint8_t* out) const {
    const std::size_t width = stored_.width;
    switch (stored_.kind) {
        case 1: {
            const std::uint8_t* indices = stored_.bytes.get() + y * width;
            // Four bytes a pixel, the fourth overwritten by the next pixel; the last pixel
            // takes three, so that nothing beyond the row is touched.
            for (std::size_t x = 0; x + 1 < width; ++x, out += 3)
                std::memcpy(out, &colours_[indices[x]], 4);
            if (width > 0) std::memcpy(out, &colours_[indices[width - 1]], 3);
            break;
        }
        case 4:
            RgbToBgr(stored_.bytes.get() + y * width * 3, out, width);
            break;
        case 5:
            RgbaToBgra(stored_.bytes.get() + y * width * 4, out, width);
            break;
        default:
            break;
    }
}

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
