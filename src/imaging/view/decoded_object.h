// One object decoded for viewing: its pixels, what the information calls report of it and, for
// an 8-bit MMP image, the palette indices it stores; or why it could not be decoded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image_info.h"
#include "mmp/image_buffer.h"
#include "platform/failure_reason.h"

namespace texorel::view {

struct StoredPalette {
    std::vector<std::uint8_t> indices;         // width x height, rows top-down
    std::array<std::uint32_t, 256> colours{};  // 0xAARRGGBB
};

struct DecodedObject {
    std::shared_ptr<const ImageBuffer> image;  // nothing when the object could not be decoded
    ImageInfo info;
    bool hasInfo = false;
    int code = 0;  // the decoder's code: 0 success
    platform::FailureReason reason;
    std::optional<StoredPalette> palette;

    bool ok() const { return image != nullptr; }
    // The memory the object holds, which the cache of decoded objects counts.
    std::uint64_t Bytes() const;
};

// Decodes one object path; `cancelled` tells between its steps whether the result is still
// wanted (a decoder may then stop early with code -1).
using ObjectDecoder = std::function<DecodedObject(std::string_view objectPath,
                                                  const std::function<bool()>& cancelled)>;

}  // namespace texorel::view
