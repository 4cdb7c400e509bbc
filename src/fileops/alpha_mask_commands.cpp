/*
 * Pairs images and masks taken from the marked rows of two panels into an AlphaMaskList, and
 * removes or looks up such pairs. The panel form of AssignAlphaMasks first filters the marks of
 * both panels through KeepImageMarks, then turns the rows still marked into object paths and hands
 * them to the list form. The filtering edits the panels' own marks, so it has to come before the
 * rows are read.
 */
#include "fileops/alpha_mask_commands.h"

#include <algorithm>

#include "imaging/image_info.h"
#include "places/frame_names.h"
#include "places/object_path.h"

namespace texorel::fileops {

std::size_t AssignAlphaMasks(AlphaMaskList& list, const std::vector<std::string>& images,
                             const std::vector<std::string>& masks) {
    // With 3 images and 2 masks, two pairs are made and images[2] is not assigned.
    const std::size_t pairs = std::min(images.size(), masks.size());
    for (std::size_t k = 0; k < pairs; ++k)
        list.Assign(images[k], masks[k]);
    return pairs;
}

bool KeepImageMarks(PanelRows& panel, std::int32_t frameDimension) {
    const std::int32_t dimension = places::FrameDimensionOf(frameDimension);
    const bool inContainer = places::HasInnerPart(panel.place);
    // A container is asked for its image count once, as a whole; its rows get no count of their
    // own below.
    if (inContainer && GetImageCount(places::ContainerPart(panel.place), dimension) < 1) {
        for (std::size_t row = 0; row < panel.rows.size(); ++row)
            SetMarked(panel, row, false);
        return false;
    }
    // MarkedRows returns its own vector of indexes, so clearing marks inside the loop does not
    // disturb the iteration.
    for (const std::size_t row : MarkedRows(panel)) {
        // The ".." row of a container is no image either: paired, it would give an image a
        // mask that names nothing and take the place of a real one.
        if (IsDirectoryRow(panel.rows[row]) ||
            (!inContainer && GetImageCount(RowPathOf(panel, row), dimension) < 1)) {
            SetMarked(panel, row, false);
        }
    }
    return true;
}

std::size_t AssignAlphaMasks(AlphaMaskList& list, PanelRows& active, PanelRows& other,
                             std::int32_t frameDimension) {
    // The test for an empty panel comes first because size() - 1 would wrap around there; std::min
    // pulls a cursor row past the end back to the last row.
    if (!active.rows.empty() && active.cursorShown && MarkedRows(active).empty())
        SetMarked(active, std::min(active.cursorRow, active.rows.size() - 1), true);
    if (!KeepImageMarks(active, frameDimension)) return 0;
    if (!KeepImageMarks(other, frameDimension)) return 0;
    std::vector<std::string> masks;
    for (const std::size_t row : MarkedRows(active))
        masks.push_back(RowPathOf(active, row));
    std::vector<std::string> images;
    for (const std::size_t row : MarkedRows(other))
        images.push_back(RowPathOf(other, row));
    return AssignAlphaMasks(list, images, masks);
}

std::size_t ClearAlphaMasks(AlphaMaskList& list, const std::vector<std::string>& images) {
    std::size_t removed = 0;
    for (const std::string& image : images)
        if (list.Remove(image)) ++removed;
    return removed;
}

std::size_t ClearSelectedAlphaMasks(AlphaMaskList& list, const PanelRows& panel) {
    std::vector<std::string> images;
    for (const std::size_t row : MarkedRows(panel))
        images.push_back(RowPathOf(panel, row));
    // A cursor row past the end adds nothing, so an empty panel removes no entry.
    if (images.empty() && panel.cursorRow < panel.rows.size())
        images.push_back(RowPathOf(panel, panel.cursorRow));
    return ClearAlphaMasks(list, images);
}

void ClearAllAlphaMasks(AlphaMaskList& list) {
    list.Clear();
}

std::string FindAlphaMask(AlphaMaskList& list, std::string_view objectPath) {
    return list.Find(objectPath);
}

}  // namespace texorel::fileops
