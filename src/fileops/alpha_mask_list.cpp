/*
 * Keeps the pairs of image and mask in a vector and finds them by a linear search with
 * SameObjectPath, so paths that differ only in the letter case of the file part reach the same
 * entry. Assign looks for an entry before it adds one, which is what keeps the list at one entry
 * per image.
 */
#include "fileops/alpha_mask_list.h"

#include <algorithm>

#include "fileops/object_path_compare.h"
#include "places/object_exists.h"

namespace texorel::fileops {

std::vector<AlphaMaskEntry>::iterator AlphaMaskList::Position(std::string_view image) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const AlphaMaskEntry& entry) {
        return SameObjectPath(entry.image, image);
    });
}

void AlphaMaskList::Assign(std::string_view image, std::string_view mask) {
    const auto found = Position(image);
    if (found != entries_.end()) {
        // The entry takes the path as it was given now, as the name-value pair it replaces did.
        found->image = std::string(image);
        found->mask = std::string(mask);
        return;
    }
    entries_.push_back({std::string(image), std::string(mask)});
}

bool AlphaMaskList::Remove(std::string_view image) {
    const auto found = Position(image);
    if (found == entries_.end()) return false;
    entries_.erase(found);
    return true;
}

// The pointer leads into the vector, so a later Assign, Remove, Find or Clear can leave it
// dangling.
const AlphaMaskEntry* AlphaMaskList::Lookup(std::string_view image) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const AlphaMaskEntry& e) {
        return SameObjectPath(e.image, image);
    });
    return found == entries_.end() ? nullptr : &*found;
}

std::string AlphaMaskList::Find(std::string_view image) {
    const auto found = Position(image);
    if (found == entries_.end()) return {};
    // Existence is tested at each look-up, not in Assign. Once the entry is dropped, a mask that
    // comes back has to be assigned again.
    if (places::ObjectExists(found->mask)) return found->mask;
    entries_.erase(found);
    return {};
}

std::string EntryText(const AlphaMaskEntry& entry) {
    return entry.image + "=" + entry.mask;
}

}  // namespace texorel::fileops
