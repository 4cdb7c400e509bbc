/*
 * Goes through an MMP file entry by entry, checking each header before its sizes are used to find
 * the next one. WalkMmp stops at the first fault and leaves its kind, place and offending value in
 * the result, which DescribeMmpFault turns into words. Entries that pass go to the visitor at
 * once, so it may already have seen some when a later one fails.
 */
#include "mmp/walker.h"

#include <cstring>
#include <vector>

namespace texorel {
namespace {

// Reads little-endian whatever the host's byte order: 2C 01 00 00 gives 44 + 256 = 300. Each byte
// is widened before its shift, because a byte promoted to int would overflow at << 24 from 128 up.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

}  // namespace

MmpWalkResult WalkMmp(const platform::File& file, std::uint64_t fileSize, bool readNames,
                      const std::function<void(const MmpWalkEntry&)>& visit) {
    MmpWalkResult result;
    std::uint8_t countBytes[4];
    if (!file.ReadExactAt(0, countBytes, 4)) {
        result.fault = MmpFault::ShortCount;
        return result;
    }
    result.count = U32(countBytes);

    // One item serves the whole walk and is overwritten by the next entry, so a visitor that needs
    // it later must copy it.
    MmpWalkEntry item;
    std::vector<std::uint8_t> nameAndHeader;
    std::uint64_t position = 4;
    for (std::uint64_t i = 0; i < result.count; ++i) {
        // The place is set before anything is read, so fail has to add only the kind and the
        // value.
        result.entryIndex = i;
        result.offset = position;
        auto fail = [&result](MmpFault fault, std::uint32_t value = 0) {
            result.fault = fault;
            result.value = value;
            return result;
        };
        // Every entry takes at least 26 bytes, so a count larger than the file can hold ends here
        // after at most fileSize / 26 rounds.
        std::uint8_t header[kMmpEntryHeaderSize];
        if (position >= fileSize || !file.ReadExactAt(position, header, sizeof header))
            return fail(MmpFault::ShortEntryHeader);
        const auto tag = static_cast<std::uint16_t>(header[0] | header[1] << 8);
        if (tag != kMmpEntryTag) return fail(MmpFault::BadTag, tag);
        item.checksum = U32(header + 2);
        item.bodySize = U32(header + 6);
        const std::uint32_t nameLength = U32(header + 10);

        // The name and the image header must lie inside the file before anything is allocated
        // for them.
        const std::uint64_t namePosition = position + kMmpEntryHeaderSize;
        // Summed in 64 bits, since a name length near 4 GiB plus the image header would wrap in
        // 32.
        const std::uint64_t wanted = std::uint64_t{nameLength} + kMmpImageHeaderSize;
        // The min keeps the unsigned subtraction from wrapping when namePosition lies past
        // fileSize; the room left is then 0 and the entry fails.
        if (wanted > fileSize - std::min(fileSize, namePosition))
            return fail(MmpFault::ShortImageHeader);
        std::uint8_t image[kMmpImageHeaderSize];
        if (readNames) {
            nameAndHeader.resize(static_cast<std::size_t>(wanted));
            if (!file.ReadExactAt(namePosition, nameAndHeader.data(), nameAndHeader.size()))
                return fail(MmpFault::ShortImageHeader);
            item.entry.name.assign(reinterpret_cast<const char*>(nameAndHeader.data()), nameLength);
            std::memcpy(image, nameAndHeader.data() + nameLength, sizeof image);
        } else {
            item.entry.name.clear();
            if (!file.ReadExactAt(namePosition + nameLength, image, sizeof image))
                return fail(MmpFault::ShortImageHeader);
        }
        item.entry.kind = U32(image);
        item.entry.width = U32(image + 4);
        item.entry.height = U32(image + 8);
        item.entry.offset = position;
        if (!IsMmpKind(item.entry.kind)) return fail(MmpFault::BadKind, item.entry.kind);
        const std::optional<std::uint32_t> body =
            BodySizeFor(item.entry.kind, item.entry.width, item.entry.height);
        // A width and height for which BodySizeFor gives nothing count as a mismatch too.
        if (!body || *body != item.bodySize) return fail(MmpFault::BodySizeMismatch, item.bodySize);

        if (visit) visit(item);
        // bodySize includes the image header: an entry at 4 with a 5-byte name and bodySize 100
        // has its name at 18, its image header at 23 and its end at 123.
        position = namePosition + nameLength + item.bodySize;
        result.end = position;
    }
    result.entryIndex = result.count;
    return result;
}

std::string DescribeMmpFault(const MmpWalkResult& result) {
    // The index counts from 0 but is shown from 1, so index 2 reads as entry 3.
    const std::string where = "entry " + std::to_string(result.entryIndex + 1) + " at offset " +
                              std::to_string(result.offset) + ": ";
    switch (result.fault) {
        case MmpFault::None:
            return "well-formed";
        case MmpFault::ShortCount:
            return "shorter than the 4-byte image count";
        case MmpFault::ShortEntryHeader:
            return where + "the file ends before the entry (the count promises " +
                   std::to_string(result.count) + " images)";
        case MmpFault::BadTag:
            return where + "entry tag is " + std::to_string(result.value) + " instead of 2";
        case MmpFault::ShortImageHeader:
            return where + "the file ends inside the name or the image header";
        case MmpFault::BadKind:
            return where + "unknown coding kind " + std::to_string(result.value);
        case MmpFault::BodySizeMismatch:
            return where + "body size " + std::to_string(result.value) +
                   " does not match the kind, width and height";
    }
    return where + "malformed";
}

}  // namespace texorel
