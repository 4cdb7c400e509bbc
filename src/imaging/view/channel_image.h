// The channels of a decoded image picked out for display.
#pragma once

#include <QImage>

#include "mmp/image_buffer.h"

namespace texorel::view {

enum class Channels { All, Red, Green, Blue, Alpha, MaskRed };

// All: the image with its alpha; Red, Green, Blue, Alpha: that channel alone as grey (the alpha
// of a 24-bit image is opaque); MaskRed: the red channel as grey, which is what a mask gives as
// alpha.
QImage ChannelImage(const ImageBuffer& buffer, Channels channels);

}  // namespace texorel::view
