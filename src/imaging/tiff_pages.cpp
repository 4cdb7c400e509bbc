/*
 * Counts the pages of a TIFF and decodes one page into straight-alpha 8-bit pixels, with libtiff
 * reading the caller's device through a set of callbacks. Both public calls open a handle of their
 * own, so nothing is shared between them. A page read selects the directory, gathers its header
 * fields, applies the size limit and then takes one of two routes. Plain 8- and 16-bit grey or RGB
 * goes by strips or tiles through one row converter, everything else through libtiff's RGBA
 * interface. A failure on either route leaves the page without an image.
 */
#include "imaging/tiff_pages.h"

#include <tiffio.h>

#include <QIODevice>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/device_position.h"

namespace texorel {
namespace {

// libtiff reads the device through these; every read is preceded by an absolute seek.
tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(
        static_cast<QIODevice*>(handle)->read(static_cast<char*>(data), size));
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* device = static_cast<QIODevice*>(handle);
    qint64 target = static_cast<qint64>(offset);
    // The offset is unsigned, so a backward seek arrives wrapped: -8 comes in as 2^64 - 8 and the
    // cast to qint64 turns it into -8 again. That is why a negative target is tested only after
    // the base has been added.
    if (whence == SEEK_CUR) target += device->pos();
    if (whence == SEEK_END) target += device->size();
    if (target < 0 || !device->seek(target)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(target);
}
// TIFFClose calls this, but the device belongs to the caller and stays open.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return static_cast<toff_t>(static_cast<QIODevice*>(handle)->size());
}
// Zero tells libtiff that there is no mapping, so it falls back to ReadProc.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Damaged files are ordinary input: libtiff's complaints are not printed.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    // A nonzero result marks the message as handled, which keeps libtiff from passing it on to its
    // global handler.
    return 1;
}

// No single allocation of libtiff (a strip, a tile, a directory's arrays) beyond this, whatever
// a damaged header claims; a page's pixels are bounded by the caller's limit instead.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} * 1024 * 1024;

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The handle only borrows the device, which must outlive it. A null handle means that the options
// could not be allocated or that libtiff rejected the file.
TiffHandle Open(QIODevice& device) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    // "m": no memory mapping, the device is read through the procedures above.
    TIFF* tif = TIFFClientOpenExt("texorel", "rm", &device, ReadProc, WriteProc, SeekProc,
                                  CloseProc, SizeProc, MapProc, UnmapProc, options);
    // The options are needed only during the open call, so they are released whether or not it
    // succeeded.
    TIFFOpenOptionsFree(options);
    return TiffHandle(tif);
}

// An n-bit sample as 8 bits, rounded (8 and 16 bits only reach here).
std::uint32_t To8(std::uint32_t value, std::uint32_t bits) {
    // The largest product, 65535 * 255 + 32767, fits in 32 bits. For example 32767 becomes 127 and
    // 32768 becomes 128.
    return bits == 8 ? value : (value * 255 + 32767) / 65535;
}

// A colour premultiplied by alpha (both of `max` levels) back to its straight value.
std::uint32_t Straight(std::uint32_t colour, std::uint32_t alpha, std::uint32_t max) {
    if (alpha == 0) return 0;
    // Colour 64 at alpha 128 of 255 gives (16320 + 64) / 128 = 128. A colour above its alpha,
    // which valid premultiplied data never has, would exceed the range and is capped at max. Even
    // with 16-bit samples the sum stays just below 2^32.
    return std::min(max, (colour * max + alpha / 2) / alpha);
}

struct Layout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG,
                  sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t extraCount = 0;
    // Points into memory owned by the TIFF handle, so a Layout must not be used after the handle
    // is closed or moved to another directory.
    const std::uint16_t* extraTypes = nullptr;

    std::uint16_t ColourSamples() const { return photometric == PHOTOMETRIC_RGB ? 3 : 1; }
    // Any sample beyond the colours counts as alpha, whatever its declared type; ConvertRow takes
    // the first such sample and ignores further ones.
    bool HasAlpha() const { return samples > ColourSamples(); }
    // Only a first extra sample declared associated holds premultiplied colours; unassociated
    // and unspecified ones hold the values to keep.
    bool Associated() const {
        return HasAlpha() && extraCount > 0 && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
};

Layout ReadLayout(TIFF* tif) {
    Layout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    // The defaulted getters supply the standard's value for an absent tag. Width and height have
    // no default and stay 0, which ReadTiffPage rejects.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extraCount, &l.extraTypes);
    // A missing photometric tag becomes a value that matches none of the tested kinds, so the page
    // goes to the RGBA route.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = 0xFFFF;
    return l;
}

// 8- or 16-bit unsigned RGB or grey samples, interleaved, in strips or tiles: read as stored,
// the values kept exactly.
bool ReadableDirectly(const Layout& l) {
    const bool colour = l.photometric == PHOTOMETRIC_RGB && l.samples >= 3;
    const bool grey =
        (l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE) &&
        l.samples >= 1;
    return (colour || grey) && (l.bits == 8 || l.bits == 16) && l.planar == PLANARCONFIG_CONTIG &&
           l.sampleFormat == SAMPLEFORMAT_UINT;
}

