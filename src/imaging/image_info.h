// Width, height, pixel format and image count of image files, of frames of multi-frame files and
// of images inside MMP files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace texorel {

struct ImageInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pixelFormat = 0;
    std::int64_t count = 0;  // images of the file (frames along the dimension asked for)
};

// The number of images: of an MMP file, or frames of another image file along the dimension.
// -1 failure; -2 the file cannot be opened.
std::int64_t GetImageCount(std::string_view path, std::int32_t dimension);

// 0 success, 1 failure (also for an index beyond the last image).
int GetImageInfo(std::string_view path, std::int32_t index, std::int32_t dimension,
                 ImageInfo& info);

// The information of every frame of a file along the dimension, in one pass over its frames
// (of an MMP file: every image). The frames are those GetImageInfo describes: in order, up to
// the first that cannot be read. Empty when the file cannot be read.
std::vector<ImageInfo> GetFramesInfo(std::string_view path, std::int32_t dimension);

// Object paths: a file; FILE.mmp::name (UTF-8 name; empty for the first image); or a frame,
// FILE::Time0000000003, FILE::Resolution0000000001, FILE::Page0000000002. 0 success, 1 failure.
int GetObjectInfo(std::string_view objectPath, ImageInfo& info);

}  // namespace texorel
