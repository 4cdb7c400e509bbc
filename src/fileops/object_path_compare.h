// Whether two object paths name the same object, as the alpha-mask list looks its entries up.
#pragma once

#include <string_view>

namespace texorel::fileops {

// The file part (the text before the first "::") is compared without regard to letter case, as
// file names are everywhere in the program: Cyrillic and other letters are folded as well as
// Latin ones (Unicode simple case folding). A byte that is not part of valid UTF-8 only matches
// the same byte, so two different undecodable names never meet. The inner part (an MMP image
// name or a frame name) is compared byte for byte, letter case included, as image names are:
// "wall" and "Wall" in one MMP file are two images. A path with "::" never matches one without.
bool SameObjectPath(std::string_view a, std::string_view b);

}  // namespace texorel::fileops
