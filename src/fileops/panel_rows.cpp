/*
 * Reads and sets row marks while allowing for a mark vector shorter than the row list, and joins a
 * row to the panel's place to form its object path.
 */
#include "fileops/panel_rows.h"

namespace texorel::fileops {

bool IsMarked(const PanelRows& panel, std::size_t row) {
    return row < panel.rows.size() && row < panel.marked.size() && panel.marked[row];
}

void SetMarked(PanelRows& panel, std::size_t row, bool mark) {
    if (row >= panel.rows.size()) return;
    // Clearing a mark also fills the vector up to the row count, since the write below needs the
    // element to exist.
    if (panel.marked.size() < panel.rows.size()) panel.marked.resize(panel.rows.size(), false);
    panel.marked[row] = mark;
}

std::vector<std::size_t> MarkedRows(const PanelRows& panel) {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < panel.rows.size(); ++row)
        if (IsMarked(panel, row)) rows.push_back(row);
    return rows;
}

std::string RowPathOf(const PanelRows& panel, std::size_t row) {
    // at() throws std::out_of_range for a row past the end, so callers pass indexes they have
    // checked.
    return places::RowPath(panel.place, panel.rows.at(row));
}

bool IsDirectoryRow(const places::ListingRow& row) {
    return row.type == places::kDirectoryType;
}

}  // namespace texorel::fileops
