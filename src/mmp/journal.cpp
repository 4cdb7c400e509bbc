/*
 * Saves the part of a container that an edit is about to change and puts it back if the edit did
 * not finish. WriteMmpJournal stores a header, the container's bytes from savedFrom to its end and
 * a closing 8-byte hash; it must return true before the container is touched. RollBackMmpJournal
 * reads the same layout and writes to the container only after the journal proves whole and made
 * for it. ByteHash serves both tests: over the container's prefix to recognise it, and over the
 * journal to show that it is complete.
 */
#include "mmp/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace texorel {
namespace {

constexpr char kMagic[8] = {'T', 'X', 'M', 'M', 'P', 'J', '0', '1'};
// The hashed prefix names the container's bytes that the edit never changes.
constexpr std::uint64_t kPrefixHashed = 4096;
constexpr std::size_t kChunk = 8u << 20;

// Stores the lowest byte first whatever the host's byte order; GetU64 is its exact inverse.
void PutU64(std::uint8_t* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetU64(const std::uint8_t* in) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | in[i];
    return value;
}

// The hash of container bytes [from, to), read in chunks; nothing when they cannot be read.
std::optional<std::uint64_t> HashOf(const platform::File& file, std::uint64_t from,
                                    std::uint64_t to) {
    ByteHash hash;
    // Sized to the range when that is shorter than a chunk; an empty or reversed range reads
    // nothing and yields the hash of no bytes.
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(to > from ? to - from : 0, kChunk)));
    for (std::uint64_t at = from; at < to;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, kChunk));
        if (!file.ReadExactAt(at, buffer.data(), n)) return std::nullopt;
        hash.Add(buffer.data(), n);
        at += n;
    }
    return hash.Value();
}

// The journal's header fields in stored order, after the 8-byte magic. The 64-bit values start at
// byte 8 and the container's original count sits at byte 64.
struct Header {
    std::uint64_t length = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t originalSize = 0;
    std::uint64_t savedFrom = 0;
    std::uint64_t prefixEnd = 0;
    std::uint64_t prefixHash = 0;
    std::uint8_t count[4] = {};
};

}  // namespace

void ByteHash::Add(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    total_ += length;
    std::size_t i = 0;
    // Whole words at a time once the pending word is full; the result does not depend on how
    // the bytes were split into pieces.
    while (i < length && pendingBytes_ != 0) {
        pending_ |= std::uint64_t{bytes[i++]} << (8 * pendingBytes_);
        if (++pendingBytes_ == 8) {
            hash_ = (hash_ ^ pending_) * 0x100000001B3ull;
            hash_ ^= hash_ >> 29;
            pending_ = 0;
            pendingBytes_ = 0;
        }
    }
    // Reached with bytes left only when no word is pending, so whole words can be taken straight
    // from the input. memcpy is used because the address may be unaligned.
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        hash_ = (hash_ ^ word) * 0x100000001B3ull;
        hash_ ^= hash_ >> 29;
    }
    // At most 7 bytes remain here, so the shift stays below 64 and the pending word never fills in
    // this loop.
    for (; i < length; ++i)
        pending_ |= std::uint64_t{bytes[i]} << (8 * pendingBytes_++);
}

// Changes no state, so more bytes may be added afterwards. Pending bytes fill at most the low 56
// bits, which leaves the top byte free for their number; with the total length mixed in as well,
// trailing zero bytes still count.
std::uint64_t ByteHash::Value() const {
    std::uint64_t hash =
        (hash_ ^ pending_ ^ (std::uint64_t{pendingBytes_} << 56)) * 0x100000001B3ull;
    hash ^= total_ * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 31);
}

