// Names of the frames of multi-frame image files: a dimension keyword ("Time", "Resolution",
// "Page") and the frame number as ten decimal digits, the first frame being 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texorel::places {

// n in decimal, padded on the left with "0" to 10 characters; longer numbers are not cut.
std::string FrameNumberText(std::uint64_t n);

// The frame dimension a setting value selects: 0 time, 1 resolution, 2 page; any other value
// is taken as 0, the setting's default, so that every frame name has a keyword.
std::int32_t FrameDimensionOf(std::int32_t setting);

// "Time", "Resolution" or "Page" for FrameDimensionOf(dimension).
std::string_view FrameKeyword(std::int32_t dimension);

// keyword + FrameNumberText(frame): FrameName(0, 3) is "Time0000000003".
std::string FrameName(std::int32_t dimension, std::uint64_t frame);

struct FrameRef {
    std::int32_t dimension = 0;
    std::int64_t frame = 0;
};

// The frame an inner part names. The keyword is compared with exact letter case at the start;
// the number is the ten characters after it (fewer at the end of the text), 0 when they are not
// all digits, so that a listed name with a bit-depth suffix ("Time0000000003.8bit") names frame
// 3. Nothing when the text starts with no keyword. An empty text is not handled here (it names
// the first frame along the dimension of the setting).
std::optional<FrameRef> ParseFrameName(std::string_view inner);

}  // namespace texorel::places
