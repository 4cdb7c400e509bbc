// The names translated images are given: the output name of a source, unique names inside the
// target MMP file, and safe file names for unpacked images.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace texorel::translate {

// The name an expanded source gets (UTF-8), with `suffix` ("(mask)" or "") after each part:
// - an MMP image ("C:\t\pack.mmp::wall"): its image name;
// - a frame ("C:\p\anim.gif::Time0000000003.8bit"): the file name without extension, "_" and the
//   frame name;
// - a plain image file: the file name without extension.
std::string OutputName(std::string_view source, std::string_view suffix);

// The file name (without directory) an unpacked image is written under: the name with every
// character that would separate or end a path ("/", "\", NUL) or the inner part of an object
// path (":") replaced by "_", a "_" after a name of "." or "..", then ".bmp". Nothing when the
// result is longer than a file name may be (kMaxFileNameBytes).
std::optional<std::string> BmpFileName(std::string_view name);
// The same file name whatever its length.
std::string SafeBmpFileName(std::string_view name);
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Image names of the target MMP file, compared without regard to letter case. Names are the
// stored Windows-1251 bytes; Cyrillic letters are folded as well as Latin ones.
class TakenNames {
  public:
    void Add(std::string_view stored);
    bool Contains(std::string_view stored) const;
    // `given` when it is not taken, otherwise the first of given "(1)", given "(2)" ... that is
    // not. The name is not added.
    std::string Unique(std::string_view given) const;

  private:
    std::unordered_set<std::string> folded_;
};

// The case-folded form under which TakenNames compares a stored name.
std::string FoldedImageName(std::string_view stored);

}  // namespace texorel::translate