// Valid only for layouts ReadableDirectly accepts, since a depth below 8 bits would give 0. 16-bit
// RGBA gives 4 * 2 = 8.
std::size_t PixelBytes(const Layout& l) {
    return std::size_t{l.samples} * (l.bits / 8);
}

// One row of interleaved samples (libtiff has put 16-bit ones in this machine's order) as
// straight 8-bit ARGB.
void ConvertRow(const std::uint8_t* row, const Layout& l, QRgb* out) {
    const std::uint32_t max = l.bits == 8 ? 255 : 65535;
    const bool alpha = l.HasAlpha(), associated = l.Associated();
    const bool inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
    const std::uint16_t colours = l.ColourSamples();
    const auto sample = [&](std::uint32_t x, std::uint32_t s) -> std::uint32_t {
        const std::size_t i = std::size_t{x} * l.samples + s;
        if (l.bits == 8) return row[i];
        std::uint16_t wide;
        // Copied bytewise because the row is a plain byte buffer, which must not be read through a
        // 16-bit pointer.
        std::memcpy(&wide, row + i * 2, 2);
        return wide;
    };
    for (std::uint32_t x = 0; x < l.width; ++x) {
        std::uint32_t c[3];
        for (std::uint32_t s = 0; s < 3; ++s)
            c[s] = sample(x, colours == 3 ? s : 0);
        if (inverted) c[0] = c[1] = c[2] = max - c[0];
        // The first extra sample follows the colours directly: index 3 for RGB, 1 for grey.
        const std::uint32_t a = alpha ? sample(x, colours) : max;
        if (associated)
            for (std::uint32_t& v : c)
                v = Straight(v, a, max);
        // Narrowing comes last, so inversion and division by alpha work at the stored depth.
        out[x] = qRgba(static_cast<int>(To8(c[0], l.bits)), static_cast<int>(To8(c[1], l.bits)),
                       static_cast<int>(To8(c[2], l.bits)), static_cast<int>(To8(a, l.bits)));
    }
}

QRgb* Row(QImage& image, std::uint32_t y) {
    return reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
}

bool ReadStrips(TIFF* tif, const Layout& l, QImage& image) {
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    // ConvertRow reads width * PixelBytes bytes without checking, so a shorter scanline has to be
    // refused here.
    if (lineBytes <= 0 || static_cast<std::uint64_t>(lineBytes) < l.width * PixelBytes(l))
        return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    for (std::uint32_t y = 0; y < l.height; ++y) {
        // Rows are requested in ascending order because compressed strips can only be decoded
        // forwards.
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return false;
        ConvertRow(line.data(), l, Row(image, y));
    }
    return true;
}

// Tile by tile into a band of whole rows, one band of tiles at a time.
bool ReadTiles(TIFF* tif, const Layout& l, QImage& image) {
    std::uint32_t tileWidth = 0, tileHeight = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) ||
        !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight) || tileWidth == 0 || tileHeight == 0)
        return false;
    const std::size_t pixel = PixelBytes(l);
    const tmsize_t tileBytes = TIFFTileSize(tif);
    // The copy loop below addresses the tile as tileWidth x tileHeight whole pixels, so a smaller
    // tile size reported by libtiff is refused before anything is allocated.
    if (tileBytes <= 0 || tileBytes > kMaxSingleAllocation ||
        static_cast<std::uint64_t>(tileBytes) < std::uint64_t{tileWidth} * tileHeight * pixel)
        return false;
    // A tile may be taller than the image; the band then needs only the image's rows.
    const std::uint32_t bandHeight = std::min(tileHeight, l.height);
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileBytes));
    std::vector<std::uint8_t> band(std::size_t{l.width} * bandHeight * pixel);
    const std::size_t rowBytes = std::size_t{l.width} * pixel;
    for (std::uint32_t top = 0; top < l.height; top += tileHeight) {
        const std::uint32_t rows = std::min(tileHeight, l.height - top);
        for (std::uint32_t left = 0; left < l.width; left += tileWidth) {
            if (TIFFReadTile(tif, tile.data(), left, top, 0, 0) < 0) return false;
            // Tiles at the right and bottom edges are stored full size, and only the part inside
            // the image is copied. With width 100 and tiles 64 wide, the second tile contributes
            // 36 pixels per row.
            const std::size_t bytes = std::size_t{std::min(tileWidth, l.width - left)} * pixel;
            for (std::uint32_t y = 0; y < rows; ++y)
                std::memcpy(band.data() + y * rowBytes + left * pixel,
                            tile.data() + std::size_t{y} * tileWidth * pixel, bytes);
        }
        // Conversion waits until all tiles of the band are in, as ConvertRow expects a complete
        // image row.
        for (std::uint32_t y = 0; y < rows; ++y)
            ConvertRow(band.data() + y * rowBytes, l, Row(image, top + y));
    }
    return true;
}

