// What a panel hands to the file operations: its place, its rows in row order and their marks.
// The operations read the rows and, where they unmark rows, change the marks in place; the panel
// copies them back and redraws.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "places/listing_rows.h"

namespace texorel::fileops {

struct PanelRows {
    // A directory path ending in "\" or a container path ending in "::".
    std::string place;
    std::vector<places::ListingRow> rows;
    // The mark of each row; a row without an entry is unmarked.
    std::vector<bool> marked;
    std::size_t cursorRow = 0;
    // The panel shows its cursor frame (it is the current panel).
    bool cursorShown = true;
};

bool IsMarked(const PanelRows& panel, std::size_t row);

// Sets or clears the mark of a row; a row beyond the last one is left alone.
void SetMarked(PanelRows& panel, std::size_t row, bool mark);

// The indexes of the marked rows, in row order.
std::vector<std::size_t> MarkedRows(const PanelRows& panel);

// The object path of a row (places::RowPath of the panel's place).
std::string RowPathOf(const PanelRows& panel, std::size_t row);

// True for the ".." row and for directories.
bool IsDirectoryRow(const places::ListingRow& row);

}  // namespace texorel::fileops
