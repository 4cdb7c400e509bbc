/*
 * Encodes a decoded image as PNG in memory, then writes the bytes to the file. Because encoding
 * comes first, an image that cannot be encoded fails before the target file is opened.
 */
#include "imaging/png_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <optional>

#include "platform/file.h"

namespace texorel {
namespace {

std::optional<QByteArray> EncodePng(const ImageBuffer& image) {
    // The loop below reads four bytes for each pixel, for 24-bit images too, so a shorter buffer
    // is refused.
    if (image.width == 0 || image.height == 0 || image.pixels.size() < image.PixelCount() * 4)
        return std::nullopt;
    const bool alpha = image.bitsPerPixel == 32;
    QImage picture(static_cast<int>(image.width), static_cast<int>(image.height),
                   alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return std::nullopt;  // too large to be held
    for (std::uint32_t y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            // The fourth byte of a 24-bit image is not used; such pixels are written opaque.
            line[x] = qRgba(p[kRed], p[kGreen], p[kBlue], alpha ? p[kAlpha] : 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) return std::nullopt;
    return bytes;
}

}  // namespace

int WritePng(const ImageBuffer& image, std::string_view path) {
    const std::optional<QByteArray> bytes = EncodePng(image);
    if (!bytes) return -2;
    std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::ReadWriteCreate);
    if (!file) return -2;
    const std::optional<std::uint64_t> before = file->Size();
    // Old content is cut off first, since a shorter PNG written over a longer file would leave the
    // old tail behind it.
    if (!before || (*before > 0 && !file->Truncate(0))) return -2;  // left as it was
    if (!file->WriteExactAt(0, bytes->constData(), static_cast<std::size_t>(bytes->size()))) {
        // A cut-off PNG would be taken for a finished file; remove it and report the failure.
        file.reset();
        // The file has been closed by the reset above, so it is not removed while still open here.
        platform::RemoveFile(path);
        return -2;
    }
    return 0;
}

}  // namespace texorel
