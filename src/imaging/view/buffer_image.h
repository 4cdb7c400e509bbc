// ImageBuffer pixels as a QImage, for painting and for writing PNG files.
#pragma once

#include <QImage>

#include "mmp/image_buffer.h"

namespace texorel::view {

// A copy: ARGB32 (straight alpha) for a 32-bit buffer, opaque RGB32 for a 24-bit one.
QImage ToQImage(const ImageBuffer& buffer);

}  // namespace texorel::view
