// The list of alpha masks given to images: each entry pairs the object path of an image with the
// object path of the image whose red channel becomes its alpha channel when it is translated.
// One list lives for the whole run, shared by both panels, and is never saved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace texorel::fileops {

struct AlphaMaskEntry {
    std::string image;
    std::string mask;
    bool operator==(const AlphaMaskEntry&) const = default;
};

// Entries are kept as pairs, not as "IMAGE=MASK" texts, so that a path holding "=" cannot be
// split in the wrong place. Entries are looked up by SameObjectPath; the list never holds two
// entries for one image.
class AlphaMaskList {
  public:
    // The mask of the image becomes `mask`: the entry for the image keeps its place and takes the
    // new mask, or a new entry is added at the end.
    void Assign(std::string_view image, std::string_view mask);

    // Removes the entry for the image; true when there was one.
    bool Remove(std::string_view image);

    void Clear() { entries_.clear(); }

    // The entry for the image, whether its mask exists or not; nullptr when there is none.
    const AlphaMaskEntry* Lookup(std::string_view image) const;

    // The mask path of the image, or "" when none is assigned. An entry whose mask no longer
    // exists (ObjectExists) is removed, and the result is "".
    std::string Find(std::string_view image);

    const std::vector<AlphaMaskEntry>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

  private:
    std::vector<AlphaMaskEntry>::iterator Position(std::string_view image);
    std::vector<AlphaMaskEntry> entries_;
};

// The entry in its text form, image path, "=", mask path (for showing the list).
std::string EntryText(const AlphaMaskEntry& entry);

}  // namespace texorel::fileops
