// The alpha-mask commands on the rows and marks of the two panels: pairing marked images with
// marked masks, clearing assignments, and the look-up the Mask column and the translation use.
// The commands change marks in place; the panel copies them back and redraws both panels after
// AssignAlphaMasks and ClearAllAlphaMasks, the current panel after ClearSelectedAlphaMasks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/alpha_mask_list.h"
#include "fileops/panel_rows.h"

namespace texorel::fileops {

// Pairs images[k] with masks[k] in order, until either list ends; each pair replaces the image's
// entry or adds one. The number of pairs made.
std::size_t AssignAlphaMasks(AlphaMaskList& list, const std::vector<std::string>& images,
                             const std::vector<std::string>& masks);

// Unmarks the rows that cannot serve as an image or a mask: the ".." row and directories; in a
// directory, every marked object whose image count (GetImageCount along the frame dimension of
// the setting) is below 1. When the panel shows a container (an MMP file or the frames of an
// image file) whose image count is below 1, every row is unmarked and the result is false: the
// command ends there.
bool KeepImageMarks(PanelRows& panel, std::int32_t frameDimension);

// The whole command: `active` (the current panel) holds the masks, `other` the images. When
// nothing is marked in the current panel and it shows its cursor, its cursor row is marked. The
// marks of both panels are checked by KeepImageMarks (the current panel first; a container
// without images ends the command), then the marked rows are paired in row order. Marks that
// pass the checks stay. The number of pairs made.
std::size_t AssignAlphaMasks(AlphaMaskList& list, PanelRows& active, PanelRows& other,
                             std::int32_t frameDimension);

// Removes the entries of the images; the number removed.
std::size_t ClearAlphaMasks(AlphaMaskList& list, const std::vector<std::string>& images);

// Removes the entries of the marked rows of the panel, or of its cursor row when no row is
// marked. The number removed; the marks stay.
std::size_t ClearSelectedAlphaMasks(AlphaMaskList& list, const PanelRows& panel);

void ClearAllAlphaMasks(AlphaMaskList& list);

// The mask path assigned to the object path, or "" (AlphaMaskList::Find: an entry whose mask is
// gone is removed).
std::string FindAlphaMask(AlphaMaskList& list, std::string_view objectPath);

}  // namespace texorel::fileops