bool WriteMmpJournal(std::string_view journalPath, const platform::File& container,
                     std::uint64_t savedFrom) {
    const std::optional<platform::FileFacts> facts = container.Facts();
    if (!facts) return false;
    const std::uint64_t size = facts->size;
    // A start beyond the end saves no bytes, and the subtractions below cannot wrap.
    savedFrom = std::min(savedFrom, size);
    std::uint8_t head[kMmpJournalDataStart] = {};
    std::memcpy(head, kMagic, 8);
    // The length of the whole journal, closing hash included. For a container of 1000 bytes saved
    // from 900 it is kMmpJournalDataStart + 100 + 8.
    PutU64(head + 8, kMmpJournalDataStart + (size - savedFrom) + 8);
    PutU64(head + 16, facts->device);
    PutU64(head + 24, facts->inode);
    PutU64(head + 32, size);
    PutU64(head + 40, savedFrom);
    // The prefix starts after the 4 count bytes, which an edit may change, and stops before the
    // saved tail. A savedFrom of 100 gives 100, 10000 gives 4096, and 2 gives 4, an empty range.
    const std::uint64_t prefixEnd = std::max<std::uint64_t>(4, std::min(savedFrom, kPrefixHashed));
    const std::optional<std::uint64_t> prefixHash = HashOf(container, 4, prefixEnd);
    // The count is kept apart because it usually lies before savedFrom and so is not among the
    // saved bytes.
    if (!prefixHash || !container.ReadExactAt(0, head + 64, 4)) return false;
    PutU64(head + 48, prefixEnd);
    PutU64(head + 56, *prefixHash);

    // The container is locked, so whatever lies at the journal's name was left over and is
    // ours to replace or remove.
    std::optional<platform::File> journal =
        platform::File::Open(journalPath, platform::OpenMode::CreateTruncate);
    // Closes and removes the partial journal. errno is set aside first, since the cleanup can
    // overwrite the cause the caller wants to report.
    auto fail = [&] {
        const int error = errno;
        journal.reset();
        platform::RemoveFile(journalPath);
        errno = error;
        return false;
    };
    if (!journal) return fail();
    ByteHash hash;
    // The header is hashed too, so the closing hash covers everything in front of it, as the
    // rollback expects.
    hash.Add(head, sizeof head);
    if (!journal->WriteExactAt(0, head, sizeof head)) return fail();
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(size - savedFrom, kChunk)));
    std::uint64_t at = kMmpJournalDataStart;
    for (std::uint64_t from = savedFrom; from < size;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size - from, kChunk));
        if (!container.ReadExactAt(from, buffer.data(), n)) return fail();
        hash.Add(buffer.data(), n);
        if (!journal->WriteExactAt(at, buffer.data(), n)) return fail();
        from += n;
        at += n;
    }
    std::uint8_t sum[8];
    PutU64(sum, hash.Value());
    if (!journal->WriteExactAt(at, sum, 8)) return fail();
    // The journal and its name in the directory are durable before the container changes.
    if (!journal->Sync() || !platform::SyncDirectoryOf(journalPath)) return fail();
    return true;
}

