// Uncompressed Windows BMP output with a 40-byte information header.
#pragma once

#include <string_view>

#include "mmp/image_buffer.h"
#include "mmp/pixels.h"

namespace texorel {

// 0 written; -2 the file cannot be created or written (a partly written file is removed).
// A 24-bit buffer gives a 24-bit BMP, a 32-bit one a 32-bit BMP that keeps every alpha byte.
int WriteBmp(const ImageBuffer& image, std::string_view path);

// The file WriteBmp writes for the buffer DecodeImage makes of these pixels, made from the stored
// bytes in one pass. Same results.
int WriteBmp(const StoredPixels& stored, std::string_view path);

}  // namespace texorel
