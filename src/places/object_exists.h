// Whether an object path names something that exists.
#pragma once

#include <string_view>

namespace texorel::places {

// True when the text names an existing file or directory (a symbolic link that points nowhere
// included); an MMP file as a container ("C:\Tex\Maps.MMP::", readable as an MMP file); an image
// in it whose stored name equals the inner part exactly, letter case included; a multi-frame
// file as a container, or a frame of it ("C:\Pics\anim.gif::Page0000000002", along the
// keyword's dimension). An empty inner part stands for the first frame, which every readable
// image has along every dimension. An empty text exists nowhere.
bool ObjectExists(std::string_view text);

}  // namespace texorel::places
