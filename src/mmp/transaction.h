// One edit of a container as one transaction. The edit is described as the file it makes: the
// new count followed by pieces (ranges of the container, ranges of another file, new bytes).
//
// How it is made durable and atomic, chosen by the bytes each way writes:
// - In place under a rollback journal (see journal.h): the journal saves the count and every
//   byte from the first changed position X to the old end; then the new bytes from X on are
//   written in place, the file is cut to its new length, synced, and the journal removed. It
//   writes (old size - X) + (new size - X) bytes. An append (X at the old end, nothing saved but
//   the count) or an edit near the end is cheapest this way.
// - A new file written beside the container (NAME.tmp-edit), synced and renamed over it: it
//   writes the whole new size, but only once. Deleting or renaming an early image of a large
//   container moves almost the whole file either way, and the journal would write it twice.
// The cheaper way is taken; the file written beside is also refused for a container with more
// than one name (hard links) or named through a symbolic link, which a rename would cut off.
// Until the journal is removed or the rename is made, a crash at any instant leaves the old
// container, or one the next open restores from the journal; a failed write rolls back at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace texorel {

struct EditPiece {
    enum class From { Container, Other, Bytes };
    From from = From::Container;
    std::uint64_t offset = 0;  // in the container or in the other file
    std::uint64_t length = 0;  // for ranges
    std::string bytes;         // for From::Bytes

    static EditPiece Range(std::uint64_t offset, std::uint64_t length) {
        return {From::Container, offset, length, {}};
    }
    static EditPiece OtherRange(std::uint64_t offset, std::uint64_t length) {
        return {From::Other, offset, length, {}};
    }
    static EditPiece Data(std::string bytes) { return {From::Bytes, 0, 0, std::move(bytes)}; }
    std::uint64_t Length() const { return from == From::Bytes ? bytes.size() : length; }
};

struct ContainerEdit {
    std::uint32_t count = 0;
    std::vector<EditPiece> pieces;  // the file from offset 4 on
    std::uint64_t NewSize() const;
};

// How the last commit was made (for tests and benches).
enum class CommitWay { None, Journal, Beside };
CommitWay LastCommitWay();

// Commits the edit of the container open and locked in `container`, whose path is `path`;
// `other` is the file the From::Other pieces come from. True when the container is the new
// file, durably; false with errno set when it is as before. After a commit made beside,
// `container` is the new file, still locked.
bool CommitContainerEdit(std::string_view path, platform::File& container,
                         const ContainerEdit& edit, const platform::File* other = nullptr);

// Makes a new container at `path`, which does not exist, holding the count and pieces of
// `edit` (From::Bytes and From::Other only): written beside, synced and given its name only
// when complete, so a failure leaves no file. The new file's facts; nothing, with errno set
// (EEXIST: a file of that name appeared meanwhile), when nothing was made.
std::optional<platform::FileFacts> CreateContainer(std::string_view path, const ContainerEdit& edit,
                                                   const platform::File* other = nullptr);

}  // namespace texorel
