// Packing image files, frames and MMP images into an MMP file, and unpacking them to BMP (or
// PNG) files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mmp/image_buffer.h"
#include "translate/operation_host.h"

namespace texorel::fileops {
class AlphaMaskList;
}

namespace texorel::translate {

// How directory walks list files and how frames are named and decoded.
struct SourceOptions {
    bool showAllFiles = true;         // all files of walked directories, not only image files
    std::int32_t frameDimension = 0;  // 0 time, 1 resolution, 2 page
};

// The single-image paths the sources stand for, in order: MMP images ("FILE.mmp::name"), frames
// ("FILE.gif::Time0000000003.8bit") and plain image files. Sources that do not exist are dropped;
// a source with "::" is one image, whatever follows ("FILE.mmp::" is the image named ""); an MMP
// file gives its images, a file with frames along options.frameDimension its frames, a file with
// no image nothing; a directory is walked (every level below it) only when walkDirectories is
// set.
std::vector<std::string> ExpandSources(const std::vector<std::string>& sources,
                                       bool walkDirectories, const SourceOptions& options);

// Decodes one expanded source. With `masks`, the mask assigned to the source is decoded too and
// becomes its alpha channel (a mask that cannot be decoded is ignored). 0 success; 1 the image
// cannot be found or decoded; 2 the source file cannot be read; 3 no frame with that index.
int DecodeObject(std::string_view path, std::int32_t frame, std::unique_ptr<ImageBuffer>& out,
                 fileops::AlphaMaskList* masks, std::int32_t frameDimension);

// The files images are unpacked to.
enum class UnpackFormat {
    Bmp,  // NAME.bmp
    Png,  // NAME.png, the alpha channel of a 32-bit image kept in the picture
};

struct TranslateRequest {
    std::vector<std::string> sources;
    // A directory (the separator at the end may be missing) to unpack into, or an MMP file
    // followed by "::" to pack into.
    std::string target;
    bool extractAlpha = false;    // each image becomes a grey picture of its alpha channel
    std::int32_t targetBits = 8;  // packing: 8, 24 or 32
    bool walkDirectories = true;
    SourceOptions options;
    fileops::AlphaMaskList* masks = nullptr;  // nothing: no masks are applied
    UnpackFormat unpackFormat = UnpackFormat::Bmp;
    // Packing into a container that does not exist yet: it is made with the first image and
    // appears only then.
    bool createTarget = false;
};

struct TranslateResult {
    std::size_t total = 0;    // expanded sources
    std::size_t written = 0;  // images appended or BMP files written
    std::size_t renamed = 0;  // packed images whose name was made unique
    std::size_t ignored = 0;  // problems answered Ignore
    bool aborted = false;     // a problem answered Abort, or the target could not be read
    bool cancelled = false;   // the host asked to stop
    bool started = false;     // false when the target is no place to translate to
};

// True when the target is an MMP file ("...mmp::"), which packing means.
bool IsPackingTarget(std::string_view target);

// The run: expands the sources, then decodes, converts and writes one image after another, only
// one of them in memory at a time. A target with "::" that is no MMP file does nothing.
TranslateResult TranslateImages(const TranslateRequest& request, OperationHost& host);

}  // namespace texorel::translate
