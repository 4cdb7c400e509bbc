/*
 * Answers questions about image files from the cheapest source that can tell: the directory of an
 * MMP file, the header of a BMP or JPEG, and a walk over the frames for the rest. GetObjectInfo
 * splits an object path at "::" and either looks the name up in an MMP directory or turns it into
 * a dimension and frame for GetImageInfo. GetFramesInfo takes the same sources in the same order,
 * but collects all frames in one walk. No state is kept here between calls.
 */
#include "imaging/image_info.h"

#include <string>

#include "imaging/frame_walk.h"
#include "imaging/header_probe.h"
#include "imaging/pixel_format.h"
#include "mmp/paths.h"
#include "mmp/reader.h"
#include "platform/codepage.h"

namespace texorel {
namespace {

// Leaves the count alone, because the callers differ: it is the directory's size for a file and 1
// for a named image.
void DescribeEntry(const MmpEntry& entry, ImageInfo& info) {
    info.width = static_cast<std::int32_t>(entry.width);
    info.height = static_cast<std::int32_t>(entry.height);
    info.pixelFormat = PixelFormatOfMmpKind(entry.kind);
}

// The index must not be negative, since it is cast to an unsigned type; GetImageInfo refuses such
// values first.
int MmpImageInfo(std::string_view path, std::int32_t index, ImageInfo& info) {
    // A well-formed file holds exactly as many entries as its count says.
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok() || static_cast<std::size_t>(index) >= read.directory.size()) return 1;
    info.count = static_cast<std::int64_t>(read.directory.size());
    DescribeEntry(read.directory[static_cast<std::size_t>(index)], info);
    return 0;
}

// "Time" + 10 digits, "Resolution" + 10 digits, "Page" + 10 digits; empty is Time, frame 0.
bool ParseFrameName(std::string_view name, std::int32_t& dimension, std::int32_t& frame) {
    dimension = 0;
    frame = 0;
    if (name.empty()) return true;
    std::size_t skip = 0;
    // The first letter alone chooses the dimension and how many characters to step over before the
    // digits. "Page0000000002" skips 4 and gives dimension 2, frame 2.
    switch (name[0]) {
        case 'T':
        case 't':
            dimension = 0, skip = 4;
            break;
        case 'R':
        case 'r':
            dimension = 1, skip = 10;
            break;
        case 'P':
        case 'p':
            dimension = 2, skip = 4;
            break;
        default:
            return false;
    }
    if (name.size() < skip + 10) return false;
    std::int64_t value = 0;
    for (char c : name.substr(skip, 10)) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // Ten digits reach 9999999999, which fits the 64-bit value but not a frame number; above
    // 2147483647 the name is refused rather than cut to 32 bits.
    if (value > INT32_MAX) return false;
    frame = static_cast<std::int32_t>(value);
    return true;
}

bool EndsWithMmp(std::string_view file) {
    // Without the length test, size() - 4 would wrap for a shorter name and substr would throw.
    return file.size() >= 4 && IsMmpPath(file.substr(file.size() - 4));
}

}  // namespace

std::int64_t GetImageCount(std::string_view path, std::int32_t dimension) {
    if (IsMmpPath(path)) return MmpImageCount(path);
    const int kind = SniffImageKind(path);
    if (kind == 1) return 1;
    if (kind == -1) return -2;
    // Asks for 0 frames, as only the count is wanted.
    const std::shared_ptr<const FrameWalk> walk = WalkFrames(path, dimension, 0);
    return walk ? walk->count : -2;
}

