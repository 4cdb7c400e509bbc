#include "mmp/transaction.h"

#include <algorithm>
#include <cerrno>

#include "mmp/container_file.h"
#include "mmp/journal.h"

namespace texorel {
namespace {

using platform::File;

CommitWay& Way() {
    static CommitWay way = CommitWay::None;
    return way;
}

std::string CountBytes(std::uint32_t count) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(count >> shift));
    return bytes;
}

// Writes the whole new file into `target`, which is empty.
bool WriteWhole(File& target, const ContainerEdit& edit, const File* container, const File* other) {
    const std::string count = CountBytes(edit.count);
    if (!target.WriteExactAt(0, count.data(), count.size())) return false;
    std::uint64_t at = 4;
    for (const EditPiece& piece : edit.pieces) {
        bool done = false;
        switch (piece.from) {
            case EditPiece::From::Bytes:
                done = target.WriteExactAt(at, piece.bytes.data(), piece.bytes.size());
                break;
            case EditPiece::From::Container:
                done = container && container->CopyTo(piece.offset, target, at, piece.length);
                break;
            case EditPiece::From::Other:
                done = other && other->CopyTo(piece.offset, target, at, piece.length);
                break;
        }
        if (!done) return false;
        at += piece.Length();
    }
    return true;
}

// Where the new file first differs from the old one (from offset 4 on): the start of the first
// piece that is not the container's own range at its own place, else the shorter length.
std::uint64_t FirstChange(const ContainerEdit& edit, std::uint64_t oldSize) {
    std::uint64_t at = 4;
    for (const EditPiece& piece : edit.pieces) {
        if (piece.from != EditPiece::From::Container || piece.offset != at) return at;
        at += piece.length;
    }
    return std::min(at, oldSize);
}

// Keeps `error` as errno through the calls of a clean-up.
struct KeepErrno {
    int error = errno;
    ~KeepErrno() { errno = error; }
};

bool CommitInPlace(std::string_view path, File& container, const ContainerEdit& edit,
                   const File* other, std::uint64_t changeAt) {
    const std::string journalPath = MmpJournalPath(path);
    if (!WriteMmpJournal(journalPath, container, changeAt)) return false;
    std::optional<File> journal = File::Open(journalPath, platform::OpenMode::Read);
    auto undo = [&] {
        KeepErrno keep;
        journal.reset();
        std::string why;
        // Should the rollback fail too, the journal stays and the next open rolls it back.
        RollBackMmpJournal(journalPath, container, why);
        return false;
    };
    if (!journal) return undo();

    // The bytes the edit overwrites are read from the journal, never from the container, so the
    // pieces can be written in any order, whichever way they move.
    std::uint64_t at = 4;
    for (const EditPiece& piece : edit.pieces) {
        const std::uint64_t length = piece.Length();
        if (at + length <= changeAt) {
            at += length;  // unchanged
            continue;
        }
        bool done = true;
        switch (piece.from) {
            case EditPiece::From::Bytes:
                done = container.WriteExactAt(at, piece.bytes.data(), piece.bytes.size());
                break;
            case EditPiece::From::Other:
                done = other && other->CopyTo(piece.offset, container, at, piece.length);
                break;
            case EditPiece::From::Container: {
                const std::uint64_t end = piece.offset + piece.length;
                const std::uint64_t below =
                    piece.offset < changeAt ? std::min(end, changeAt) - piece.offset : 0;
                if (below > 0) done = container.CopyTo(piece.offset, container, at, below);
                if (done && below < piece.length)
                    done = journal->CopyTo(kMmpJournalDataStart + (piece.offset + below - changeAt),
                                           container, at + below, piece.length - below);
                break;
            }
        }
        if (!done) return undo();
        at += length;
    }
    const std::string count = CountBytes(edit.count);
    if (!container.Truncate(edit.NewSize()) ||
        !container.WriteExactAt(0, count.data(), count.size()) || !container.Sync())
        return undo();
    journal.reset();
    // The edit counts as made once the journal is gone; a journal that cannot be removed would
    // undo it at the next open, so it is undone now.
    if (!platform::RemoveFile(journalPath)) return undo();
    platform::SyncDirectoryOf(journalPath);
    return true;
}

bool CommitBeside(std::string_view path, File& container, const ContainerEdit& edit,
                  const File* other) {
    // The container is locked, so the file at that name is ours to replace or remove.
    const std::string temporary = MmpShadowPath(path);
    std::optional<File> fresh = File::Open(temporary, platform::OpenMode::CreateTruncate);
    auto fail = [&] {
        KeepErrno keep;
        fresh.reset();
        platform::RemoveFile(temporary);
        return false;
    };
    if (!fresh) return fail();
    if (!fresh->TakePermissionsOf(container) || !WriteWhole(*fresh, edit, &container, other) ||
        !fresh->Sync() || !platform::RenameFile(temporary, path))
        return fail();
    // The rename is made: the container is the new file. Its name becomes durable with the
    // directory.
    platform::SyncDirectoryOf(path);
    container = std::move(*fresh);
    return true;
}

}  // namespace

std::uint64_t ContainerEdit::NewSize() const {
    std::uint64_t size = 4;
    for (const EditPiece& piece : pieces)
        size += piece.Length();
    return size;
}

CommitWay LastCommitWay() {
    return Way();
}

bool CommitContainerEdit(std::string_view path, File& container, const ContainerEdit& edit,
                         const File* other) {
    Way() = CommitWay::None;
    const std::optional<std::uint64_t> oldSize = container.Size();
    if (!oldSize) return false;
    const std::uint64_t newSize = edit.NewSize();
    const std::uint64_t changeAt = FirstChange(edit, *oldSize);
    const std::uint64_t inPlaceCost = (*oldSize - changeAt) + (newSize - changeAt);
    if (inPlaceCost > newSize && platform::HasOneName(path)) {
        Way() = CommitWay::Beside;
        return CommitBeside(path, container, edit, other);
    }
    Way() = CommitWay::Journal;
    return CommitInPlace(path, container, edit, other, changeAt);
}

std::optional<platform::FileFacts> CreateContainer(std::string_view path, const ContainerEdit& edit,
                                                   const File* other) {
    std::string temporary;
    std::optional<File> fresh = File::CreateUnique(std::string(path) + ".tmp-", temporary);
    if (!fresh) return std::nullopt;
    if (!WriteWhole(*fresh, edit, nullptr, other) || !fresh->Sync() ||
        !platform::RenameFileNoReplace(temporary, path)) {
        KeepErrno keep;
        fresh.reset();
        platform::RemoveFile(temporary);
        return std::nullopt;
    }
    platform::SyncDirectoryOf(path);
    return fresh->Facts();
}

}  // namespace texorel
