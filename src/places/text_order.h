// The order the panels sort names in: without regard to letter case, after the collation of the
// current locale (QLocale()).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace texorel::places {

// The positions of the texts in sorted order. Each position is ordered by its primary text,
// then, when `secondary` is not empty (it then has one text per position), by its secondary
// text. Texts the collation holds equal ("Photo" and "photo") are ordered by their bytes, so the
// order never depends on the order of the input.
std::vector<std::size_t> CollatedOrder(const std::vector<std::string>& primary,
                                       const std::vector<std::string>& secondary = {});

}  // namespace texorel::places
