// The names translated images are given: the output name of a source, unique names inside the
// target MMP file, and safe file names for unpacked images.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace texorel::translate {

// The name an expanded source gets (UTF-8), with `suffix` ("(mask)" or "") after each part:
// - an MMP image ("C:\t\pack.mmp::wall"): its image name;
// - a frame ("C:\p\anim.gif::Time0000000003.8bit"): the file name without extension, "_" and the
//   frame name;
// - a plain image file: the file name without extension.
std::string OutputName(std::string_view source, std::string_view suffix);

// `given` when `taken` says no to it, otherwise the first of given "(1)", given "(2)" ... that
// it says no to: how a name that is already in use is told apart.
std::string NumberedName(std::string_view given,
                         const std::function<bool(std::string_view)>& taken);

// The part of a file name an image name gives: the name with every character that would
// separate or end a path ("/", "\", NUL) or the inner part of an object path (":") replaced by
// "_", a "_" after a name of "." or "..", and "_" for an empty name.
std::string SafeFileStem(std::string_view name);

// The file name (without directory) an unpacked image is written under: SafeFileStem, then
// `extension` (".bmp", or ".png" when unpacking to PNG). Nothing when the result is longer than
// a file name may be (kMaxFileNameBytes).
std::optional<std::string> BmpFileName(std::string_view name, std::string_view extension = ".bmp");
// The same file name whatever its length.
std::string SafeBmpFileName(std::string_view name, std::string_view extension = ".bmp");
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The file stems of one unpacking run. Two images of the same name are one file (the later
// replaces the earlier), but names that only SafeFileStem makes equal ("a/b", "a\b", "a_b")
// must not overwrite each other: the later ones get "(1)", "(2)" ... after their stem.
class UnpackedNames {
  public:
    // The stem the image name is written under; the same stem for the same name every time.
    std::string Stem(std::string_view name) const;
    // Records that `name` was written under `stem`.
    void Claim(const std::string& stem, std::string_view name);

  private:
    std::unordered_map<std::string, std::string> owners_;  // stem -> image name written there
};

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
