// The rollback journal of a container edit made in place. Before the first byte of the container
// changes, the journal beside it (NAME.mmp-journal) holds the count, every byte from the first
// changed position to the old end and the old length, with the container's identity and a
// checksum of its own, and it is made durable. Rolling it back restores the container byte for
// byte, however far the edit got.
//
//   magic "TXMMPJ01" | u64 journal length | u64 device | u64 inode | u64 original size
//   | u64 saved from | u64 end of the hashed prefix | u64 prefix hash | count[4]
//   | container bytes [saved from, original size) | u64 checksum of everything before it
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace texorel {

// Writes and syncs the journal of `container` (at `journalPath`) for an edit that changes the
// count and bytes from `savedFrom` on. False, with errno set and no journal left, on failure.
bool WriteMmpJournal(std::string_view journalPath, const platform::File& container,
                     std::uint64_t savedFrom);

// Where the saved bytes of the container from `savedFrom` on lie in the journal file.
constexpr std::uint64_t kMmpJournalDataStart = 68;

enum class JournalState {
    Applied,    // the container is restored and the journal removed
    Discarded,  // cut short or with a wrong checksum: it was being written, nothing had changed
    OtherFile,  // its header names another file: left alone
    Damaged,    // not a journal at all: left alone
    Failed,     // it could not be read or applied; the container may be mid-edit
};

// Checks the journal and, when it is sound and names this container, restores the container
// from it, syncs it and removes the journal. `why` says what happened to a journal that was not
// applied.
JournalState RollBackMmpJournal(std::string_view journalPath, platform::File& container,
                                std::string& why);

// A 64-bit hash of byte ranges fed in any pieces.
class ByteHash {
  public:
    void Add(const void* data, std::size_t length);
    std::uint64_t Value() const;

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
    std::uint64_t pending_ = 0;
    unsigned pendingBytes_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace texorel
