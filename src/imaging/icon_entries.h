// The sizes of an icon file (ICO, CUR) that hold colour and alpha of their own: a 32-bit
// bitmap or an embedded PNG. Qt's icon reader hands them back premultiplied, which alters every
// colour under partial alpha and loses the colour under alpha 0; here they keep the values the
// file stores. Sizes of fewer bits take their transparency from the icon's mask alone and are
// left to Qt's reader.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>

class QIODevice;

namespace texorel {

// True for the first bytes of an icon or cursor file.
bool IsIconSignature(std::span<const std::uint8_t> head);

// Entry `index` (in directory order) as Format_ARGB32 when it is a 32-bit bitmap with alpha or
// a PNG image, of at most `maxPixels` pixels and complete in the file; nothing otherwise. The
// device's position is left as it was.
std::optional<QImage> ReadIconEntry(QIODevice& device, int index, std::uint64_t maxPixels);

}  // namespace texorel
