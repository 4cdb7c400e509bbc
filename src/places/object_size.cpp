/*
 * Measures an object by the form of its path: a path holding ".MMP::" is looked up in the
 * container's own directory, any other in the file system. Failure is -1 all the way up, because 0
 * is a valid size. The tree walk keeps its open directories on an explicit stack rather than
 * recursing, and adds up what ObjectSize tells for each entry that is not a directory.
 */
#include "places/object_size.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mmp/format.h"
#include "mmp/reader.h"
#include "places/attributes.h"
#include "places/directory_reader.h"
#include "places/image_names.h"
#include "places/object_path.h"
#include "platform/file.h"

namespace texorel::places {
namespace {

std::int64_t FileSize(std::string_view path) {
    const std::optional<platform::FileFacts> facts = platform::FindFile(path);
    if (!facts) return -1;
    return facts->isDirectory ? 0 : static_cast<std::int64_t>(facts->size);
}

std::int64_t ImageSize(std::string_view path) {
    const std::string container = ContainerPart(path);
    const std::string image = InnerPart(path);
    // "C:\Tex\Maps.MMP::" has nothing after the "::", so it stands for the container file itself.
    if (image.empty()) return FileSize(container);
    if (ValidateMmp(container) != 0) return -1;
    const MmpDirectoryResult read = ReadMmpDirectory(container);
    if (!read.ok()) return -1;
    const std::optional<std::string> stored = StoredImageName(image);
    if (!stored) return -1;
    const int index = FindMmpEntry(read.directory, *stored);
    if (index < 0) return -1;
    const MmpEntry& entry = read.directory[static_cast<std::size_t>(index)];
    // A checked file keeps every entry below 2 GiB, so the pixel data fits the result.
    const std::optional<std::uint64_t> length =
        PixelDataLength(entry.kind, entry.width, entry.height);
    return length ? static_cast<std::int64_t>(*length) : -1;
}

}  // namespace

std::int64_t ObjectSize(std::string_view path) {
    // This test has to come first: an MMP path holds "::" as well and would otherwise end in the
    // -1 below.
    if (NamesMmpObject(path)) return ImageSize(path);
    if (HasInnerPart(path)) return -1;
    return FileSize(path);
}

std::uint64_t DirectoryTreeSize(std::string_view directory) {
    if (directory.empty() || HasInnerPart(directory)) return 0;
    std::uint64_t total = 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited;
    std::vector<std::string> pending = {WithTrailingSeparator(directory)};
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        const std::optional<platform::FileFacts> facts = platform::FindFile(current);
        // The facts follow symbolic links, so a link to a directory already walked has the same
        // device and inode and is dropped here, whatever path led to it.
        if (!facts || !visited.insert({facts->device, facts->inode}).second) continue;
        const auto items = ReadDirectory(current);
        if (!items) continue;
        for (const DirectoryItem& item : *items) {
            // The parent has usually not been visited, so the set would not stop the walk from
            // climbing out of the tree.
            if (item.name == "..") continue;
            const std::string path = current + item.name;
            if ((item.attributes & kAttributeDirectory) != 0) {
                pending.push_back(WithTrailingSeparator(path));
            } else if (const std::int64_t size = ObjectSize(path); size >= 0) {
                // Only sizes from 0 up get here; -1 cast to unsigned would become a huge number.
                total += static_cast<std::uint64_t>(size);
            }
        }
    }
    return total;
}

}  // namespace texorel::places
