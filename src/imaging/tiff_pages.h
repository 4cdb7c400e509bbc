// TIFF files through libtiff: the number of pages and the pixels of one page exactly as the file
// stores them. Qt's TIFF reader hands back premultiplied colours, which alters every pixel that
// is not fully opaque; here a page with unassociated (or unspecified) alpha keeps its stored
// values, and only a page whose alpha the file declares associated is divided back to straight
// colours.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

class QIODevice;

namespace texorel {

// True for the first bytes of a TIFF or BigTIFF file, in either byte order.
bool IsTiffSignature(std::span<const std::uint8_t> head);

// The number of pages of the TIFF file on the device (which must be open for reading); -1 when
// it is no TIFF file libtiff can read. The device's position is left as it was.
int CountTiffPages(QIODevice& device);

struct TiffPage {
    enum class Status { Ok, NoSuchPage, TooLarge, Failed };
    Status status = Status::Failed;
    QSize size;    // the page's size as its header claims (also for TooLarge)
    QImage image;  // Format_ARGB32 when the page has alpha, else Format_RGB32; rows top-down
};

// Decodes page `index` (0-based). A page of more than `maxPixels` pixels is refused from its
// header, before any pixel memory is taken. The device's position is left as it was.
TiffPage ReadTiffPage(QIODevice& device, int index, std::uint64_t maxPixels);

}  // namespace texorel
