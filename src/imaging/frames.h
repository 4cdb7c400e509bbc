// Frames of image files on Qt's readers. Animated files (GIF, WebP) have their frames along the
// Time dimension, multi-page TIFF files along Page, icon files with several sizes (ICO, ICNS)
// along Resolution; in any other dimension a file is one image. The readers differ: the GIF
// reader counts frames but cannot jump (frames are read in order), the TIFF and ICO readers jump
// but do not advance when read in order, and the TIFF reader must be asked for its count before
// anything else.
#pragma once

#include <QImageReader>
#include <cstdint>
#include <memory>
#include <string_view>

#include "imaging/keep_frame_readers.h"

namespace texorel {

// A reader on a program path (or a native one); nothing when the path has no native form or
// the file cannot be opened for reading.
std::unique_ptr<QImageReader> OpenImageReader(std::string_view path);

// The dimension a reader's format has its frames along; -1 for single-image formats.
int FrameDimensionOfFormat(const QImageReader& reader);

// The number of frames along the dimension (0 Time, 1 Resolution, 2 or more Page), for a reader
// that has not been used yet; -1 when the file is no image the readers know.
int FramesAlong(QImageReader& reader, std::int32_t dimension);

// Moves a fresh reader to frame `index` (0-based) of `frames`. False when there is no such frame.
bool SelectFrame(QImageReader& reader, int index, int frames);

// A reader standing at one frame of a file.
struct FrameReader {
    std::unique_ptr<QImageReader> reader;
    int frames = 0;  // along the dimension asked for
    // 0 the reader stands at the frame; 1 the file is no image the readers know; 2 it cannot be
    // opened; 3 there is no such frame.
    int status = 1;
};

// A reader at frame `index` along `dimension`: the reader that ReaderReadFrame left after the
// frame before (or an earlier one) of the same, unchanged file, or a new one.
FrameReader ReaderAtFrame(std::string_view path, std::int32_t dimension, int index);

// Takes back a reader that has just read frame `index`. While a KeepFrameReaders lives on this
// thread, a reader of a format that reads its frames in order is kept for the next frame, so
// that decoding the frames of a file one after the other reads each of them once; otherwise it
// is closed.
void ReaderReadFrame(std::string_view path, std::int32_t dimension, int index, FrameReader at);

}  // namespace texorel
