/*
 * Builds and parses frame names around one keyword table, whose index is the dimension number.
 * Writing and reading share the table and the digit count, so a name made by FrameName parses back
 * to its dimension and frame as long as the number fits in ten digits.
 */
#include "places/frame_names.h"

#include <array>

namespace texorel::places {
namespace {

constexpr std::array<std::string_view, 3> kKeywords = {"Time", "Resolution", "Page"};
constexpr std::size_t kDigits = 10;

}  // namespace

std::string FrameNumberText(std::uint64_t n) {
    std::string digits = std::to_string(n);
    if (digits.size() < kDigits) digits.insert(0, kDigits - digits.size(), '0');
    return digits;
}

std::int32_t FrameDimensionOf(std::int32_t setting) {
    return setting >= 0 && setting <= 2 ? setting : 0;
}

std::string_view FrameKeyword(std::int32_t dimension) {
    return kKeywords[static_cast<std::size_t>(FrameDimensionOf(dimension))];
}

std::string FrameName(std::int32_t dimension, std::uint64_t frame) {
    return std::string(FrameKeyword(dimension)) + FrameNumberText(frame);
}

// No keyword is the start of another, so the first match decides. "Time12" gives frame 12, while
// "Time3.8bit" gives frame 0, because the unpadded number lets the suffix into the ten characters
// read.
std::optional<FrameRef> ParseFrameName(std::string_view inner) {
    for (std::size_t d = 0; d < kKeywords.size(); ++d) {
        if (!inner.starts_with(kKeywords[d])) continue;
        FrameRef ref;
        ref.dimension = static_cast<std::int32_t>(d);
        const std::string_view digits = inner.substr(kKeywords[d].size()).substr(0, kDigits);
        std::int64_t value = 0;
        bool number = !digits.empty();
        for (char c : digits) {
            if (c < '0' || c > '9') {
                number = false;
                break;
            }
            // Ten digits reach at most 9999999999, which fits 64 bits but not 32, so callers must
            // check before narrowing.
            value = value * 10 + (c - '0');
        }
        ref.frame = number ? value : 0;
        return ref;
    }
    return std::nullopt;
}

}  // namespace texorel::places
