#include "mmp/editing.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "mmp/byte_moves.h"
#include "mmp/format.h"
#include "mmp/palette.h"
#include "mmp/paths.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "platform/file.h"

namespace texorel {
namespace {

using platform::File;
using platform::OpenMode;

// Every path out of an operation that may have written drops both reader caches: two writes in
// one tick of the file-system clock must not leave a stale directory behind.
struct DropCachesOnExit {
    ~DropCachesOnExit() { DropMmpCaches(); }
};

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>(value >> shift));
}

std::optional<std::uint32_t> ReadCount(const File& file) {
    std::uint8_t bytes[4];
    if (!file.ReadExactAt(0, bytes, 4)) return std::nullopt;
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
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

// Appends the listed source entries byte for byte after the destination's last counted entry
// (at `start`) and counts them. On failure the destination is cut back to `start`.
int AppendRawEntries(std::string_view source, std::string_view destination,
                     const MmpDirectory& from, const std::vector<std::size_t>& copies,
                     std::uint64_t start) {
    DropCachesOnExit drop;
    std::optional<File> in = File::Open(source, OpenMode::Read);
    if (!in) return -2;
    std::optional<File> out = File::Open(destination, OpenMode::ReadWrite);
    if (!out) return -2;
    const std::optional<std::uint64_t> sourceSize = in->Size();
    const std::optional<std::uint32_t> count = ReadCount(*out);
    if (!sourceSize || !count) return -2;

    auto fail = [&out, start] {
        out->Truncate(start);  // no partial entry stays behind the counted ones
        return -2;
    };
    std::uint64_t write = start;
    for (std::size_t index : copies) {
        const MmpEntry& entry = from[index];
        // Exactly the entry's own bytes: never what follows the source's last entry.
        const std::uint64_t length = entry.Length();
        if (entry.offset + length > *sourceSize) return fail();
        if (write + length >= kMmpMaxFileSize) return fail();
        if (!in->CopyTo(entry.offset, *out, write, length)) return fail();
        write += length;
    }
    if (!out->Truncate(write)) return fail();
    if (!WriteCount(*out, *count + static_cast<std::uint32_t>(copies.size()))) return fail();
    return 0;
}

}  // namespace

bool CreateEmptyMmp(std::string_view path) {
    DropCachesOnExit drop;
    std::optional<File> file = File::Open(path, OpenMode::CreateTruncate);
    return file && WriteCount(*file, 0);
}

int AppendMmpImage(std::string_view path, const ImageBuffer& image, std::string_view name,
                   std::uint32_t kind) {
    if (!IsMmpPath(path) || name.empty()) return -1;
    const int valid = ValidateMmp(path);
    if (valid != 0) return valid;
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok()) return -2;
    if (FindMmpEntry(read.directory, name) >= 0) return -3;
    if (kind != 1 && kind != 4 && kind != 5) return -1;
    const std::optional<EncodedImage> encoded = Encode(image, kind);
    if (!encoded) return -1;

    const std::uint64_t position = EntriesEnd(read.directory);
    const std::string head = EntryHead(*encoded, name, image);
    const std::uint64_t end =
        position + head.size() + encoded->pixels.size() + (encoded->palette ? kMmpPaletteSize : 0);
    if (end >= kMmpMaxFileSize) return -1;

    DropCachesOnExit drop;
    std::optional<File> file = File::Open(path, OpenMode::ReadWrite);
    if (!file) return -2;
    const std::optional<std::uint64_t> oldSize = file->Size();
    const std::optional<std::uint32_t> count = ReadCount(*file);
    if (!oldSize || !count) return -2;

    // The entry goes right after the last counted one; whatever followed it (trailing bytes, the
    // remains of a failed append) is cut. The count changes only once the whole entry is there.
    bool written =
        file->WriteExactAt(position, head.data(), head.size()) &&
        file->WriteExactAt(position + head.size(), encoded->pixels.data(), encoded->pixels.size());
    if (written && encoded->palette)
        written =
            file->WriteExactAt(end - kMmpPaletteSize, encoded->palette->data(), kMmpPaletteSize);
    written = written && file->Truncate(end) && WriteCount(*file, *count + 1);
    if (!written) {
        file->Truncate(std::min(*oldSize, position));
        return -1;
    }
    return static_cast<int>(*count + 1);
}

