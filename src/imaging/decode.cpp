#include "imaging/decode.h"

#include <QImage>
#include <cstring>
#include <optional>

#include "imaging/frames.h"
#include "mmp/pixels.h"
#include "platform/file.h"

namespace texorel {
namespace {

DecodeLimit& Limit() {
    static DecodeLimit limit;
    return limit;
}

bool WithinLimit(const QSize& size) {
    return size.width() >= 0 && size.height() >= 0 &&
           static_cast<std::uint32_t>(size.width()) <= Limit().width &&
           static_cast<std::uint32_t>(size.height()) <= Limit().height;
}

}  // namespace

void SetDecodeLimit(DecodeLimit limit) {
    Limit() = limit;
}
DecodeLimit GetDecodeLimit() {
    return Limit();
}

int DecodeImageFile(std::string_view path, std::int32_t index, std::int32_t dimension,
                    std::unique_ptr<ImageBuffer>& out) {
    out.reset();
    if (index < 0 || dimension < 0) return 1;
    if (!platform::FindFile(path)) return 2;
    const std::unique_ptr<QImageReader> reader = OpenImageReader(path);
    if (!reader) return 2;
    const int frames = FramesAlong(*reader, dimension);
    if (frames < 0) return 1;
    if (!SelectFrame(*reader, index, frames)) return 3;

    // The header's size is only a claim: it decides nothing but a refusal, and the reader may
    // allocate no more than the limit allows.
    const QSize claimed = reader->size();
    if (claimed.isValid() && !WithinLimit(claimed)) return 1;
    const std::uint64_t limitBytes = std::uint64_t{Limit().width} * Limit().height * 8;
    reader->setAllocationLimit(static_cast<int>(
        std::min<std::uint64_t>(limitBytes / (1024 * 1024) + 1, std::uint64_t{INT32_MAX})));
    QImage image = reader->read();
    if (image.isNull() || !WithinLimit(image.size())) return 1;

    const bool alpha = image.hasAlphaChannel();
    image.convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return 1;
    std::unique_ptr<ImageBuffer> buffer =
        ImageBuffer::Create(alpha ? 32 : 24, static_cast<std::uint32_t>(image.width()),
                            static_cast<std::uint32_t>(image.height()));
    if (!buffer) return 1;
    // ARGB32 and RGB32 hold 0xAARRGGBB words: on a little-endian machine the bytes B, G, R, A
    // of the buffer (RGB32 keeps A at 255).
    const std::size_t rowBytes = std::size_t{buffer->width} * 4;
    for (std::uint32_t y = 0; y < buffer->height; ++y)
        std::memcpy(buffer->Pixel(0, y), image.constScanLine(static_cast<int>(y)), rowBytes);
    out = std::move(buffer);
    return 0;
}

void InstallImageFileDecoder() {
    SetImageFileDecoder(DecodeImageFile);
}

}  // namespace texorel
