#include "mmp/editing.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_set>

#include "mmp/container_file.h"
#include "mmp/directory_cache.h"
#include "mmp/format.h"
#include "mmp/palette.h"
#include "mmp/paths.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "mmp/transaction.h"
#include "mmp/verify.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace texorel {
namespace {

using platform::File;
using platform::OpenMode;

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>(value >> shift));
}

bool WriteCount(File& file, std::uint32_t count) {
    std::string bytes;
    PutU32(bytes, count);
    return file.WriteExactAt(0, bytes.data(), bytes.size());
}

// Where the last counted entry ends: the place for the next one.
std::uint64_t EntriesEnd(const MmpDirectory& directory) {
    if (directory.empty()) return 4;
    const MmpEntry& last = directory.entries.back();
    return last.offset + last.Length();
}

// The pixel data and palette of a new entry, and the values that go into its header.
struct EncodedImage {
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> pixels;
    std::optional<std::array<std::uint8_t, 768>> palette;
    std::uint32_t checksum = 0;
    std::uint32_t bodySize = 0;
};

std::optional<EncodedImage> Encode(const ImageBuffer& image, std::uint32_t kind) {
    if (image.bitsPerPixel != 24 && image.bitsPerPixel != 32) return std::nullopt;
    if (image.width == 0 || image.height == 0) return std::nullopt;
    if (image.pixels.size() != image.PixelCount() * 4) return std::nullopt;
    if (kind == 5 && image.bitsPerPixel == 24) kind = 4;
    const std::optional<std::uint32_t> body = BodySizeFor(kind, image.width, image.height);
    if (!body) return std::nullopt;

    EncodedImage encoded;
    encoded.kind = kind;
    encoded.bodySize = *body;
    std::uint32_t coloursInUse = 0;
    if (kind == 1) {
        Palette8Encoding palette = EncodePalette8(image);
        encoded.pixels = std::move(palette.indices);
        encoded.palette = palette.palette;
        coloursInUse = palette.coloursInUse;
    } else {
        encoded.pixels = EncodeRgb(image, kind);
    }
    encoded.checksum = MmpChecksum(kind, image.width, image.height, encoded.pixels.data(),
                                   encoded.pixels.size(), coloursInUse);
    return encoded;
}

// tag, checksum, bodySize, name length, name, kind, width, height.
std::string EntryHead(const EncodedImage& encoded, std::string_view name,
                      const ImageBuffer& image) {
    std::string head;
    head.push_back(static_cast<char>(kMmpEntryTag));
    head.push_back(0);
    PutU32(head, encoded.checksum);
    PutU32(head, encoded.bodySize);
    PutU32(head, static_cast<std::uint32_t>(name.size()));
    head.append(name);
    PutU32(head, encoded.kind);
    PutU32(head, image.width);
    PutU32(head, image.height);
    return head;
}

// The new file of an edit, built entry by entry from the old directory, together with the
// directory it will have. Neighbouring ranges of one file merge into one piece.
class Layout {
  public:
    void Keep(const MmpEntry& entry) {
        AddRange(EditPiece::From::Container, entry.offset, entry.Length());
        Record(entry);
    }
    void KeepRenamed(const MmpEntry& entry, std::string_view newName) {
        const std::uint64_t nameEnd = entry.offset + kMmpEntryHeaderSize + entry.name.size();
        AddRange(EditPiece::From::Container, entry.offset, 10);
        std::string bytes;
        PutU32(bytes, static_cast<std::uint32_t>(newName.size()));
        bytes.append(newName);
        AddBytes(std::move(bytes));
        AddRange(EditPiece::From::Container, nameEnd, entry.offset + entry.Length() - nameEnd);
        MmpEntry renamed = entry;
        renamed.name = std::string(newName);
        Record(renamed);
    }
    // An entry of the other file (the source of a copy), byte for byte.
    void AddOther(const MmpEntry& entry) {
        AddRange(EditPiece::From::Other, entry.offset, entry.Length());
        Record(entry);
    }
    // Whatever followed the last entry in the old file.
    void KeepRange(std::uint64_t from, std::uint64_t length) {
        AddRange(EditPiece::From::Container, from, length);
    }

