/*
 * Sums the struct, pixel and palette sizes, so even a failed decoding has a nonzero cost.
 */
#include "imaging/view/decoded_object.h"

namespace texorel::view {

std::uint64_t DecodedObject::Bytes() const {
    std::uint64_t bytes = sizeof(DecodedObject);
    if (image) bytes += image->pixels.size();
    if (palette) bytes += palette->indices.size() + sizeof(palette->colours);
    return bytes;
}

}  // namespace texorel::view
