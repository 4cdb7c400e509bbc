// The directory cache as the editing operations see it: they read the directory of the file
// they hold locked, from the cache when it describes that very version of the file, and after
// their own write they tell the cache what the file now holds instead of dropping it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mmp/format.h"
#include "mmp/walker.h"
#include "platform/file.h"

namespace texorel {

class KnownDirectory {
  public:
    MmpDirectory directory;

    // Index of the first entry of that name, -1 when there is none; constant time.
    int Find(std::string_view name) const;
    void Append(const MmpEntry& entry);
    void Reset(MmpDirectory replacement);

  private:
    mutable std::unordered_map<std::string, std::size_t> first_;
    mutable bool indexed_ = false;
};

// The directory of the container open and locked in `file`; null when the file is not
// well-formed (then `walk` tells why). The pointer stays valid until the next call into the
// reader.
const KnownDirectory* LockedDirectory(std::string_view path, const platform::File& file,
                                      MmpWalkResult& walk);

// After the engine's own edit: the file at `path`, as `facts` describe it, holds `directory`.
void RememberWrittenDirectory(std::string_view path, const platform::FileFacts& facts,
                              MmpDirectory directory);

// After an append to the file LockedDirectory last described: it now holds `added` as well.
void RememberAppendedEntries(std::string_view path, const platform::FileFacts& facts,
                             const std::vector<MmpEntry>& added);

}  // namespace texorel
