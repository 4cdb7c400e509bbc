// The value the image-information cache keeps per object path: seven decimal numbers separated
// by single spaces, and the rule by which the cache file is taken at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/string_node.h"

namespace texorel {

struct ImageInfoRecord {
    std::int64_t size = 0;   // bytes of the object; -1 when it has no size of its own
    std::int32_t width = 0;  // as the information call reports it (a top-down BMP: < 0)
    std::int32_t height = 0;
    std::int32_t count = 0;  // images (frames) of the object
    std::uint32_t pixelFormat = 0;
    std::uint32_t timeHigh = 0;  // the last-write time of the file (of the containing file for
    std::uint32_t timeLow = 0;   // an object inside one), as its two 32-bit halves

    bool operator==(const ImageInfoRecord&) const = default;
};

// "size width height count format high low": the first five signed, the last two unsigned.
std::string FormatImageInfoRecord(const ImageInfoRecord& record);

// Field by field, each starting after the next space. A field that is missing or does not start
// with a digit (after a minus sign for the signed ones) is 0, so text that is not a record gives
// zeros. Each field keeps the low bits of its value, as many as it holds.
ImageInfoRecord ParseImageInfoRecord(std::string_view text);

// The cache file's name; at start-up it is looked up in the current folder.
inline constexpr std::string_view kImageInfoCacheFileName = "kvo_db_string@string_node.ndb";
// A cache file larger than this is deleted at start-up, and the cache is built again.
inline constexpr std::uint64_t kImageInfoCacheMaxBytes = 10'000'000;

enum class ImageInfoCacheLoad {
    Missing,    // no such file: the map is empty
    Discarded,  // larger than kImageInfoCacheMaxBytes: deleted, the map is empty
    Malformed,  // could not be read or parsed: the map is empty, the file left as it is
    Loaded,
};

// Fills the map from the cache file at the path by the start-up rule; every outcome but Loaded
// leaves the map empty.
ImageInfoCacheLoad LoadImageInfoCache(StringNodeDb& db, std::string_view path);

}  // namespace texorel
