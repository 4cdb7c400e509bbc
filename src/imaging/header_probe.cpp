#include "imaging/header_probe.h"

#include <cstdlib>
#include <optional>
#include <set>

#include "imaging/pixel_format.h"
#include "platform/file.h"

namespace texorel {
namespace {

bool IsJpegStart(const std::uint8_t* b) {
    return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xE0 && b[3] <= 0xEF;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint32_t Be16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 8 | p[1];
}

int ProbeBmp(const platform::File& file, HeaderFacts& facts) {
    std::uint8_t header[12];  // width, height, planes, bit count from offset 18
    if (!file.ReadExactAt(18, header, sizeof header)) return -1;
    std::uint32_t format = 0;
    switch (header[10] | header[11] << 8) {
        case 1:
            format = kFormat1Indexed;
            break;
        case 4:
            format = kFormat4Indexed;
            break;
        case 8:
            format = kFormat8Indexed;
            break;
        case 16:
            format = kFormat16Rgb565;
            break;
        case 24:
            format = kFormat24Rgb;
            break;
        case 32:
            format = kFormat32Rgb;
            break;
        default:
            return -1;
    }
    facts.width = static_cast<std::int32_t>(Le32(header));
    facts.height = static_cast<std::int32_t>(Le32(header + 4));
    facts.pixelFormat = format;
    facts.count = 1;
    return 0;
}

// Walks the segments of a JPEG file to its baseline frame header. Every step moves forward by at
// least the two marker bytes, and every read must lie inside the file, so the walk ends at the
// file's end at the latest.
int ProbeJpeg(const platform::File& file, std::uint64_t size, HeaderFacts& facts) {
    std::uint8_t bytes[4];
    if (size < 6 || !file.ReadExactAt(size - 2, bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD9)
        return -10;
    if (!file.ReadExactAt(2, bytes, 4) || bytes[0] != 0xFF || bytes[1] < 0xE0 || bytes[1] > 0xEF)
        return -10;
    std::uint64_t position = 4 + Be16(bytes + 2);
    while (position + 4 <= size) {
        if (!file.ReadExactAt(position, bytes, 4) || bytes[0] != 0xFF) return -10;
        const std::uint32_t length = Be16(bytes + 2);
        if (bytes[1] == 0xC0) {
            std::uint8_t frame[5];  // precision, lines, samples per line
            if (!file.ReadExactAt(position + 4, frame, sizeof frame)) return -10;
            facts.height = static_cast<std::int32_t>(Be16(frame + 1));
            facts.width = static_cast<std::int32_t>(Be16(frame + 3));
            facts.pixelFormat = kFormat24Rgb;
            facts.count = 1;
            return 0;
        }
        position += 2 + length;
    }
    return -10;
}

// The indexed code of a palette of `bits` bits per pixel. There is no 2-bit code: such an image
// is reported with the smallest indexed code that holds its indices.
std::optional<std::uint32_t> IndexedFormat(std::uint32_t bits) {
    switch (bits) {
        case 1:
            return kFormat1Indexed;
        case 2:
        case 4:
            return kFormat4Indexed;
        case 8:
            return kFormat8Indexed;
        default:
            return std::nullopt;
    }
}

// The codes of the first `pages` pages of a TIFF file: a palette page (one sample a pixel, no
// extra samples) and a bilevel page (one bit, one sample) are indexed. The walk over the page
// directories stops at the first that cannot be read or that was seen before.
void TiffPageFormats(const platform::File& file, bool bigEndian,
                     std::vector<std::optional<std::uint32_t>>& codes) {
    constexpr std::uint32_t kMostEntries = 4096;  // far more tags than any page has
    auto u16 = [bigEndian](const std::uint8_t* p) {
        return bigEndian ? Be16(p) : std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
    };
    auto u32 = [bigEndian](const std::uint8_t* p) {
        return bigEndian ? Be16(p) << 16 | Be16(p + 2) : Le32(p);
    };
    std::uint8_t word[4];
    if (!file.ReadExactAt(4, word, 4)) return;
    std::uint64_t offset = u32(word);
    std::set<std::uint64_t> seen;
    std::vector<std::uint8_t> entries;
    for (std::size_t page = 0; page < codes.size() && offset != 0; ++page) {
        if (!seen.insert(offset).second || !file.ReadExactAt(offset, word, 2)) return;
        const std::uint32_t count = u16(word);
        if (count > kMostEntries) return;
        entries.resize(std::size_t{count} * 12 + 4);
        if (!file.ReadExactAt(offset + 2, entries.data(), entries.size())) return;
        std::uint32_t bits = 1, photometric = UINT32_MAX, samples = 1;
        bool extraSamples = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = entries.data() + std::size_t{i} * 12;
            const std::uint32_t type = u16(entry + 2);
            // Only the first value of a tag counts here; SHORT values stand at the start of
            // the value field, LONG values fill it.
            const std::uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
            switch (u16(entry)) {
                case 258:
                    bits = u32(entry + 4) == 1 ? value : 0;  // one value for one sample
                    break;
                case 262:
                    photometric = value;
                    break;
                case 277:
                    samples = value;
                    break;
                case 338:
                    extraSamples = true;
                    break;
                default:
                    break;
            }
        }
        if (samples == 1 && !extraSamples) {
            if (photometric == 3) codes[page] = IndexedFormat(bits);
            if ((photometric == 0 || photometric == 1) && bits == 1) codes[page] = kFormat1Indexed;
        }
        offset = u32(entries.data() + std::size_t{count} * 12);
    }
}

}  // namespace

std::vector<std::optional<std::uint32_t>> DeclaredPixelFormats(std::string_view path,
                                                               std::size_t frames) {
    std::vector<std::optional<std::uint32_t>> codes(frames);
    const std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::ReadShared);
    std::uint8_t h[26];
    if (frames == 0 || !file || !file->ReadExactAt(0, h, 8)) return codes;
    if (h[0] == 'G' && h[1] == 'I' && h[2] == 'F' && h[3] == '8') {
        // The GIF decoder composes frames onto a 32-bit canvas; the file holds palette indices.
        codes.assign(frames, kFormat8Indexed);
    } else if (h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
        // A palette image with transparent entries is still an indexed image.
        if (file->ReadExactAt(8, h + 8, 18) && h[12] == 'I' && h[13] == 'H' && h[14] == 'D' &&
            h[15] == 'R' && h[25] == 3)
            codes[0] = IndexedFormat(h[24]);
    } else if ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
               (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42)) {
        TiffPageFormats(*file, h[0] == 'M', codes);
    }
    return codes;
}