    ContainerEdit Edit() const {
        ContainerEdit edit = edit_;
        edit.count = static_cast<std::uint32_t>(directory_.size());
        return edit;
    }
    MmpDirectory& Directory() { return directory_; }
    std::uint64_t Size() const { return position_; }

  private:
    void AddRange(EditPiece::From from, std::uint64_t offset, std::uint64_t length) {
        if (length == 0) return;
        position_ += length;
        if (!edit_.pieces.empty()) {
            EditPiece& last = edit_.pieces.back();
            if (last.from == from && last.offset + last.length == offset) {
                last.length += length;
                return;
            }
        }
        edit_.pieces.push_back(from == EditPiece::From::Other
                                   ? EditPiece::OtherRange(offset, length)
                                   : EditPiece::Range(offset, length));
    }
    void AddBytes(std::string bytes) {
        position_ += bytes.size();
        edit_.pieces.push_back(EditPiece::Data(std::move(bytes)));
    }
    void Record(MmpEntry entry) {
        entry.offset = recordAt_;
        recordAt_ = position_;
        directory_.entries.push_back(std::move(entry));
    }

    ContainerEdit edit_;
    MmpDirectory directory_;
    std::uint64_t position_ = 4;
    std::uint64_t recordAt_ = 4;
};

// A container opened for an edit: locked, a journal of a cut-off edit rolled back, and its
// directory read under the lock (from the cache when it describes this very version).
struct OpenedForEdit {
    std::optional<File> file;
    const KnownDirectory* known = nullptr;  // valid until the next call into the reader
    std::uint64_t size = 0;
};

// 0, or -2 when the file cannot be opened or locked, or `malformed` when it is not well-formed
// or its last entry runs past the end of the file: an edit would build on a damaged tail.
int OpenForEdit(std::string_view path, OpenedForEdit& opened, int malformed) {
    SetLastMmpEditFailure(0);
    opened.file = OpenMmpContainer(path, true);
    if (!opened.file) return -2;
    MmpWalkResult walk;
    opened.known = LockedDirectory(path, *opened.file, walk);
    if (!opened.known) {
        SetLastMmpEditFailure(0, "not a well-formed MMP container: " + DescribeMmpFault(walk));
        return malformed;
    }
    const std::optional<std::uint64_t> size = opened.file->Size();
    if (!size) {
        SetLastMmpEditFailure(errno);
        return -2;
    }
    opened.size = *size;
    const MmpDirectory& directory = opened.known->directory;
    if (!directory.empty() && EntriesEnd(directory) > *size) {
        const std::size_t last = directory.size() - 1;
        const std::optional<MmpProblem> problem = MissingEntryBytes(directory[last], last, *size);
        SetLastMmpEditFailure(
            0, problem ? DescribeMmpProblem(*problem, platform::Cp1251ToUtf8(problem->name))
                       : "the last image runs past the end of the file");
        return malformed;
    }
    return 0;
}

// Commits the edit and tells the cache what the file now holds; false (errno in the recorded
// failure) when the container stayed as it was.
bool Commit(std::string_view path, OpenedForEdit& opened, Layout& layout,
            const File* other = nullptr) {
    if (!CommitContainerEdit(path, *opened.file, layout.Edit(), other)) {
        SetLastMmpEditFailure(errno);
        return false;
    }
    SetLastMmpEditFailure(0);
    if (const std::optional<platform::FileFacts> facts = opened.file->Facts())
        RememberWrittenDirectory(path, *facts, std::move(layout.Directory()));
    else
        DropMmpCaches();
    return true;
}

}  // namespace

bool CreateEmptyMmp(std::string_view path) {
    // The old file, when there is one, stays locked until the new one has taken its name; the
    // new one is complete before it appears, and the journal of the old one goes with it.
    std::optional<File> old;
    if (platform::FindFile(path)) {
        old = File::Open(path, OpenMode::ReadWrite, MmpLockWait());
        if (!old) return false;
    }
    std::string temporary;
    std::optional<File> fresh = File::CreateUnique(std::string(path) + ".tmp-", temporary);
    if (!fresh) return false;
    if (old) fresh->TakePermissionsOf(*old);
    if (!WriteCount(*fresh, 0) || !fresh->Sync() || !platform::RenameFile(temporary, path)) {
        const int error = errno;
        fresh.reset();
        platform::RemoveFile(temporary);
        errno = error;
        return false;
    }
    platform::SyncDirectoryOf(path);
    if (platform::FindFile(MmpJournalPath(path))) platform::RemoveFile(MmpJournalPath(path));
    if (const std::optional<platform::FileFacts> facts = fresh->Facts())
        RememberWrittenDirectory(path, *facts, MmpDirectory{});
    return true;
}

