/*
 * Makes the decoding callback that fills a preview object: its info, its image and, for an 8-bit
 * MMP image, the stored palette and indices as well. Cancellation is polled before and after the
 * pixels are decoded. A cancelled run ends with code -1, a failed decode with a nonzero code and
 * its reason, and neither carries an image.
 */
#include "translate/preview_decoder.h"

#include <cstring>
#include <string>

#include "mmp/paths.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "places/image_names.h"
#include "places/object_path.h"
#include "translate/failure_reasons.h"
#include "translate/translation.h"

namespace texorel::translate {
namespace {

// The stored indices and palette of an 8-bit MMP image; nothing for any other object.
std::optional<view::StoredPalette> StoredPaletteOf(std::string_view path) {
    if (!places::HasInnerPart(path) || !places::NamesMmpObject(path)) return std::nullopt;
    const std::string container = places::ContainerPart(path);
    MmpDirectoryResult read = ReadMmpDirectory(container);
    if (!read.ok()) return std::nullopt;
    const std::optional<std::string> stored = places::StoredImageName(places::InnerPart(path));
    const int index = stored ? FindMmpEntry(read.directory, *stored) : -1;
    // The kind must be read before the directory is freed; after that only the index is used.
    const bool eightBit = index >= 0 && read.directory[static_cast<std::size_t>(index)].kind == 1;
    FreeMmpDirectory(read.directory);
    if (!eightBit) return std::nullopt;
    StoredPixels pixels;
    // This reads the container again, so the kind is checked once more before the bytes are split
    // into indices and palette.
    if (ReadStoredPixels(container, index, pixels) != 0 || pixels.kind != 1) return std::nullopt;
    view::StoredPalette palette;
    const std::size_t count = std::size_t{pixels.width} * pixels.height;
    palette.indices.assign(pixels.bytes.get(), pixels.bytes.get() + count);
    // 6-bit components, shown as the decoder shows them: times 4.
    const std::uint8_t* entry = pixels.bytes.get() + count;
    for (std::uint32_t& colour : palette.colours) {
        // A component of 63 gives 252, not 255; the cast keeps the low eight bits, so 64 would
        // wrap to 0.
        colour = 0xFF000000u | std::uint32_t{std::uint8_t(entry[0] * 4)} << 16 |
                 std::uint32_t{std::uint8_t(entry[1] * 4)} << 8 | std::uint8_t(entry[2] * 4);
        entry += 3;
    }
    return palette;
}

}  // namespace

view::ObjectDecoder PreviewDecoder(std::int32_t frameDimension) {
    return [frameDimension](std::string_view path, const std::function<bool()>& cancelled) {
        view::DecodedObject object;
        // A failure here is only recorded in hasInfo; decoding is still tried.
        object.hasInfo = GetObjectInfo(path, object.info) == 0;
        if (cancelled()) {
            object.code = -1;
            return object;
        }
        std::unique_ptr<ImageBuffer> image;
        object.code = DecodeObject(path, 0, image, nullptr, frameDimension);
        if (object.code != 0 || !image) {
            if (object.code == 0) object.code = 1;
            // Fetched straight after the decode, because the decoder remembers only its last
            // failure.
            object.reason = DecodeReason(path, object.code);
            return object;
        }
        if (cancelled()) {
            object.code = -1;
            return object;
        }
        object.palette = StoredPaletteOf(path);
        // The indices belong to the pixels only when both have the same size.
        if (object.palette && object.palette->indices.size() != image->PixelCount())
            object.palette.reset();
        object.image = std::move(image);
        return object;
    };
}

}  // namespace texorel::translate
