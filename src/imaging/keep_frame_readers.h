// Decoding the frames of one file one after the other with one reader.
#pragma once

namespace texorel {

// While one lives on a thread, the decoder keeps the reader of a file whose frames are read in
// order (GIF, WebP) after decoding a frame, and continues it when the next frame of the same,
// unchanged file is asked for: decoding every frame reads each of them once, not all the frames
// before each. The last one to go closes the reader kept, so that no file stays open after the
// work.
class KeepFrameReaders {
  public:
    KeepFrameReaders();
    ~KeepFrameReaders();
    KeepFrameReaders(const KeepFrameReaders&) = delete;
    KeepFrameReaders& operator=(const KeepFrameReaders&) = delete;
};

}  // namespace texorel