std::optional<FileHead> ReadFileHead(std::string_view path) {
    const std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::ReadShared);
    const std::optional<std::uint64_t> size = file ? file->Size() : std::nullopt;
    if (!size) return std::nullopt;
    FileHead head;
    head.fileSize = *size;
    head.length = file->ReadAt(0, head.bytes.data(), head.bytes.size());
    return head;
}

bool BmpPixelsPresent(const FileHead& head) {
    const std::uint8_t* h = head.bytes.data();
    if (head.length < 34 || h[0] != 'B' || h[1] != 'M') return true;
    const std::uint64_t dataOffset = Le32(h + 10);
    std::uint64_t width = 0, height = 0, bits = 0;
    if (Le32(h + 14) == 12) {  // the old OS/2 header: 16-bit sizes, never compressed
        width = h[18] | h[19] << 8;
        height = h[20] | h[21] << 8;
        bits = h[24] | h[25] << 8;
    } else {
        const std::uint32_t compression = Le32(h + 30);
        if (compression != 0 && compression != 3 && compression != 6) return true;  // RLE, JPEG..
        const auto signedHeight = static_cast<std::int32_t>(Le32(h + 22));
        width = static_cast<std::uint32_t>(
            std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(Le32(h + 18)))));
        height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(signedHeight)));
        bits = h[28] | h[29] << 8;
    }
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;  // below 2^48
    if (dataOffset > head.fileSize) return false;
    return rowBytes == 0 || height <= (head.fileSize - dataOffset) / rowBytes;
}

std::optional<std::array<std::uint32_t, 3>> Bmp16ChannelMasks(const FileHead& head) {
    const std::uint8_t* h = head.bytes.data();
    if (head.length < 34 || h[0] != 'B' || h[1] != 'M' || Le32(h + 14) < 40) return std::nullopt;
    if ((h[28] | h[29] << 8) != 16) return std::nullopt;
    const std::uint32_t compression = Le32(h + 30);
    if (compression == 0) return std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F};
    // The masks follow a 40-byte header, and lie at the same place inside a longer one.
    if ((compression == 3 || compression == 6) && head.length == head.bytes.size())
        return std::array<std::uint32_t, 3>{Le32(h + 54), Le32(h + 58), Le32(h + 62)};
    return std::nullopt;
}

std::optional<bool> DeclaredAlpha(const FileHead& head) {
    const std::uint8_t* h = head.bytes.data();
    if (head.length < 21) return std::nullopt;
    auto is = [h](std::size_t at, const char* tag) {
        return h[at] == tag[0] && h[at + 1] == tag[1] && h[at + 2] == tag[2] && h[at + 3] == tag[3];
    };
    if (!is(0, "RIFF") || !is(8, "WEBP") || !is(12, "VP8X")) return std::nullopt;
    return (h[20] & 0x10) != 0;
}

int SniffImageKind(std::string_view path) {
    const std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::ReadShared);
    std::uint8_t start[4];
    if (!file || !file->ReadExactAt(0, start, 4)) return -1;
    return (start[0] == 'B' && start[1] == 'M') || IsJpegStart(start) ? 1 : -10;
}

int ProbeImageHeader(std::string_view path, HeaderFacts& facts) {
    const std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::ReadShared);
    std::uint8_t start[4];
    if (!file || !file->ReadExactAt(0, start, 4)) return -1;
    if (start[0] == 'B' && start[1] == 'M') return ProbeBmp(*file, facts);
    if (start[0] == 0xFF && start[1] == 0xD8) {
        const std::optional<std::uint64_t> size = file->Size();
        return size ? ProbeJpeg(*file, *size, facts) : -10;
    }
    return -10;  // GIF and everything else
}

}  // namespace texorel