int GetImageInfo(std::string_view path, std::int32_t index, std::int32_t dimension,
                 ImageInfo& info) {
    if (index < 0 || dimension < 0) return 1;
    // An MMP file is answered from its directory, whatever its first bytes look like.
    if (IsMmpPath(path)) return MmpImageInfo(path, index, info);
    const std::int64_t count = GetImageCount(path, dimension);
    // The failure codes of GetImageCount are negative, so one test covers them, and an index equal
    // to the count is already too large.
    if (count < 0 || index >= count) return 1;
    info.count = count;
    HeaderFacts facts;
    const int probed = ProbeImageHeader(path, facts);
    if (probed == -1) return 1;
    if (probed == 0) {
        info.width = facts.width;
        info.height = facts.height;
        info.pixelFormat = facts.pixelFormat;
        info.count = facts.count;
        return 0;
    }
    // Tested after the header probe, so a file answered from its header does not depend on which
    // dimension was asked for.
    if (dimension > 2) return 1;
    // Walks just far enough to include the wanted frame: index 3 asks for 4 frames. The index is
    // widened before 1 is added, so the largest 32-bit index does not overflow.
    const std::shared_ptr<const FrameWalk> walk =
        WalkFrames(path, dimension, static_cast<std::size_t>(index) + 1);
    // The walk can hold fewer frames than its count says, so the index is checked again against
    // what was really collected.
    if (!walk || static_cast<std::size_t>(index) >= walk->frames.size()) return 1;
    const FrameFacts& frame = walk->frames[static_cast<std::size_t>(index)];
    info.width = frame.width;
    info.height = frame.height;
    info.pixelFormat = frame.pixelFormat;
    info.count = walk->count;
    return 0;
}

std::vector<ImageInfo> GetFramesInfo(std::string_view path, std::int32_t dimension) {
    std::vector<ImageInfo> frames;
    if (dimension < 0) return frames;
    if (IsMmpPath(path)) {
        const MmpDirectoryResult read = ReadMmpDirectory(path);
        if (!read.ok()) return frames;
        for (const MmpEntry& entry : read.directory) {
            ImageInfo& info = frames.emplace_back();
            DescribeEntry(entry, info);
            info.count = static_cast<std::int64_t>(read.directory.size());
        }
        return frames;
    }
    HeaderFacts facts;
    const int probed = ProbeImageHeader(path, facts);
    if (probed == -1) return frames;
    if (probed == 0) {
        frames.push_back({facts.width, facts.height, facts.pixelFormat, facts.count});
        return frames;
    }
    if (dimension > 2) return frames;
    // SIZE_MAX sets no limit on the frames, so the file is walked once instead of once per index.
    const std::shared_ptr<const FrameWalk> walk = WalkFrames(path, dimension, SIZE_MAX);
    if (!walk) return frames;
    frames.reserve(walk->frames.size());
    for (const FrameFacts& frame : walk->frames)
        frames.push_back({frame.width, frame.height, frame.pixelFormat, walk->count});
    return frames;
}

int GetObjectInfo(std::string_view objectPath, ImageInfo& info) {
    if (objectPath.empty()) return 1;
    const std::size_t separator = objectPath.find("::");
    if (separator == std::string_view::npos) return GetImageInfo(objectPath, 0, 0, info);
    const std::string_view file = objectPath.substr(0, separator);
    const std::string_view inner = objectPath.substr(separator + 2);
    if (EndsWithMmp(file)) {
        const MmpDirectoryResult read = ReadMmpDirectory(file);
        // An empty directory is refused here because an empty name below selects entry 0 without a
        // search.
        if (!read.ok() || read.directory.empty()) return 1;
        // A name the code page cannot hold names no image (rather than one called "?").
        const std::optional<std::string> name = platform::Utf8ToCp1251Exactly(inner);
        const int index = inner.empty() ? 0 : name ? FindMmpEntry(read.directory, *name) : -1;
        if (index < 0) return 1;
        DescribeEntry(read.directory[static_cast<std::size_t>(index)], info);
        // A named object is a single image, however many the MMP file holds.
        info.count = 1;
        return 0;
    }
    std::int32_t dimension = 0, frame = 0;
    if (!ParseFrameName(inner, dimension, frame)) return 1;
    return GetImageInfo(file, frame, dimension, info);
}

}  // namespace texorel
