// The decoder of the viewers and of the command line's previews: an object path decoded as
// packing decodes it, with its information and, for an 8-bit MMP image, its stored palette
// indices; a failure carries its code and reason.
#pragma once

#include <cstdint>

#include "imaging/view/decoded_object.h"

namespace texorel::translate {

// Frames named without a keyword are taken along frameDimension (0 time, 1 resolution, 2 page).
view::ObjectDecoder PreviewDecoder(std::int32_t frameDimension = 0);

}  // namespace texorel::translate
