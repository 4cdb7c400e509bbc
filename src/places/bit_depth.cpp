/*
 * Maps numeric kind and pixel-format codes to bit-depth suffixes through fixed tables, with an
 * empty text for codes that have none, and recognises the same depths written without the dot.
 */
#include "places/bit_depth.h"

#include <array>

namespace texorel::places {

std::string_view KindSuffix(std::uint32_t kind) {
    switch (kind) {
        case 1:
            return ".8bit";
        case 4:
            return ".24bit";
        case 5:
            return ".32bit";
        default:
            return "";
    }
}

std::string_view PixelFormatSuffix(std::uint32_t pixelFormat) {
    static constexpr std::array<std::string_view, 15> kByLowByte = {
        "",       ".1bit",  ".4bit",  ".8bit",  ".16bit", ".16bit", ".16bit", ".16bit",
        ".24bit", ".32bit", ".32bit", ".32bit", ".48bit", ".64bit", ".64bit"};
    // Higher bits are ignored: 0x109 has the low byte 9 and gives ".32bit".
    const std::uint32_t low = pixelFormat & 0xFFu;
    return low < kByLowByte.size() ? kByLowByte[low] : std::string_view();
}

bool IsBitDepthType(std::string_view text) {
    for (std::string_view known :
         {"1bit", "4bit", "8bit", "16bit", "24bit", "32bit", "48bit", "64bit"})
        if (text == known) return true;
    return false;
}

}  // namespace texorel::places
