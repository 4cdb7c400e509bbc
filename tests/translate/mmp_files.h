// Containers for the tests of the editing cores: made from image names, and read back as
// "name:width" lines, names in UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace texorel::test {

// Images named as given (UTF-8), the i-th `widthOf(i)` pixels wide, so that images can be told
// apart.
void MakeMmp(const std::string& nativePath, const std::vector<std::string>& names,
             const std::function<std::uint32_t(std::size_t)>& widthOf);

// "name:width" of every image of the container.
std::vector<std::string> Images(const std::string& path);

}  // namespace texorel::test
