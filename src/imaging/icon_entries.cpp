/*
 * Finds one entry of an icon file through its directory and decodes it to straight-alpha ARGB.
 * ReadIconEntry checks the 6-byte file header, reads the 16-byte directory record, then lets the
 * first eight bytes of the image data choose between ReadPng and ReadBitmap. The file is read
 * through ReadAt, which checks each range against the device size, so offsets and sizes taken from
 * the file may hold any value. An entry that is refused and one that cannot be read both give an
 * empty result.
 */
#include "imaging/icon_entries.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <cstring>

#include "imaging/device_position.h"

namespace texorel {
namespace {

std::uint32_t Le16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}
std::uint32_t Le32(const std::uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}
// Each byte is widened before its shift: a first byte of 0x80 or more, moved up 24 bits, would not
// fit a signed int.
std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Exactly `size` bytes at `offset`, or nothing.
std::optional<QByteArray> ReadAt(QIODevice& device, std::uint64_t offset, std::uint64_t size) {
    const qint64 fileSize = device.size();
    // The offset is compared first, so the subtraction cannot wrap; adding offset and size instead
    // could overflow for a large size.
    if (fileSize < 0 || offset > static_cast<std::uint64_t>(fileSize) ||
        size > static_cast<std::uint64_t>(fileSize) - offset)
        return std::nullopt;
    if (!device.seek(static_cast<qint64>(offset))) return std::nullopt;
    QByteArray bytes = device.read(static_cast<qint64>(size));
    // A device may return fewer bytes than asked for, and callers index into the result without
    // checking its length.
    if (static_cast<std::uint64_t>(bytes.size()) != size) return std::nullopt;
    return bytes;
}

// The pointer refers to the array's own storage, so the array must outlive it unchanged.
const std::uint8_t* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

std::optional<QImage> ReadPng(QIODevice& device, std::uint64_t offset, std::uint64_t size,
                              std::uint64_t maxPixels) {
    // The header's size decides before anything is decoded.
    const std::optional<QByteArray> head = ReadAt(device, offset, 24);
    if (!head) return std::nullopt;
    // The 8-byte signature and the 8 bytes of chunk length and type come before the width at 16
    // and the height at 20. Both are below 2^32, so their product fits 64 bits.
    const std::uint64_t width = Be32(Bytes(*head) + 16), height = Be32(Bytes(*head) + 20);
    if (width == 0 || height == 0 || width * height > maxPixels) return std::nullopt;
    const std::optional<QByteArray> data = ReadAt(device, offset, size);
    if (!data) return std::nullopt;
    QBuffer buffer;
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // PNG colours are stored straight; only their layout changes here.
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull()) return std::nullopt;
    return image;
}

// Reads the colour rows of a 32-bit uncompressed bitmap. The length comes from the bitmap's own
// header, which is why the directory's size is not passed in.
std::optional<QImage> ReadBitmap(QIODevice& device, std::uint64_t offset, std::uint64_t maxPixels) {
    const std::optional<QByteArray> info = ReadAt(device, offset, 40);
    if (!info) return std::nullopt;
    const std::uint8_t* p = Bytes(*info);
    const std::uint32_t headerSize = Le32(p);
    const auto width = static_cast<std::int32_t>(Le32(p + 4));
    const auto doubled = static_cast<std::int32_t>(Le32(p + 8));  // colour rows, then mask rows
    const std::uint32_t bits = Le16(p + 14), compression = Le32(p + 16), colours = Le32(p + 32);
    // A height field of at least 2 is needed, since half of it must leave one row; negative sizes
    // are refused here, before the casts to unsigned.
    if (headerSize < 40 || bits != 32 || compression != 0 || width <= 0 || doubled <= 1)
        return std::nullopt;
    const std::uint64_t w = static_cast<std::uint32_t>(width);
    const std::uint64_t h = static_cast<std::uint32_t>(doubled) / 2;
    if (w * h > maxPixels || w > INT_MAX || h > INT_MAX || colours > 256) return std::nullopt;
    // The pixels follow the header and a colour table of 4 bytes an entry. A 32 x 32 icon stores
    // height 64; with a 40-byte header and no table, 32 * 32 * 4 = 4096 bytes are read from offset
    // + 40, and the mask rows behind them are not needed.
    const std::optional<QByteArray> pixels =
        ReadAt(device, offset + headerSize + std::uint64_t{colours} * 4, w * h * 4);
    if (!pixels) return std::nullopt;
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
    if (image.isNull()) return std::nullopt;
    bool anyAlpha = false;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    for (std::uint64_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up as B, G, R, A: on this little-endian machine the words of
        // Format_ARGB32.
        const char* row = pixels->constData() + (h - 1 - y) * rowBytes;
        std::memcpy(image.scanLine(static_cast<int>(y)), row, rowBytes);
        // Alpha is the fourth byte of each pixel. The search ends at the first non-zero one, while
        // the copying of rows goes on.
        for (std::size_t x = 3; x < rowBytes && !anyAlpha; x += 4)
            anyAlpha = row[x] != 0;
    }
    // Alpha all 0: an old icon whose transparency is its mask.
    if (!anyAlpha) return std::nullopt;
    return image;
}

}  // namespace

bool IsIconSignature(std::span<const std::uint8_t> head) {
    // Bytes 2 and 3 hold the type, 1 for an icon or 2 for a cursor; bytes 4 and 5 hold the entry
    // count, which must not be 0.
    return head.size() >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) &&
           head[3] == 0 && (head[4] != 0 || head[5] != 0);
}

std::optional<QImage> ReadIconEntry(QIODevice& device, int index, std::uint64_t maxPixels) {
    // Must be made before the first ReadAt, which moves the device's position.
    const DevicePositionKeeper keep(device);
    const std::optional<QByteArray> head = ReadAt(device, 0, 6);
    if (!head || index < 0 ||
        !IsIconSignature(std::span(Bytes(*head), static_cast<std::size_t>(head->size()))))
        return std::nullopt;
    if (static_cast<std::uint32_t>(index) >= Le16(Bytes(*head) + 4)) return std::nullopt;
    // Records start right after the 6-byte header: index 2 is at 6 + 2 * 16 = 38.
    const std::optional<QByteArray> entry =
        ReadAt(device, 6 + std::uint64_t{static_cast<std::uint32_t>(index)} * 16, 16);
    if (!entry) return std::nullopt;
    const std::uint64_t size = Le32(Bytes(*entry) + 8), offset = Le32(Bytes(*entry) + 12);
    const std::optional<QByteArray> signature = ReadAt(device, offset, 8);
    if (!signature) return std::nullopt;
    if (std::memcmp(signature->constData(), kPngSignature, 8) == 0)
        return ReadPng(device, offset, size, maxPixels);
    return ReadBitmap(device, offset, maxPixels);
}

}  // namespace texorel
