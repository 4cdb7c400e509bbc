// Decoding one frame of an ordinary image file into an ImageBuffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "mmp/image_buffer.h"
#include "platform/failure_reason.h"

namespace texorel {

// The codes of DecodeImage: 0 success; 1 failure (also an image beyond MaxDecodedPixels);
// 2 the file cannot be opened or read; 3 no frame with that index. An image with an alpha
// channel gives a 32-bit buffer, every other a 24-bit one.
int DecodeImageFile(std::string_view path, std::int32_t index, std::int32_t dimension,
                    std::unique_ptr<ImageBuffer>& out);

// The most pixels (width x height) an image may have to be decoded: 4 bytes each in memory, so
// that the default keeps the decoded pixels of one image within 1 GiB. A larger image is refused
// from its header, before its pixels are decoded. The settings and the command line change it.
constexpr std::uint64_t kDefaultMaxDecodedPixels = (std::uint64_t{1} << 30) / 4;
void SetMaxDecodedPixels(std::uint64_t pixels);
std::uint64_t MaxDecodedPixels();

// Why the last DecodeImageFile of this thread failed, where it can tell: TooLarge with the
// image's size and the bound when it refused an image beyond it; Unknown otherwise.
platform::FailureReason LastDecodeFailure();

// Makes DecodeImage of the engine reach DecodeImageFile for every file that is not an MMP file.
void InstallImageFileDecoder();

}  // namespace texorel
