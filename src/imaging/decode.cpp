#include "imaging/decode.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "imaging/frames.h"
#include "imaging/header_probe.h"
#include "mmp/pixels.h"

namespace texorel {
namespace {

DecodeLimit& Limit() {
    static DecodeLimit limit;
    return limit;
}

platform::FailureReason& LastFailure() {
    thread_local platform::FailureReason failure;
    return failure;
}

// Remembers the refusal of an image beyond the limit for LastDecodeFailure.
void RefuseTooLarge(const QSize& size) {
    platform::FailureReason& failure = LastFailure();
    failure.kind = platform::FailureReason::Kind::TooLarge;
    failure.width = static_cast<std::uint32_t>(std::max(size.width(), 0));
    failure.height = static_cast<std::uint32_t>(std::max(size.height(), 0));
    failure.limitWidth = Limit().width;
    failure.limitHeight = Limit().height;
}

bool WithinLimit(const QSize& size) {
    return size.width() >= 0 && size.height() >= 0 &&
           static_cast<std::uint32_t>(size.width()) <= Limit().width &&
           static_cast<std::uint32_t>(size.height()) <= Limit().height;
}

// A reader may refuse a file whose header claims a size beyond its own bound without saying
// why; the BMP and JPEG headers tell whether that size is beyond the limit too.
void NoteClaimedSize(std::string_view path) {
    HeaderFacts facts;
    if (ProbeImageHeader(path, facts) != 0) return;
    const QSize size(facts.width == INT32_MIN ? INT32_MAX : std::abs(facts.width),
                     facts.height == INT32_MIN ? INT32_MAX : std::abs(facts.height));
    if (!WithinLimit(size)) RefuseTooLarge(size);
}

// The BMP reader widens the 5- and 6-bit channels of 16-bit files by shifting alone, so that
// full intensity 31 comes out as 248. Each channel of n bits is widened by repeating its bits
// instead (31 becomes 255, 16 becomes 132), as BMP decoders commonly do.
void WidenNarrowChannels(ImageBuffer& image, const std::array<std::uint32_t, 3>& masks) {
    const std::size_t channels[3] = {kRed, kGreen, kBlue};
    for (int c = 0; c < 3; ++c) {
        const int bits = std::popcount(masks[static_cast<std::size_t>(c)]);
        if (bits < 1 || bits > 7) continue;
        std::array<std::uint8_t, 256> widened{};
        for (std::uint32_t q = 0; q < 256; ++q) {
            const std::uint32_t value = q >> (8 - bits);
            std::uint32_t wide = 0;
            for (int shift = 8 - bits; shift > -bits; shift -= bits)
                wide |= shift >= 0 ? value << shift : value >> -shift;
            widened[q] = static_cast<std::uint8_t>(wide);
        }
        for (std::size_t i = channels[c]; i < image.pixels.size(); i += 4)
            image.pixels[i] = widened[image.pixels[i]];
    }
}

}  // namespace

void SetDecodeLimit(DecodeLimit limit) {
    Limit() = limit;
}
DecodeLimit GetDecodeLimit() {
    return Limit();
}
platform::FailureReason LastDecodeFailure() {
    return LastFailure();
}

int DecodeImageFile(std::string_view path, std::int32_t index, std::int32_t dimension,
                    std::unique_ptr<ImageBuffer>& out) {
    out.reset();
    LastFailure() = {};
    if (index < 0 || dimension < 0) return 1;
    // The first bytes answer the checks on the file's own claims, read once for all of them.
    const std::optional<FileHead> head = ReadFileHead(path);
    if (!head) return 2;
    FrameReader at = ReaderAtFrame(path, dimension, index);
    if (at.status == 2) return 2;
    // A failure of the reader itself may be its refusal of a size beyond the limit.
    const auto failed = [path] {
        NoteClaimedSize(path);
        return 1;
    };
    if (at.status == 1) return failed();
    if (at.status == 3) return 3;
    QImageReader* const reader = at.reader.get();

    // The header's size is only a claim: it decides nothing but a refusal, and the reader may
    // allocate no more than the limit allows.
    const QSize claimed = reader->size();
    if (claimed.isValid() && !WithinLimit(claimed)) {
        RefuseTooLarge(claimed);
        return 1;
    }
    // The BMP reader leaves rows that a cut-short file does not hold as they were allocated.
    if (!BmpPixelsPresent(*head)) return failed();
    const std::uint64_t limitBytes = std::uint64_t{Limit().width} * Limit().height * 8;
    reader->setAllocationLimit(static_cast<int>(
        std::min<std::uint64_t>(limitBytes / (1024 * 1024) + 1, std::uint64_t{INT32_MAX})));
    QImage image = reader->read();
    if (image.isNull()) return failed();
    ReaderReadFrame(path, dimension, index, std::move(at));
    if (!WithinLimit(image.size())) {
        RefuseTooLarge(image.size());
        return 1;
    }

    // An animated WebP file is decoded onto an alpha canvas even when it declares no alpha.
    const bool alpha = image.hasAlphaChannel() && DeclaredAlpha(*head) != false;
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
    if (const auto masks = Bmp16ChannelMasks(*head)) WidenNarrowChannels(*buffer, *masks);
    out = std::move(buffer);
    return 0;
}

void InstallImageFileDecoder() {
    SetImageFileDecoder(DecodeImageFile);
}

}  // namespace texorel
