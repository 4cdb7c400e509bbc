// File masks of the form "*.EXT" and how names and object paths are matched against them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace texorel::places {

// True when the extension of the name equals, without regard to letter case, the text of one of
// the masks after its "*.". An empty list matches nothing; a list whose first mask is exactly
// "*" matches everything. The extension is the text after the last "."; a name without one, or
// ending in ".", matches nothing. For an object path inside a container the extension is the
// container's ("C:\T\Maps.MMP::wall.b" has MMP, "C:\T\anim.gif::Time0000000001" gif), so that an
// image whose name holds a dot still counts as what its container is.
bool MatchesMaskList(std::string_view name, const std::vector<std::string>& masks);

}  // namespace texorel::places
