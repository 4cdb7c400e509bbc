/*
 * Tests a panel's rows one at a time and gathers the indices of those that can be viewed, in
 * ascending order, so that a caller can step through them by position.
 */
#include "panels/viewable_rows.h"

#include "panels/files_panel.h"
#include "places/mask_list.h"
#include "places/object_path.h"

namespace texorel::panels {

bool IsViewableRow(const FilesPanel& panel, std::int32_t row) {
    if (row < 0 || row >= panel.rowCount()) return false;
    const PanelRow& item = panel.rows()[static_cast<std::size_t>(row)];
    // Tested before the container check, so these rows are left out inside containers too.
    if (item.name == ".." || (!item.type.empty() && item.type[0] == '<')) return false;
    if (panel.inContainer()) return true;
    return places::MatchesMaskList(places::FileNamePart(panel.RowPath(row)),
                                   panel.context().imageMasks);
}

std::vector<std::int32_t> ViewableRows(const FilesPanel& panel) {
    std::vector<std::int32_t> rows;
    for (std::int32_t row = 0; row < panel.rowCount(); ++row)
        if (IsViewableRow(panel, row)) rows.push_back(row);
    return rows;
}

}  // namespace texorel::panels
