// The last few decoded objects, bounded in bytes: the least recently used go first. Safe to use
// from several threads.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "imaging/view/decoded_object.h"
#include "imaging/view/object_key.h"

namespace texorel::view {

class DecodedCache {
  public:
    explicit DecodedCache(std::uint64_t maxBytes) : maxBytes_(maxBytes) {}

    std::shared_ptr<const DecodedObject> Find(const ObjectKey& key);
    // Keeps the object (replacing one of the same path); an object larger than the whole bound
    // is not kept.
    void Put(const ObjectKey& key, std::shared_ptr<const DecodedObject> object);
    std::uint64_t Bytes() const;
    std::size_t Count() const;

  private:
    using Entry = std::pair<ObjectKey, std::shared_ptr<const DecodedObject>>;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
    std::uint64_t bytes_ = 0;
    std::uint64_t maxBytes_;
};

}  // namespace texorel::view
