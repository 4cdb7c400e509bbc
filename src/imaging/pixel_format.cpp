/*
 * Maps MMP coding kinds and Qt image formats to the pixel-format codes in the header. Both
 * functions depend on their arguments alone.
 */
#include "imaging/pixel_format.h"

#include <QImage>

namespace texorel {

std::uint32_t PixelFormatOfMmpKind(std::uint32_t kind) {
    switch (kind) {
        case 1:
            return kFormat8Indexed;
        case 4:
            return kFormat24Rgb;
        case 5:
            return kFormatMmpRgba;
        default:
            return 0;
    }
}

std::uint32_t PixelFormatOfQtFormat(int qtFormat, bool hasAlpha) {
    const auto format = static_cast<QImage::Format>(qtFormat);
    const QPixelFormat layout = QImage::toPixelFormat(format);
    // Alpha8 and Grayscale8 are not counted as indexed, though they share the 8-bit indexed code
    // below; with alpha they become 32-bit ARGB.
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
                         format == QImage::Format_Indexed8;
    if (hasAlpha) {
        // Indexed images with transparent palette entries stay indexed; everything else with
        // alpha is reported as 32-bit ARGB, or 64-bit when it has more than 8 bits a channel.
        if (indexed) return PixelFormatOfQtFormat(qtFormat, false) | kFormatAlphaFlag;
        return layout.bitsPerPixel() > 32 ? kFormat64Argb : kFormat32Argb;
    }
    switch (format) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return kFormat1Indexed;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
        case QImage::Format_Alpha8:
            return kFormat8Indexed;
        case QImage::Format_Grayscale16:
            return kFormat16Gray;
        case QImage::Format_RGB555:
            return kFormat16Rgb555;
        case QImage::Format_RGB16:
            return kFormat16Rgb565;
        default:
            // Format_RGB32 fills 32 bits a pixel but has no alpha, so it is reported as 24-bit
            // RGB.
            return layout.bitsPerPixel() > 32 ? kFormat48Rgb : kFormat24Rgb;
    }
}

}  // namespace texorel
