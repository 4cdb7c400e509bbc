// Pixel-format numbers as the information operations report them: bits 8 to 15 give the bits
// per pixel, the flag 0x40000 says the format has an alpha channel.
#pragma once

#include <cstdint>

class QImage;

namespace texorel {

constexpr std::uint32_t kFormatAlphaFlag = 0x40000;
constexpr std::uint32_t kFormat1Indexed = 0x30101;
constexpr std::uint32_t kFormat4Indexed = 0x30402;
constexpr std::uint32_t kFormat8Indexed = 0x30803;
constexpr std::uint32_t kFormat16Gray = 0x101004;
constexpr std::uint32_t kFormat16Rgb555 = 0x21005;
constexpr std::uint32_t kFormat16Rgb565 = 0x21006;
constexpr std::uint32_t kFormat24Rgb = 0x21808;
constexpr std::uint32_t kFormat32Rgb = 0x22009;
constexpr std::uint32_t kFormat32Argb = 0x26200A;
constexpr std::uint32_t kFormat48Rgb = 0x10300C;
constexpr std::uint32_t kFormat64Argb = 0x34400D;
// The code an MMP image of the 32-bit kind reports.
constexpr std::uint32_t kFormatMmpRgba = 0x6200A;

// The code of an MMP coding kind; 0 for a value that is not a kind.
std::uint32_t PixelFormatOfMmpKind(std::uint32_t kind);

// The code of an image's format (QImage::Format), with the alpha flag exactly when the image
// has an alpha channel.
std::uint32_t PixelFormatOfQtFormat(int qtFormat, bool hasAlpha);

}  // namespace texorel
