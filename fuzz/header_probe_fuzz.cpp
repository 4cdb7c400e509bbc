// libFuzzer target of the BMP and JPEG header probe. Every input is an image file: it is written
// to a private folder and handed to SniffImageKind, ProbeImageHeader and the other header
// readers. A model worked out here from the raw bytes says what the sniff and the probe must
// answer; the other readers must merely keep to their contracts. abort() marks a broken
// invariant, so libFuzzer keeps the input.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "imaging/header_probe.h"

namespace {

using namespace texorel;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

std::uint32_t Be16(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 8 | b[at + 1];
}

// What the probe must answer for the bytes.
struct Expected {
    int result = -10;
    HeaderFacts facts;
};

Expected ModelBmp(const Bytes& b) {
    Expected e;
    e.result = -1;
    if (b.size() < 30) return e;  // width, height, planes and bit count end at byte 30
    static const struct {
        std::uint32_t bits;
        std::uint32_t format;
    } kDepths[] = {{1, 0x30101},  {4, 0x30402},  {8, 0x30803},
                   {16, 0x21006}, {24, 0x21808}, {32, 0x22009}};
    const std::uint32_t bits = b[28] | std::uint32_t{b[29]} << 8;
    for (const auto& depth : kDepths) {
        if (depth.bits != bits) continue;
        e.result = 0;
        e.facts.width = static_cast<std::int32_t>(Le32(b, 18));
        e.facts.height = static_cast<std::int32_t>(Le32(b, 22));
        e.facts.pixelFormat = depth.format;
        e.facts.count = 1;
    }
    return e;
}

// A baseline JPEG: SOI, an APPn segment first, EOI last, and a frame header (SOF0) reached by
// walking the segments by their lengths.
Expected ModelJpeg(const Bytes& b) {
    Expected e;
    const std::size_t size = b.size();
    if (size < 6 || b[size - 2] != 0xFF || b[size - 1] != 0xD9) return e;
    if (b[2] != 0xFF || b[3] < 0xE0 || b[3] > 0xEF) return e;
    std::uint64_t at = 4 + Be16(b, 4);
    while (at + 4 <= size) {
        if (b[at] != 0xFF) return e;
        if (b[at + 1] == 0xC0) {
            if (at + 9 > size) return e;
            e.result = 0;
            e.facts.height = static_cast<std::int32_t>(Be16(b, at + 5));
            e.facts.width = static_cast<std::int32_t>(Be16(b, at + 7));
            e.facts.pixelFormat = 0x21808;
            e.facts.count = 1;
            return e;
        }
        at += 2 + Be16(b, at + 2);
    }
    return e;
}

Expected Model(const Bytes& b) {
    if (b.size() < 4) return {-1, {}};
    if (b[0] == 'B' && b[1] == 'M') return ModelBmp(b);
    if (b[0] == 0xFF && b[1] == 0xD8) return ModelJpeg(b);
    return {};
}

int ModelSniff(const Bytes& b) {
    if (b.size() < 4) return -1;
    if (b[0] == 'B' && b[1] == 'M') return 1;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xE0 && b[3] <= 0xEF) return 1;
    return -10;
}

const std::string& InputPath() {
    static const std::string path =
        texorel::fuzz::PrivateFolder("header_probe_fuzz") + "/input.img";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, data + size);
    const std::string& path = InputPath();
    texorel::fuzz::WriteWholeFile(path, input);

    const int kind = SniffImageKind(path);
    CHECK(kind == 1 || kind == -1 || kind == -10);
    CHECK(kind == ModelSniff(input));

    HeaderFacts facts;
    const int result = ProbeImageHeader(path, facts);
    CHECK(result == 0 || result == -1 || result == -10);
    const Expected expected = Model(input);
    CHECK(result == expected.result);
    if (result == 0) {
        CHECK(facts.count == 1);
        CHECK(facts.width == expected.facts.width);
        CHECK(facts.height == expected.facts.height);
        CHECK(facts.pixelFormat == expected.facts.pixelFormat);
        CHECK(kind == 1);  // what the header answers is a kind that needs no decoder
    }

    // The other header readers only have to keep to their contracts on any bytes.
    const std::optional<FileHead> head = ReadFileHead(path);
    CHECK(head && head->fileSize == size && head->length == std::min<std::size_t>(size, 66));
    const bool present = BmpPixelsPresent(*head);
    if (size < 34 || input[0] != 'B' || input[1] != 'M') CHECK(present);
    const std::optional<std::array<std::uint32_t, 3>> masks = Bmp16ChannelMasks(*head);
    if (masks)
        CHECK(size >= 34 && input[0] == 'B' && input[1] == 'M' && input[28] == 16 &&
              input[29] == 0);
    const std::optional<bool> alpha = DeclaredAlpha(*head);
    if (alpha) CHECK(size >= 21 && input[0] == 'R' && input[8] == 'W' && input[12] == 'V');
    return 0;
}