int AppendMmpImage(std::string_view path, const ImageBuffer& image, std::string_view name,
                   std::uint32_t kind, MissingContainer missing) {
    if (!IsMmpPath(path) || name.empty()) return -1;
    const bool create = missing == MissingContainer::Create && !platform::FindFile(path);
    OpenedForEdit opened;
    if (!create) {
        const int code = OpenForEdit(path, opened, -1);
        if (code != 0) return code;
        if (opened.known->Find(name) >= 0) return -3;
    }
    if (kind != 1 && kind != 4 && kind != 5) return -1;
    const std::optional<EncodedImage> encoded = Encode(image, kind);
    if (!encoded) return -1;

    const MmpDirectory empty;
    const MmpDirectory& directory = create ? empty : opened.known->directory;
    const std::uint64_t position = EntriesEnd(directory);
    std::string bytes = EntryHead(*encoded, name, image);
    bytes.append(encoded->pixels.begin(), encoded->pixels.end());
    if (encoded->palette) bytes.append(encoded->palette->begin(), encoded->palette->end());
    if (position + bytes.size() >= kMmpMaxFileSize) return -1;
    const MmpEntry entry{std::string(name), encoded->kind, image.width, image.height, position};

    ContainerEdit edit;
    edit.count = static_cast<std::uint32_t>(directory.size() + 1);
    if (position > 4) edit.pieces.push_back(EditPiece::Range(4, position - 4));
    edit.pieces.push_back(EditPiece::Data(std::move(bytes)));
    if (create) {
        if (const std::optional<platform::FileFacts> facts = CreateContainer(path, edit)) {
            SetLastMmpEditFailure(0);
            MmpDirectory made;
            made.entries.push_back(entry);
            RememberWrittenDirectory(path, *facts, std::move(made));
            return 1;
        }
        SetLastMmpEditFailure(errno);
        // Another program made the container meanwhile: the image goes into that one.
        if (errno == EEXIST) return AppendMmpImage(path, image, name, kind);
        return -1;
    }

    // The entry goes right after the last counted one; whatever followed it (trailing bytes, the
    // remains of an old failed append) is cut. The count changes only with the whole entry.
    if (!CommitContainerEdit(path, *opened.file, edit)) {
        SetLastMmpEditFailure(errno);
        return -1;
    }
    SetLastMmpEditFailure(0);
    // The cached directory is the one this append built on; it grows by the new entry.
    if (const std::optional<platform::FileFacts> facts = opened.file->Facts())
        RememberAppendedEntries(path, *facts, {entry});
    else
        DropMmpCaches();
    return static_cast<int>(edit.count);
}

int DeleteMmpImages(std::string_view path, const std::vector<std::string>& names) {
    if (path.empty() || names.empty()) return 0;
    if (!IsMmpPath(path)) return -1;
    OpenedForEdit opened;
    const int code = OpenForEdit(path, opened, -1);
    if (code != 0) return code;
    const MmpDirectory& directory = opened.known->directory;

    // The first entry of each name; a name given twice is marked (and counted) once.
    std::vector<bool> marked(directory.size(), false);
    bool any = false;
    for (const std::string& name : names) {
        const int index = opened.known->Find(name);
        if (index < 0) continue;
        marked[static_cast<std::size_t>(index)] = true;
        any = true;
    }
    if (!any) return 0;

    // Entries before the first deleted one stay where they are; bytes after the last entry go.
    Layout layout;
    for (std::size_t i = 0; i < directory.size(); ++i)
        if (!marked[i]) layout.Keep(directory[i]);
    return Commit(path, opened, layout) ? 0 : -2;
}

