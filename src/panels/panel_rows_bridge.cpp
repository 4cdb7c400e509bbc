// The panel's rows handed to the file operations, and the marks they leave taken back.
#include <algorithm>

#include "fileops/panel_rows.h"
#include "panels/files_panel.h"

namespace texorel::panels {

fileops::PanelRows FilesPanel::ToPanelRows() const {
    fileops::PanelRows out;
    out.place = listedPlace_;
    out.rows.reserve(rows_.size());
    out.marked.reserve(rows_.size());
    for (const PanelRow& row : rows_) {
        out.rows.push_back(places::ListingRow{row.name, row.type});
        // Both lists grow in the same pass, so index i means the same row in rows and in marked.
        out.marked.push_back(row.flags[0] == 'Y');
    }
    // A negative cursor row becomes 0, because -1 cast to size_t would be a huge index.
    out.cursorRow = static_cast<std::size_t>(std::max(cursorRow_, 0));
    out.cursorShown = cursorShown_;
    return out;
}

void FilesPanel::TakeMarks(const fileops::PanelRows& rows) {
    // Rows are paired by position alone, and the shorter list sets the limit: with 5 rows here and
    // 3 handed back, rows 3 and 4 keep their flags.
    const std::size_t count = std::min(rows_.size(), rows.rows.size());
    for (std::size_t i = 0; i < count; ++i)
        rows_[i].flags[0] = fileops::IsMarked(rows, i) ? 'Y' : 'N';
    RedrawRows();
}

}  // namespace texorel::panels
