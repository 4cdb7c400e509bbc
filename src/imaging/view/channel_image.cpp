/*
 * Extracts one channel of a buffer into an 8-bit grey image, or hands the whole picture to
 * ToQImage when all channels are wanted.
 */
#include "imaging/view/channel_image.h"

#include "imaging/view/buffer_image.h"

namespace texorel::view {

QImage ChannelImage(const ImageBuffer& buffer, Channels channels) {
    if (channels == Channels::All) return ToQImage(buffer);
    QImage image(static_cast<int>(buffer.width), static_cast<int>(buffer.height),
                 QImage::Format_Grayscale8);
    if (image.isNull()) return image;
    const bool alpha = buffer.bitsPerPixel == 32;
    // MaskRed has no case of its own and falls through to red, so both give the same picture.
    const std::size_t channel = channels == Channels::Blue    ? kBlue
                                : channels == Channels::Green ? kGreen
                                : channels == Channels::Alpha ? kAlpha
                                                              : kRed;
    for (std::uint32_t y = 0; y < buffer.height; ++y) {
        std::uint8_t* row = image.scanLine(static_cast<int>(y));
        // A 24-bit buffer's fourth byte carries no alpha, so 255 is written instead.
        for (std::uint32_t x = 0; x < buffer.width; ++x)
            row[x] = channel == kAlpha && !alpha ? 0xFF : buffer.Pixel(x, y)[channel];
    }
    return image;
}

}  // namespace texorel::view
