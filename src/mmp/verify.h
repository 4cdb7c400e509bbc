// A deeper check of an MMP file than the well-formedness walk: every entry's pixel data (and
// palette) must be present and its checksum must match. The file is read in bounded chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mmp/format.h"

namespace texorel {

struct MmpProblem {
    // The entry the problem lies in (0-based); none for a problem of the file as a whole.
    std::optional<std::uint64_t> entryIndex;
    std::uint64_t offset = 0;  // that entry's offset
    std::string name;          // its stored name (Windows-1251 bytes)
    std::string text;          // what is wrong, in words, without the entry's name or place
};

// Hands every problem found to `report`, in file order, as it is found; true when there was none.
// A file that cannot be opened or read is one problem; so is a fault of the entry chain, after
// the problems of the entries before it. Memory stays at one entry and one 8 MiB buffer,
// however many entries the file holds.
bool VerifyMmp(std::string_view path, const std::function<void(const MmpProblem&)>& report);

// The problems collected; empty when the file is sound.
std::vector<MmpProblem> VerifyMmp(std::string_view path);

// The problem of an entry whose pixel data or palette runs past `fileSize`, in the words the
// deep check uses; nothing when all of its bytes are there.
std::optional<MmpProblem> MissingEntryBytes(const MmpEntry& entry, std::uint64_t index,
                                            std::uint64_t fileSize);

// The problem as one line: `text` alone for the file as a whole, otherwise prefixed by
// `image "shownName" (entry N at offset O): `. The caller gives the name in its own encoding.
std::string DescribeMmpProblem(const MmpProblem& problem, std::string_view shownName);

}  // namespace texorel
