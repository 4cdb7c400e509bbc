// The bit-depth suffixes that container listings put after the names of images and frames.
#pragma once

#include <cstdint>
#include <string_view>

namespace texorel::places {

// ".8bit" for kind 1, ".24bit" for kind 4, ".32bit" for kind 5, "" for any other kind.
std::string_view KindSuffix(std::uint32_t kind);

// The suffix of a frame, by the low byte of its pixel-format code: ".1bit", ".4bit", ".8bit",
// ".16bit", ".24bit", ".32bit", ".48bit", ".64bit", or "" for 0 and for values above 14.
std::string_view PixelFormatSuffix(std::uint32_t pixelFormat);

// True when the text is one of the suffixes above without its dot ("24bit").
bool IsBitDepthType(std::string_view text);

}  // namespace texorel::places
