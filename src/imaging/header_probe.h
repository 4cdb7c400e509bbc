// What BMP and baseline JPEG headers tell without decoding anything. Plain C++.
#pragma once

#include <cstdint>
#include <string_view>

namespace texorel {

// 1 for a BMP or JPEG file (one image, no decoder needed); -10 for any other file; -1 when the
// file cannot be opened or is shorter than 4 bytes.
int SniffImageKind(std::string_view path);

struct HeaderFacts {
    std::int32_t width = 0;  // as stored (a top-down BMP stores a negative height)
    std::int32_t height = 0;
    std::uint32_t pixelFormat = 0;
    std::int32_t count = 0;
};

// 0 answered from the header; -10 not answerable without a decoder; -1 the file cannot be opened
// or a BMP header is unreadable or has an unknown depth.
int ProbeImageHeader(std::string_view path, HeaderFacts& facts);

}  // namespace texorel
