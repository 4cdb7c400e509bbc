// Marking rows by typed masks, unmarking by them, and inverting the marks of a panel.
#include <string>

#include "panels/files_panel.h"
#include "places/listing_rows.h"
#include "places/name_mask.h"

namespace texorel::panels {
namespace {

bool IsParentRow(const PanelRow& row) {
    return row.name == ".." && row.type == places::kDirectoryType;
}

}  // namespace

int FilesPanel::MarkByMask(const std::string& masks, bool mark) {
    const std::vector<places::NameMask> parsed = places::ParseNameMasks(masks);
    int matched = 0;
    for (std::int32_t i = 0; i < rowCount(); ++i) {
        PanelRow& row = rows_[static_cast<std::size_t>(i)];
        if (IsParentRow(row)) continue;
        // A file is matched with its extension, as its name stands on disk; a directory, an
        // image or a frame by its name alone.
        const bool directory = row.type == places::kDirectoryType;
        const std::string name = row.name + RowSuffix(i);
        if (!places::MatchesNameMasks(name, directory, parsed)) continue;
        row.flags[0] = mark ? 'Y' : 'N';
        ++matched;
    }
    RedrawRows();
    return matched;
}

void FilesPanel::AskMarkByMask(bool mark) {
    if (rows_.empty() || !context_.askMarkMask) return;
    // The frame goes while the question is up, so that the panels leave its keys alone.
    Unfocus();
    const std::optional<std::string> masks = context_.askMarkMask(mark);
    Focus();
    if (masks) MarkByMask(*masks, mark);
}

void FilesPanel::InvertMarks() {
    for (PanelRow& row : rows_)
        row.flags[0] = row.flags[0] == 'Y' || IsParentRow(row) ? 'N' : 'Y';
    RedrawRows();
}

bool FilesPanel::KeypadMarkKey(int key) {
    switch (key) {
        case Qt::Key_Plus:
            AskMarkByMask(true);
            return true;
        case Qt::Key_Minus:
            AskMarkByMask(false);
            return true;
        case Qt::Key_Asterisk:
            InvertMarks();
            return true;
        default:
            return false;
    }
}

}  // namespace texorel::panels
