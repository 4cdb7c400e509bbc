/*
 * Walks an MMP container from front to back: the count, then for each entry a header, the name,
 * the size fields, the pixels and, for kind 1, a palette. ParseContainer proves that a part lies
 * inside the bytes before it calls the small readers, which check no bounds themselves. Each entry
 * gets its checksum recomputed and two hashes taken, so that callers can compare entries without
 * keeping the pixels. The walk ends at the first fault, described in words, with the entries read
 * up to then kept. Reading from a file loads it whole and hands it to the same parser.
 */
#include "mmp_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace crash {
namespace {

// The sizes are 2 + 4 + 4 + 4 bytes.
constexpr std::uint64_t kHeaderLength = 14;  // tag, checksum, body size, name length
// These fields are counted in the stored body size, unlike the header and the name.
constexpr std::uint64_t kFieldsLength = 12;  // kind, width, height
// 256 colours of 3 bytes each.
constexpr std::uint64_t kPaletteLength = 768;

// Puts a little-endian value together byte by byte, so neither the host's byte order nor the
// alignment of the offset matters: 01 02 00 00 gives 513. The caller must have checked that four
// bytes are there.
std::uint32_t U32(std::string_view bytes, std::uint64_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t U16(std::string_view bytes, std::uint64_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Bytes per pixel of a kind; 0 for a value that is not a kind.
std::uint64_t BytesPerPixel(std::uint32_t kind) {
    switch (kind) {
        case 1:
            return 1;
        case 4:
            return 3;
        case 5:
            return 4;
        default:
            return 0;
    }
}

// Additive checksum of the data plus kind, width and height, and for the palette kind the number
// of palette entries in use (the entries up to the last one that is not all zero).
bool ChecksumMatches(std::string_view data, std::uint32_t stored, std::uint32_t kind,
                     std::uint32_t width, std::uint32_t height, std::string_view palette) {
    std::uint32_t sum = kind + width + height;
    // The cast makes a byte of 0xFF add 255 and not -1 where char is signed. The sum wraps at 32
    // bits, like the stored one.
    for (const char c : data)
        sum += static_cast<unsigned char>(c);
    // The other kinds pass an empty palette, so this return must come before the palette is
    // indexed.
    if (kind != 1) return sum == stored;
    std::uint32_t inUse = 0;
    // Ends as the index of the last non-zero entry plus one. If entry 8 is the last such entry,
    // inUse is 9, and a writer that also counted a black entry 9 is matched below at n = 10. An
    // all-zero palette leaves 0.
    for (std::uint32_t i = 0; i < 256; ++i) {
        if (palette[3 * i] != 0 || palette[3 * i + 1] != 0 || palette[3 * i + 2] != 0)
            inUse = i + 1;
    }
    // A palette whose colours in use include black ends earlier than the count the writer
    // added; any count from the last non-zero entry up to 256 is one the writer could have used.
    for (std::uint32_t n = inUse; n <= 256; ++n) {
        if (sum + n == stored) return true;
    }
    return false;
}

}  // namespace

std::uint64_t HashBytes(const void* data, std::size_t length) {
    // 64-bit multiply-and-rotate over 8-byte words; enough to tell entries apart in reports.
    const auto* p = static_cast<const unsigned char*>(data);
    // The length goes into the start value, so inputs of different length start from different
    // states.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ (length * 0xff51afd7ed558ccdull);
    std::size_t i = 0;
    // Whole words first, then the rest byte by byte: 20 bytes make two words and four single
    // bytes.
    for (; i + 8 <= length; i += 8) {
        std::uint64_t w;
        // Copied because the address may not be aligned for a 64-bit read. The word is in the
        // host's byte order, so hashes should be compared only between hosts of the same order.
        std::memcpy(&w, p + i, 8);
        h = (h ^ (w * 0x87c37b91114253d5ull)) * 0x4cf5ad432745937full;
        // A multiplication carries changes only towards the higher bits; the rotation brings them
        // back down for the next round.
        h = (h << 31) | (h >> 33);
    }
    for (; i < length; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

// wellFormed is set only after the last entry, so every early return leaves it false with a
// problem text. Throughout the walk the offset never exceeds the size, which keeps the
// subtractions below from wrapping.
ReadContainer ParseContainer(std::string_view bytes) {
    ReadContainer result;
    const std::uint64_t size = bytes.size();
    if (size < 4) {
        result.problem = "shorter than the 4-byte count";
        return result;
    }
    result.count = U32(bytes, 0);
    std::uint64_t at = 4;
    // The stored count only bounds the loop: a count far too large ends at the first header that
    // does not fit.
    for (std::uint32_t i = 0; i < result.count; ++i) {
        const std::string where = "entry " + std::to_string(i + 1) + " of " +
                                  std::to_string(result.count) + " at offset " +
                                  std::to_string(at) + ": ";
        if (size - at < kHeaderLength) {
            result.problem = where + "the file ends inside its header";
            return result;
        }
        if (U16(bytes, at) != 2) {
            result.problem = where + "its tag is " + std::to_string(U16(bytes, at)) + ", not 2";
            return result;
        }
        const std::uint32_t checksum = U32(bytes, at + 2);
        // Both lengths are widened to 64 bits, so adding the fixed lengths to a stored 0xFFFFFFFF
        // does not wrap.
        const std::uint64_t body = U32(bytes, at + 6);
        const std::uint64_t nameLength = U32(bytes, at + 10);
        if (size - at - kHeaderLength < nameLength + kFieldsLength) {
            result.problem = where + "the file ends inside its name or size fields";
            return result;
        }
        const std::uint64_t fields = at + kHeaderLength + nameLength;
        ReadEntry entry;
        entry.name.assign(bytes.data() + at + kHeaderLength, nameLength);
        entry.kind = U32(bytes, fields);
        entry.width = U32(bytes, fields + 4);
        entry.height = U32(bytes, fields + 8);
        entry.offset = at;
        const std::uint64_t perPixel = BytesPerPixel(entry.kind);
        if (perPixel == 0) {
            result.problem = where + "its kind " + std::to_string(entry.kind) + " is not 1, 4 or 5";
            return result;
        }
        const std::uint64_t data = std::uint64_t{entry.width} * entry.height * perPixel;
        // Rows carry no padding: a 2 x 2 image takes 12 + 4 + 768 = 784 bytes as kind 1 and 12 +
        // 12 = 24 as kind 4.
        const std::uint64_t expectedBody =
            kFieldsLength + data + (entry.kind == 1 ? kPaletteLength : 0);
        if (body != expectedBody) {
            result.problem = where + "its body size " + std::to_string(body) +
                             " disagrees with its kind and size (" + std::to_string(expectedBody) +
                             ")";
            return result;
        }
        // With an entry at 4, a name of 3 bytes, a body of 24 and a file of 40, 19 bytes remain
        // and the text reports 45 - 40 = 5 missing.
        if (size - at - kHeaderLength - nameLength < body) {
            result.problem = where + "the file ends inside its pixel data (" +
                             std::to_string(at + kHeaderLength + nameLength + body - size) +
                             " bytes missing)";
            return result;
        }
        entry.length = kHeaderLength + nameLength + body;
        const std::string_view pixels = bytes.substr(fields + kFieldsLength, data);
        const std::string_view palette =
            entry.kind == 1 ? bytes.substr(fields + kFieldsLength + data, kPaletteLength)
                            : std::string_view{};
        entry.checksumMatches =
            ChecksumMatches(pixels, checksum, entry.kind, entry.width, entry.height, palette);
        entry.entryHash = HashBytes(bytes.data() + at, entry.length);
        // Starts behind the name and leaves out the name's length, so a rename keeps this value
        // while entryHash changes. The stored checksum is mixed in because it lies in the header,
        // outside the hashed range.
        entry.payloadHash = HashBytes(bytes.data() + fields, body) ^ checksum;
        const bool checksumMatches = entry.checksumMatches;
        // Added before the checksum verdict, so an entry with a wrong checksum is still listed
        // with its hashes.
        result.entries.push_back(std::move(entry));
        if (!checksumMatches) {
            result.problem = where + "its checksum does not match its data";
            return result;
        }
        at += result.entries.back().length;
    }
    // Bytes after the last entry are reported but are no fault.
    result.trailing = size - at;
    result.wellFormed = true;
    return result;
}

ReadContainer ReadContainerFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReadContainer result;
        result.problem = "the file cannot be opened";
        return result;
    }
    // The buffer may go away on return, as the result holds copies of the names and no views.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseContainer(bytes);
}

}  // namespace crash
