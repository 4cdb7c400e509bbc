// What BMP and baseline JPEG headers tell without decoding anything. Plain C++.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// The first bytes of a file and its size: enough for the checks below, so that a decode opens
// the file once for all of them.
struct FileHead {
    std::array<std::uint8_t, 66> bytes{};
    std::size_t length = 0;  // how many of the bytes the file holds
    std::uint64_t fileSize = 0;
};
std::optional<FileHead> ReadFileHead(std::string_view path);

// False for a BMP file whose uncompressed pixel rows run past the end of the file (a decoder
// would hand back rows it never read); true for every other file.
bool BmpPixelsPresent(const FileHead& head);

// The red, green and blue masks of a 16-bit BMP file (5-5-5 unless the file gives its own);
// nothing for any other file.
std::optional<std::array<std::uint32_t, 3>> Bmp16ChannelMasks(const FileHead& head);

// Whether the file's header declares an alpha channel, for formats whose reader decodes onto an
// alpha canvas whatever the file holds (an extended WebP file); nothing for any other file.
std::optional<bool> DeclaredAlpha(const FileHead& head);

// The pixel-format codes that the files' own headers give for frames 0 .. frames - 1, where the
// decoded image hides them: every frame of a GIF file is 8-bit indexed, a palette PNG image and
// a palette or bilevel TIFF page have the indexed code of their bits per pixel. Nothing for a
// frame whose code the decoded image tells (and for every frame of other files).
std::vector<std::optional<std::uint32_t>> DeclaredPixelFormats(std::string_view path,
                                                               std::size_t frames);

}  // namespace texorel