int DeleteMmpImages(std::string_view path, const std::vector<std::string>& names) {
    if (path.empty() || names.empty()) return 0;
    if (!IsMmpPath(path)) return -1;
    const int valid = ValidateMmp(path);
    if (valid != 0) return valid;
    MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok()) return -2;
    MmpDirectory& directory = read.directory;

    // The first entry of each name; a name given twice is marked (and counted) once.
    std::unordered_map<std::string_view, std::size_t> firstOf;
    for (std::size_t i = directory.size(); i-- > 0;)
        firstOf[directory[i].name] = i;
    std::uint32_t marked = 0;
    std::size_t firstMarked = directory.size();
    for (const std::string& name : names) {
        const auto found = firstOf.find(name);
        if (found == firstOf.end() || directory[found->second].kind == 0) continue;
        directory[found->second].kind = 0;
        firstMarked = std::min(firstMarked, found->second);
        ++marked;
    }
    if (marked == 0) return 0;

    DropCachesOnExit drop;
    std::optional<File> file = File::Open(path, OpenMode::ReadWrite);
    if (!file) return -2;
    const std::optional<std::uint64_t> size = file->Size();
    const std::optional<std::uint32_t> count = ReadCount(*file);
    if (!size || !count) return -2;

    std::uint64_t write = directory[firstMarked].offset;
    for (std::size_t i = firstMarked; i < directory.size(); ++i) {
        const MmpEntry& entry = directory[i];
        if (entry.kind == 0) continue;
        // The last entry's pixel data may be cut short; it moves as far as it goes.
        const std::uint64_t length =
            std::min(entry.Length(), *size - std::min(*size, entry.offset));
        if (!MoveRange(*file, entry.offset, write, length)) return -2;
        write += length;
    }
    if (!file->Truncate(write)) return -2;
    if (!WriteCount(*file, *count - marked)) return -2;
    return 0;
}

int RenameMmpImage(std::string_view path, std::string_view oldName, std::string_view newName,
                   bool replaceExisting) {
    if (path.empty() || newName == oldName) return 0;
    if (!IsMmpPath(path)) return -3;
    const int valid = ValidateMmp(path);
    if (valid == -1) return -4;
    if (valid != 0) return valid;
    MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok()) return -2;

    // The old name must exist before anything happens: replacing would otherwise delete the
    // image of the new name and then find nothing to rename.
    if (FindMmpEntry(read.directory, oldName) < 0) return -3;
    if (FindMmpEntry(read.directory, newName) >= 0) {
        if (!replaceExisting) return -1;
        const int deleted = DeleteMmpImages(path, {std::string(newName)});
        if (deleted != 0) return deleted;
        read = ReadMmpDirectory(path);
        if (!read.ok()) return -2;
    }
    const int index = FindMmpEntry(read.directory, oldName);
    if (index < 0) return -3;
    const std::uint64_t offset = read.directory[static_cast<std::size_t>(index)].offset;
    const std::uint64_t namePosition = offset + kMmpEntryHeaderSize;
    const std::size_t common = std::min(oldName.size(), newName.size());

    DropCachesOnExit drop;
    std::optional<File> file = File::Open(path, OpenMode::ReadWrite);
    if (!file) return -2;
    // The bytes after the name move first, through the same open file: should that fail, the
    // entry still holds its old, consistent name and length.
    int shifted = 0;
    if (newName.size() > oldName.size())
        shifted = InsertBytes(*file, namePosition + common, newName.substr(common));
    else
        shifted = RemoveBytes(*file, namePosition + common, oldName.size() - newName.size());
    if (shifted != 0) return -2;
    std::string length;
    PutU32(length, static_cast<std::uint32_t>(newName.size()));
    if (!file->WriteExactAt(offset + 10, length.data(), length.size())) return -4;
    if (!file->WriteExactAt(namePosition, newName.data(), common)) return -4;
    return 0;
}

int CopyMmpImages(std::string_view source, std::string_view destination,
                  const std::vector<std::string>& names, bool replaceExisting) {
    if (source.empty() || destination.empty() || names.empty()) return 0;
    if (!IsMmpPath(source) || !IsMmpPath(destination)) return -1;
    const MmpDirectoryResult from = ReadMmpDirectory(source);
    if (!from.ok()) return -2;
    const MmpDirectoryResult to = ReadMmpDirectory(destination);
    if (!to.ok()) return -3;
    // A container cannot be copied onto itself; refusing here, before anything is deleted, keeps
    // the images that replacing would otherwise remove.
    if (platform::SameFile(source, destination)) return -2;

    std::vector<std::size_t> kept;  // source indices, in list order, each name once
    std::unordered_set<std::string_view> seen;
    for (const std::string& name : names) {
        const int index = FindMmpEntry(from.directory, name);
        if (index >= 0 && seen.insert(name).second) kept.push_back(static_cast<std::size_t>(index));
    }
    if (kept.empty()) return 0;

    // With replacing on, the new versions go in first and the old ones (the first entries of
    // those names) are deleted only once the copies are complete, so a failed copy never costs
    // the destination an image.
    std::unordered_set<std::string_view> present;
    for (const MmpEntry& entry : to.directory)
        present.insert(entry.name);
    std::vector<std::size_t> copies;
    std::vector<std::string> replaced;
    for (std::size_t index : kept) {
        const std::string& name = from.directory[index].name;
        if (!present.count(name))
            copies.push_back(index);
        else if (replaceExisting) {
            copies.push_back(index);
            replaced.push_back(name);
        }
    }
    if (copies.empty()) return 0;
    const int appended =
        AppendRawEntries(source, destination, from.directory, copies, EntriesEnd(to.directory));
    if (appended != 0 || replaced.empty()) return appended;
    return DeleteMmpImages(destination, replaced);
}

}  // namespace texorel
