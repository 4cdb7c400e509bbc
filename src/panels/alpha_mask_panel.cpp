// The alpha-mask commands of a panel: the marked rows of this panel become the masks of the
// marked rows of the other panel, and assignments are cleared for marked rows or all at once.
// The Mask column shows the result when the rows are drawn again.
#include "fileops/alpha_mask_commands.h"
#include "panels/files_panel.h"

namespace texorel::panels {

void FilesPanel::AssignAlphaMasks() {
    if (!other_) return;
    fileops::PanelRows masks = ToPanelRows();
    fileops::PanelRows images = other_->ToPanelRows();
    fileops::AssignAlphaMasks(context_.alphaMasks, masks, images, context_.settings.typeN_);
    // Rows that cannot serve as an image or a mask were unmarked; the marks that passed stay.
    TakeMarks(masks);
    other_->TakeMarks(images);
}

void FilesPanel::ClearSelectedAlphaMasks() {
    fileops::ClearSelectedAlphaMasks(context_.alphaMasks, ToPanelRows());
    RedrawRows();
}

void FilesPanel::ClearAllAlphaMasks() {
    fileops::ClearAllAlphaMasks(context_.alphaMasks);
    RedrawRows();
    if (other_) other_->RedrawRows();
}

}  // namespace texorel::panels