// Every other layout (palettes, bilevel, YCbCr, separate planes ...) through libtiff's RGBA
// interface, in the stored row order. It delivers colours premultiplied whenever it sees alpha,
// so they are divided back.
bool ReadThroughRgba(TIFF* tif, const Layout& l, TiffPage& page) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) return false;
    TIFFRGBAImage rgba;
    // The 0 tells libtiff to carry on past data it cannot decode, so a damaged page may come out
    // partly filled here, whereas the direct route gives up at the first failed read.
    if (!TIFFRGBAImageBegin(&rgba, tif, 0, message)) return false;
    // Asking for the file's own orientation keeps the rows as stored.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    rgba.req_orientation = orientation;
    std::vector<std::uint32_t> raster;
    // The RGBA state has no owner that cleans up by itself, so a failed allocation is caught here
    // to release it.
    try {
        raster.resize(std::size_t{l.width} * l.height);
    } catch (const std::bad_alloc&) {
        TIFFRGBAImageEnd(&rgba);
        return false;
    }
    const bool ok = TIFFRGBAImageGet(&rgba, raster.data(), l.width, l.height) != 0;
    const bool alpha = rgba.alpha == EXTRASAMPLE_ASSOCALPHA || rgba.alpha == EXTRASAMPLE_UNASSALPHA;
    TIFFRGBAImageEnd(&rgba);
    if (!ok) return false;
    page.image = QImage(static_cast<int>(l.width), static_cast<int>(l.height),
                        alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (page.image.isNull()) return false;
    for (std::uint32_t y = 0; y < l.height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(page.image.scanLine(static_cast<int>(y)));
        const std::uint32_t* in = raster.data() + std::size_t{y} * l.width;
        for (std::uint32_t x = 0; x < l.width; ++x) {
            const std::uint32_t a = alpha ? TIFFGetA(in[x]) : 255;
            const auto channel = [&](std::uint32_t v) {
                // Pixels with alpha 0 come out as colour 0, since their premultiplied values hold
                // nothing to recover.
                return static_cast<int>(alpha ? Straight(v, a, 255) : v);
            };
            out[x] = qRgba(channel(TIFFGetR(in[x])), channel(TIFFGetG(in[x])),
                           channel(TIFFGetB(in[x])), static_cast<int>(a));
        }
    }
    return true;
}

}  // namespace

bool IsTiffSignature(std::span<const std::uint8_t> head) {
    if (head.size() < 4) return false;
    const bool little = head[0] == 'I' && head[1] == 'I' && head[3] == 0;
    const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0;
    // The version is a 16-bit number whose low byte comes third in little-endian files and fourth
    // in big-endian ones; the other byte was required to be 0 above. With neither byte-order mark
    // it stays 0 and matches nothing.
    const std::uint8_t version = little ? head[2] : big ? head[3] : 0;
    return version == 42 || version == 43;  // classic TIFF, BigTIFF
}

int CountTiffPages(QIODevice& device) {
    // Declared before the handle and therefore destroyed after it, once libtiff has finished with
    // the device.
    const DevicePositionKeeper keep(device);
    const TiffHandle tif = Open(device);
    if (!tif) return -1;
    // libtiff stops at a directory chain that loops back on itself.
    const tdir_t pages = TIFFNumberOfDirectories(tif.get());
    return pages == 0 || pages > INT_MAX ? -1 : static_cast<int>(pages);
}

TiffPage ReadTiffPage(QIODevice& device, int index, std::uint64_t maxPixels) {
    // The status starts as Failed, so the returns below that set none report a failure.
    TiffPage page;
    const DevicePositionKeeper keep(device);
    const TiffHandle tif = Open(device);
    if (!tif) return page;
    // The sign is tested before the cast, which would turn -1 into a huge directory number.
    if (index < 0 || !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(index))) {
        page.status = TiffPage::Status::NoSuchPage;
        return page;
    }
    const Layout l = ReadLayout(tif.get());
    if (l.width == 0 || l.height == 0) return page;
    // Set ahead of the limit check so that a refused page still reports its dimensions, capped to
    // what QSize can hold.
    page.size = QSize(static_cast<int>(std::min<std::uint32_t>(l.width, INT_MAX)),
                      static_cast<int>(std::min<std::uint32_t>(l.height, INT_MAX)));
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 and slip under the limit.
    if (std::uint64_t{l.width} * l.height > maxPixels || l.width > INT_MAX || l.height > INT_MAX) {
        page.status = TiffPage::Status::TooLarge;
        return page;
    }
    bool ok = false;
    if (ReadableDirectly(l)) {
        page.image = QImage(static_cast<int>(l.width), static_cast<int>(l.height),
                            l.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        ok =
            !page.image.isNull() && (TIFFIsTiled(tif.get()) ? ReadTiles(tif.get(), l, page.image)
                                                            : ReadStrips(tif.get(), l, page.image));
    } else {
        ok = ReadThroughRgba(tif.get(), l, page);
    }
    if (!ok) {
        // Drops rows decoded before the failure; the size stays set.
        page.image = QImage();
        return page;
    }
    page.status = TiffPage::Status::Ok;
    return page;
}

}  // namespace texorel
