// Decoding one frame of an ordinary image file into an ImageBuffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "mmp/image_buffer.h"
#include "platform/failure_reason.h"

namespace texorel {

// The codes of DecodeImage: 0 success; 1 failure (also an image larger than the decode limit);
// 2 the file cannot be opened or read; 3 no frame with that index. An image with an alpha
// channel gives a 32-bit buffer, every other a 24-bit one.
int DecodeImageFile(std::string_view path, std::int32_t index, std::int32_t dimension,
                    std::unique_ptr<ImageBuffer>& out);

// Images wider or taller than this are refused before their pixels are decoded, whatever their
// header claims. 16384 x 16384 unless raised.
struct DecodeLimit {
    std::uint32_t width = 16384;
    std::uint32_t height = 16384;
};
void SetDecodeLimit(DecodeLimit limit);
DecodeLimit GetDecodeLimit();

// Why the last DecodeImageFile of this thread failed, where it can tell: TooLarge with the
// image's size and the limit when it refused an image beyond the limit; Unknown otherwise.
platform::FailureReason LastDecodeFailure();

// Makes DecodeImage of the engine reach DecodeImageFile for every file that is not an MMP file.
void InstallImageFileDecoder();

}  // namespace texorel
