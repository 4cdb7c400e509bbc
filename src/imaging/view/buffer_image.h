// ImageBuffer pixels as a QImage, for painting and for writing PNG files.
#pragma once

#include <QImage>
#include <memory>

#include "mmp/image_buffer.h"

namespace texorel::view {

// A copy: ARGB32 (straight alpha) for a 32-bit buffer, opaque RGB32 for a 24-bit one.
QImage ToQImage(const ImageBuffer& buffer);

// The pixels of a 32-bit buffer shown without a copy: the image keeps the buffer alive. A 24-bit
// buffer is copied, its ignored alpha bytes made opaque.
QImage SharedQImage(std::shared_ptr<const ImageBuffer> buffer);

}  // namespace texorel::view