int RenameMmpImage(std::string_view path, std::string_view oldName, std::string_view newName,
                   bool replaceExisting) {
    if (path.empty() || newName == oldName) return 0;
    if (!IsMmpPath(path)) return -3;
    OpenedForEdit opened;
    const int code = OpenForEdit(path, opened, -4);
    if (code != 0) return code;
    const MmpDirectory& directory = opened.known->directory;

    // The old name must exist before anything happens: replacing would otherwise delete the
    // image of the new name and then find nothing to rename.
    const int oldIndex = opened.known->Find(oldName);
    if (oldIndex < 0) return -3;
    const int replaced = opened.known->Find(newName);
    if (replaced >= 0 && !replaceExisting) return -1;

    // With replacing, the image of the new name goes in the same transaction as the rename, so
    // neither can happen without the other. Its deletion takes the bytes after the last entry
    // with it; a plain rename keeps them.
    Layout layout;
    for (std::size_t i = 0; i < directory.size(); ++i) {
        if (static_cast<int>(i) == replaced) continue;
        if (static_cast<int>(i) == oldIndex)
            layout.KeepRenamed(directory[i], newName);
        else
            layout.Keep(directory[i]);
    }
    if (replaced < 0) {
        const std::uint64_t end = EntriesEnd(directory);
        layout.KeepRange(end, opened.size - end);
    }
    if (layout.Size() >= kMmpMaxFileSize) return -2;
    return Commit(path, opened, layout) ? 0 : -2;
}

int CopyMmpImages(std::string_view source, std::string_view destination,
                  const std::vector<std::string>& names, bool replaceExisting) {
    if (source.empty() || destination.empty() || names.empty()) return 0;
    if (!IsMmpPath(source) || !IsMmpPath(destination)) return -1;
    SetLastMmpEditFailure(0);
    // The source stays locked, so that its entries cannot change between reading its directory
    // and copying them.
    std::optional<File> in = OpenMmpContainer(source, false);
    if (!in) return -2;
    MmpWalkResult walk;
    const KnownDirectory* sourceKnown = LockedDirectory(source, *in, walk);
    if (!sourceKnown) return -2;
    const MmpDirectory from = sourceKnown->directory;  // the reader's slot goes to the target
    const std::optional<std::uint64_t> sourceSize = in->Size();
    if (!sourceSize) return -2;
    // A container cannot be copied onto itself; refusing here, before anything is deleted, keeps
    // the images that replacing would otherwise remove.
    if (platform::SameFile(source, destination)) return -2;

    std::vector<std::size_t> kept;  // source indices, in list order, each name once
    std::unordered_set<std::string_view> seen;
    for (const std::string& name : names) {
        const int index = FindMmpEntry(from, name);
        if (index >= 0 && seen.insert(name).second) kept.push_back(static_cast<std::size_t>(index));
    }

    OpenedForEdit out;
    const int code = OpenForEdit(destination, out, -3);
    if (code == -2) return -3;
    if (code != 0) return code;
    if (kept.empty()) return 0;
    const MmpDirectory& to = out.known->directory;

    // With replacing on, the new versions arrive and the old ones (the first entries of those
    // names) go in one transaction, so a failed copy never costs the destination an image.
    std::vector<bool> replaced(to.size(), false);
    std::vector<std::size_t> copies;
    for (std::size_t index : kept) {
        const int present = out.known->Find(from[index].name);
        if (present < 0) {
            copies.push_back(index);
        } else if (replaceExisting) {
            copies.push_back(index);
            replaced[static_cast<std::size_t>(present)] = true;
        }
    }
    if (copies.empty()) return 0;

    Layout layout;
    for (std::size_t i = 0; i < to.size(); ++i)
        if (!replaced[i]) layout.Keep(to[i]);
    for (std::size_t index : copies) {
        const MmpEntry& entry = from[index];
        // Exactly the entry's own bytes, which must all be there: never what follows the
        // source's last entry.
        if (entry.offset + entry.Length() > *sourceSize) {
            SetLastMmpEditFailure(0, "the image \"" + platform::Cp1251ToUtf8(entry.name) +
                                         "\" is cut short in the source");
            return -2;
        }
        layout.AddOther(entry);
    }
    if (layout.Size() >= kMmpMaxFileSize) return -2;
    return Commit(destination, out, layout, &*in) ? 0 : -2;
}

}  // namespace texorel
