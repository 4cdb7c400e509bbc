/*
 * Writes a container straight to a file descriptor: a four-byte entry count, then a head and the
 * pixel bytes of each entry. The pixels are generated first because the head holds their checksum.
 * Pixels depend only on the entry index and buffer size, so a checker can rebuild the expected
 * bytes without keeping a copy.
 */
#include "raw_container.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "mmp/format.h"

namespace texorel::bench {
namespace {

// Stores the lowest byte first: 0x01020304 becomes 04 03 02 01.
void PutU32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// write may take only part of the data, so the rest is offered again.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void FillPixels(std::vector<std::uint8_t>& data, std::uint32_t index) {
    // Adding 1 keeps entry 0 from starting at zero, where xorshift would stay.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (index + 1);
    for (std::size_t i = 0; i < data.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The last copy is cut to fit: 12 bytes take 8, then 4.
        std::memcpy(data.data() + i, &state, std::min<std::size_t>(8, data.size() - i));
    }
}

std::vector<std::uint8_t> EntryHead(const RawEntry& entry, const std::string& name,
                                    const std::vector<std::uint8_t>& pixels) {
    // The vector starts zeroed, so byte 1, which nothing sets, stays 0. With the name "a", kind
    // lands at offset 15.
    std::vector<std::uint8_t> head(kMmpEntryHeaderSize + name.size() + kMmpImageHeaderSize);
    head[0] = static_cast<std::uint8_t>(kMmpEntryTag);
    PutU32(&head[2],
           MmpChecksum(entry.kind, entry.side, entry.side, pixels.data(), pixels.size(), 0));
    PutU32(&head[6], BodySizeFor(entry.kind, entry.side, entry.side).value_or(0));
    PutU32(&head[10], static_cast<std::uint32_t>(name.size()));
    std::memcpy(&head[14], name.data(), name.size());
    PutU32(&head[14 + name.size()], entry.kind);
    PutU32(&head[18 + name.size()], entry.side);
    PutU32(&head[22 + name.size()], entry.side);
    return head;
}

bool WriteRawContainer(const std::string& path, const std::vector<RawEntry>& entries) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::uint8_t count[4];
    PutU32(count, static_cast<std::uint32_t>(entries.size()));
    bool ok = WriteAll(fd, count, 4);
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; ok && i < entries.size(); ++i) {
        pixels.resize(static_cast<std::size_t>(entries[i].DataLength()));
        FillPixels(pixels, i);
        const std::vector<std::uint8_t> head = EntryHead(entries[i], entries[i].name, pixels);
        ok = WriteAll(fd, head.data(), head.size()) && WriteAll(fd, pixels.data(), pixels.size());
    }
    // close comes first so that the descriptor is released even after a failed write.
    return ::close(fd) == 0 && ok;
}

}  // namespace texorel::bench
