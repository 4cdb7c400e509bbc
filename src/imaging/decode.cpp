#include "imaging/decode.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "imaging/frames.h"
#include "imaging/header_probe.h"
#include "imaging/icon_entries.h"
#include "imaging/tiff_pages.h"
#include "mmp/pixels.h"

namespace texorel {
namespace {

std::uint64_t& Limit() {
    static std::uint64_t pixels = kDefaultMaxDecodedPixels;
    return pixels;
}

platform::FailureReason& LastFailure() {
    thread_local platform::FailureReason failure;
    return failure;
}

// Remembers the refusal of an image beyond the bound for LastDecodeFailure.
void RefuseTooLarge(const QSize& size) {
    platform::FailureReason& failure = LastFailure();
    failure.kind = platform::FailureReason::Kind::TooLarge;
    failure.width = static_cast<std::uint32_t>(std::max(size.width(), 0));
    failure.height = static_cast<std::uint32_t>(std::max(size.height(), 0));
    failure.limitPixels = Limit();
}

bool WithinLimit(const QSize& size) {
    return size.width() >= 0 && size.height() >= 0 &&
           std::uint64_t(size.width()) * std::uint64_t(size.height()) <= Limit();
}

// A reader may refuse a file whose header claims a size beyond its own bound without saying
// why; the BMP and JPEG headers tell whether that size is beyond the bound too.
void NoteClaimedSize(std::string_view path) {
    HeaderFacts facts;
    if (ProbeImageHeader(path, facts) != 0) return;
    const QSize size(facts.width == INT32_MIN ? INT32_MAX : std::abs(facts.width),
                     facts.height == INT32_MIN ? INT32_MAX : std::abs(facts.height));
    if (!WithinLimit(size)) RefuseTooLarge(size);
}

// A failure of a reader itself may be its refusal of a size beyond the bound.
int Failed(std::string_view path) {
    NoteClaimedSize(path);
    return 1;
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

// The frame the reader stands at through Qt's readers: a null image after a failure, with
// `code` set.
QImage ReadWithQt(std::string_view path, QImageReader& reader, const FileHead& head, int index,
                  int& code) {
    // The header's size is only a claim: it decides nothing but a refusal, and the reader may
    // allocate no more than the bound allows (8 bytes a pixel: 16-bit channels decode so).
    const QSize claimed = reader.size();
    if (claimed.isValid() && !WithinLimit(claimed)) {
        RefuseTooLarge(claimed);
        code = 1;
        return {};
    }
    // The BMP reader leaves rows that a cut-short file does not hold as they were allocated.
    if (!BmpPixelsPresent(head)) {
        code = Failed(path);
        return {};
    }
    // Icon sizes with alpha of their own are read as stored; Qt's icon reader premultiplies.
    if (IsIconSignature(std::span(head.bytes.data(), head.length)))
        if (std::optional<QImage> icon = ReadIconEntry(*reader.device(), index, Limit()))
            return std::move(*icon);
    const std::uint64_t limitMiB = Limit() / (1024 * 1024) * 8 + 1;
    reader.setAllocationLimit(
        static_cast<int>(std::min<std::uint64_t>(limitMiB, std::uint64_t{INT32_MAX})));
    QImage image = reader.read();
    if (image.isNull()) code = Failed(path);
    return image;
}

// The selected page through libtiff, which keeps the stored colours of every alpha.
QImage ReadTiff(QIODevice& device, int index, int& code) {
    TiffPage page = ReadTiffPage(device, index, Limit());
    switch (page.status) {
        case TiffPage::Status::Ok:
            return std::move(page.image);
        case TiffPage::Status::NoSuchPage:
            code = 3;
            break;
        case TiffPage::Status::TooLarge:
            RefuseTooLarge(page.size);
            code = 1;
            break;
        case TiffPage::Status::Failed:
            code = 1;
            break;
    }
    return {};
}

}  // namespace

void SetMaxDecodedPixels(std::uint64_t pixels) {
    Limit() = pixels;
}
std::uint64_t MaxDecodedPixels() {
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
    if (at.status == 1) return Failed(path);
    if (at.status == 3) return 3;

    int code = 0;
    const bool tiff = IsTiffSignature(std::span(head->bytes.data(), head->length));
    QImage image = tiff ? ReadTiff(*at.reader->device(), index, code)
                        : ReadWithQt(path, *at.reader, *head, index, code);
    if (image.isNull()) return code != 0 ? code : 1;
    if (!tiff) ReaderReadFrame(path, dimension, index, std::move(at));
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