// The checks run from identity to completeness: magic, header present, same container, lengths,
// closing hash. A file that fails on magic or container is left in place, while a cut-short
// journal is removed.
JournalState RollBackMmpJournal(std::string_view journalPath, platform::File& container,
                                std::string& why) {
    std::optional<platform::File> journal =
        platform::File::Open(journalPath, platform::OpenMode::Read);
    if (!journal) {
        why = std::string("the rollback journal cannot be opened: ") + std::strerror(errno);
        return JournalState::Failed;
    }
    // A journal is complete and durable before the container's first byte changes, so one cut
    // short while it was written leaves nothing to undo: it is discarded.
    auto discard = [&](const char* text) {
        journal.reset();
        why = text;
        if (!platform::RemoveFile(journalPath)) {
            why += std::string("; it cannot be removed: ") + std::strerror(errno);
            return JournalState::Failed;
        }
        platform::SyncDirectoryOf(journalPath);
        return JournalState::Discarded;
    };
    const std::optional<std::uint64_t> length = journal->Size();
    std::uint8_t head[kMmpJournalDataStart] = {};
    if (!length) {
        why = "the rollback journal cannot be read";
        return JournalState::Failed;
    }
    // A file shorter than the header is read only as far as it goes; the rest of head stays zero.
    const auto present = static_cast<std::size_t>(std::min<std::uint64_t>(*length, sizeof head));
    if (!journal->ReadExactAt(0, head, present)) {
        why = "the rollback journal cannot be read";
        return JournalState::Failed;
    }
    // Compares only the bytes that exist, so an empty file or one holding just the first 3 magic
    // bytes passes and is then discarded as cut short.
    if (std::memcmp(head, kMagic, std::min<std::size_t>(present, 8)) != 0) {
        why = "the file beside the container named like its rollback journal is no journal";
        return JournalState::Damaged;
    }
    if (present < sizeof head)
        return discard("a rollback journal cut short while it was written was discarded");
    Header h;
    h.length = GetU64(head + 8);
    h.device = GetU64(head + 16);
    h.inode = GetU64(head + 24);
    h.originalSize = GetU64(head + 32);
    h.savedFrom = GetU64(head + 40);
    h.prefixEnd = GetU64(head + 48);
    h.prefixHash = GetU64(head + 56);
    std::memcpy(h.count, head + 64, 4);
    const std::optional<platform::FileFacts> facts = container.Facts();
    if (!facts) {
        why = "the container's facts cannot be read";
        return JournalState::Failed;
    }
    // These values are not yet covered by a verified hash, so the range is bounded before the
    // container is read with it.
    const bool prefixPresent =
        h.prefixEnd >= 4 && h.prefixEnd <= kPrefixHashed && facts->size >= h.prefixEnd;
    const std::optional<std::uint64_t> prefix =
        prefixPresent ? HashOf(container, 4, h.prefixEnd) : std::nullopt;
    // Device and inode tell a copy or replacement from the original, and the prefix hash catches
    // an inode number that was used again. The test still holds after a half-finished edit or
    // rollback, because neither touches the prefix.
    if (facts->device != h.device || facts->inode != h.inode || !prefix ||
        *prefix != h.prefixHash) {
        why = "the rollback journal belongs to another file";
        return JournalState::OtherFile;
    }
    // The order matters: savedFrom is compared first so that the subtraction in the last test
    // cannot wrap.
    if (h.savedFrom > h.originalSize || h.length != *length ||
        h.length != kMmpJournalDataStart + (h.originalSize - h.savedFrom) + 8)
        return discard("a rollback journal cut short while it was written was discarded");
    const std::optional<std::uint64_t> sum = HashOf(*journal, 0, h.length - 8);
    std::uint8_t stored[8];
    if (!sum || !journal->ReadExactAt(h.length - 8, stored, 8) || GetU64(stored) != *sum)
        return discard(
            "a rollback journal with a wrong checksum (cut short while it was "
            "written) was discarded");

    // The saved bytes go back first, then the old length and count; only then, with the
    // container durable, is the journal removed.
    if (!journal->CopyTo(kMmpJournalDataStart, container, h.savedFrom,
                         h.originalSize - h.savedFrom) ||
        !container.Truncate(h.originalSize) || !container.WriteExactAt(0, h.count, 4) ||
        !container.Sync()) {
        // The journal stays in place, so the rollback can be run again; it writes the same bytes
        // to the same positions.
        why = std::string("the container cannot be restored: ") + std::strerror(errno);
        return JournalState::Failed;
    }
    journal.reset();
    // A failure here is reported although the container is already restored. A journal that
    // remains would only restore the same state again, provided no edit comes in between.
    if (!platform::RemoveFile(journalPath) || !platform::SyncDirectoryOf(journalPath)) {
        why = std::string("the rollback journal cannot be removed: ") + std::strerror(errno);
        return JournalState::Failed;
    }
    return JournalState::Applied;
}

}  // namespace texorel
