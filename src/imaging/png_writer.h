// PNG output of decoded images, for unpacking to a format that keeps the alpha channel in the
// picture itself and that every image tool reads.
#pragma once

#include <string_view>

#include "mmp/image_buffer.h"

namespace texorel {

// 0 written; -2 the image cannot be encoded or the file cannot be created or written (a partly
// written file is removed), as WriteBmp. A 32-bit buffer gives an RGBA PNG that keeps every
// alpha byte as it is (straight, not premultiplied); a 24-bit one an RGB PNG.
int WritePng(const ImageBuffer& image, std::string_view path);

}  // namespace texorel
