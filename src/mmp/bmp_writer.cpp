#include "mmp/bmp_writer.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "mmp/format.h"
#include "platform/file.h"

namespace texorel {
namespace {

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Lays out the whole file in memory, the header followed by the rows bottom-up, and writes it
// with one call. `fillRow(y, out)` writes the width * bytesPerPixel pixel bytes of row y (0 at
// the top); the pad bytes after them are cleared here.
template <typename FillRow>
int WriteRows(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
              std::string_view path, FillRow fillRow) {
    const std::uint64_t rowSize = (std::uint64_t{width} * bytesPerPixel + 3) / 4 * 4;
    const std::uint64_t dataSize = rowSize * height;
    constexpr std::uint64_t kHeaderSize = 54;
    // The header holds the sizes in 32 bits; an image beyond that cannot be stored as BMP.
    if (dataSize + kHeaderSize > std::numeric_limits<std::uint32_t>::max()) return -2;

    // Header and pad bytes are cleared here; every other byte is a pixel written below.
    const auto fileSize = static_cast<std::size_t>(kHeaderSize + dataSize);
    const std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[fileSize]);
    if (!bytes) return -2;
    std::uint8_t* h = bytes.get();
    std::memset(h, 0, kHeaderSize);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, static_cast<std::uint32_t>(kHeaderSize + dataSize));
    Put32(h + 10, static_cast<std::uint32_t>(kHeaderSize));
    Put32(h + 14, 40);
    Put32(h + 18, width);
    Put32(h + 22, height);  // positive: rows bottom-up
    Put16(h + 26, 1);
    Put16(h + 28, static_cast<std::uint16_t>(bytesPerPixel * 8));
    Put32(h + 34, static_cast<std::uint32_t>(dataSize));

    std::uint8_t* row = h + kHeaderSize;
    const std::size_t pixelBytes = std::size_t{width} * bytesPerPixel;
    for (std::uint32_t y = height; y-- > 0; row += rowSize) {
        std::memset(row + pixelBytes, 0, static_cast<std::size_t>(rowSize) - pixelBytes);
        fillRow(y, row);
    }

    // A new file is written as it is created. Only a file that already holds bytes is emptied
    // first: ext4 then flushes it to disk when it is closed, as it does for every file emptied
    // by truncation and rewritten, and a new file need not pay for that.
    std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::ReadWriteCreate);
    if (!file) return -2;
    const std::optional<std::uint64_t> before = file->Size();
    if (!before || (*before > 0 && !file->Truncate(0))) return -2;  // left as it was
    if (!file->WriteExactAt(0, bytes.get(), fileSize)) {
        // A short BMP would pass for a finished one; remove it and report the failure.
        file.reset();
        platform::RemoveFile(path);
        return -2;
    }
    return 0;
}

}  // namespace

int WriteBmp(const ImageBuffer& image, std::string_view path) {
    if (image.pixels.size() < image.PixelCount() * 4) return -2;
    if (image.bitsPerPixel == 32)
        return WriteRows(image.width, image.height, 4, path,
                         [&image](std::uint32_t y, std::uint8_t* out) {
                             // B, G, R, A as they are
                             std::memcpy(out, image.Pixel(0, y), std::size_t{image.width} * 4);
                         });
    return WriteRows(image.width, image.height, 3, path,
                     [&image](std::uint32_t y, std::uint8_t* out) {
                         const std::uint8_t* in = image.Pixel(0, y);
                         for (std::uint32_t x = 0; x < image.width; ++x, in += 4, out += 3) {
                             out[0] = in[kBlue];
                             out[1] = in[kGreen];
                             out[2] = in[kRed];
                         }
                     });
}

int WriteBmp(const StoredPixels& stored, std::string_view path) {
    if (!stored.bytes || !IsMmpKind(stored.kind)) return -2;
    const StoredRows rows(stored);
    return WriteRows(stored.width, stored.height, rows.BytesPerPixel(), path,
                     [&rows](std::uint32_t y, std::uint8_t* out) { rows.Row(y, out); });
}

}  // namespace texorel
