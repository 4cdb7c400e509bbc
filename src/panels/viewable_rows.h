// Which rows of a panel the viewers show: image files, MMP images and frames, in the panel's
// order; not folders, "..", or files that are no images.
#pragma once

#include <cstdint>
#include <vector>

namespace texorel::panels {

class FilesPanel;

bool IsViewableRow(const FilesPanel& panel, std::int32_t row);
std::vector<std::int32_t> ViewableRows(const FilesPanel& panel);

}  // namespace texorel::panels
