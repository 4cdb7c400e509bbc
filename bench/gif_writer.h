// Animated GIF files of any number of frames, written directly and in moments, also with tens
// of thousands of frames.
#pragma once

#include <string>

namespace texorel::bench {

// Writes a looping GIF of `frames` full-canvas frames of width x height with a 256-colour
// palette; pixel (x, y) of frame i is palette index (x + 3 y + i) % 256. False when the file
// cannot be written.
bool WriteAnimatedGif(const std::string& path, int width, int height, int frames);

}  // namespace texorel::bench
