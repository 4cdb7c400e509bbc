/*
 * Inserts and removes bytes in the middle of a file by shifting the tail in place. InsertBytes and
 * RemoveBytes work out the new layout and leave the shifting to MoveRange; the path versions open
 * the file around them and drop the caches afterwards.
 */
#include "mmp/byte_moves.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "mmp/editing.h"
#include "mmp/reader.h"

namespace texorel {

bool MoveRange(platform::File& file, std::uint64_t from, std::uint64_t to, std::uint64_t length) {
    if (length == 0 || from == to) return true;
    std::vector<char> buffer(static_cast<std::size_t>(std::min(length, kMoveChunk)));
    const bool downwards = to < from;
    for (std::uint64_t done = 0; done < length;) {
        // The last chunk may be shorter. Moving 20 MiB up in 8 MiB chunks starts at 12, 4 and then
        // 0 MiB.
        const std::uint64_t chunk = std::min<std::uint64_t>(length - done, buffer.size());
        // Moving down, go front to back; moving up, back to front.
        const std::uint64_t start = downwards ? done : length - done - chunk;
        const auto n = static_cast<std::size_t>(chunk);
        if (!file.ReadExactAt(from + start, buffer.data(), n)) return false;
        if (!file.WriteExactAt(to + start, buffer.data(), n)) return false;
        done += chunk;
    }
    return true;
}

int InsertBytes(platform::File& file, std::uint64_t offset, std::string_view data) {
    const std::optional<std::uint64_t> size = file.Size();
    if (!size) return -1;
    // An offset equal to the size is allowed: the tail is empty and the data is simply appended.
    if (offset > *size) return -2;
    const std::uint64_t tail = *size - offset;
    // Lengthen the file first, so that a full disk shows before anything has moved.
    if (!file.WriteExactAt(*size, data.data(), data.size())) {
        file.Truncate(*size);
        return -1;
    }
    // With 10 bytes, offset 4 and 3 new ones, the file is now 13 long; the 6 tail bytes go from 4
    // to 7, which frees 4 to 6 for the data.
    if (!MoveRange(file, offset, offset + data.size(), tail)) return -1;
    if (!file.WriteExactAt(offset, data.data(), data.size())) return -1;
    return 0;
}

int RemoveBytes(platform::File& file, std::uint64_t offset, std::uint64_t length) {
    const std::optional<std::uint64_t> size = file.Size();
    if (!size) return -1;
    // The removed range must lie inside the file; cutting past its end would take bytes before
    // the offset with it.
    if (offset > *size || length > *size - offset) return -2;
    // The tail must move before the cut: removing 3 of 10 bytes at offset 2 moves 5 bytes from 5
    // to 2, then truncates to 7.
    if (!MoveRange(file, offset + length, offset, *size - offset - length)) return -1;
    if (!file.Truncate(*size - length)) return -1;
    return 0;
}

int InsertFileBytes(std::string_view path, std::uint64_t offset, std::string_view data) {
    if (path.empty() || data.empty()) return 0;
    std::optional<platform::File> file = platform::File::Open(path, platform::OpenMode::ReadWrite);
    if (!file) return -1;
    const int result = InsertBytes(*file, offset, data);
    // Done on failure too, as some bytes may already have moved.
    DropMmpCaches();
    return result;
}

int RemoveFileBytes(std::string_view path, std::uint64_t offset, std::uint64_t length) {
    if (path.empty() || length == 0) return 0;
    std::optional<platform::File> file = platform::File::Open(path, platform::OpenMode::ReadWrite);
    if (!file) return -1;
    const int result = RemoveBytes(*file, offset, length);
    DropMmpCaches();
    return result;
}

}  // namespace texorel
