/*
 * Keeps decoded objects in a list ordered by last use, with a running byte total that changes
 * together with the list under one mutex. Finding an entry moves it to the front, and storing one
 * evicts from the back.
 */
#include "imaging/view/decoded_cache.h"

#include <algorithm>

namespace texorel::view {

std::shared_ptr<const DecodedObject> DecodedCache::Find(const ObjectKey& key) {
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.first == key; });
    if (found == entries_.end()) return nullptr;
    // Splicing relinks the node without copying the entry.
    entries_.splice(entries_.begin(), entries_, found);
    return entries_.front().second;
}

void DecodedCache::Put(const ObjectKey& key, std::shared_ptr<const DecodedObject> object) {
    if (!object) return;
    const std::uint64_t size = object->Bytes();
    const std::lock_guard lock(mutex_);
    // An older decoding of the same path is stale whatever its key.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.path == key.path) {
            // Bytes() must return what it did on insertion, or the total drifts.
            bytes_ -= it->second->Bytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Checked after the removal, so an oversized object still displaces its stale predecessor.
    if (size > maxBytes_) return;
    entries_.emplace_front(key, std::move(object));
    bytes_ += size;
    // Ends at the new entry at the latest, since that alone fits the bound.
    while (bytes_ > maxBytes_) {
        bytes_ -= entries_.back().second->Bytes();
        entries_.pop_back();
    }
}

std::uint64_t DecodedCache::Bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t DecodedCache::Count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace texorel::view
