// Moving byte ranges inside one open file through a bounded buffer.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file.h"

namespace texorel {

// Copies `length` bytes from `from` to `to` inside the file, in chunks of at most 8 MiB, in the
// direction that never overwrites bytes not yet moved. False when a read or write fell short.
bool MoveRange(platform::File& file, std::uint64_t from, std::uint64_t to, std::uint64_t length);

// The two halves of InsertFileBytes and RemoveFileBytes on a file that is already open; same
// result codes.
int InsertBytes(platform::File& file, std::uint64_t offset, std::string_view data);
int RemoveBytes(platform::File& file, std::uint64_t offset, std::uint64_t length);

}  // namespace texorel
