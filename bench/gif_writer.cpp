/*
 * Builds an animated GIF in memory and writes it out in pieces. Header, palette and loop block
 * come first, then a delay, a descriptor and pixel data per frame, and last the trailer byte. The
 * helpers append to one output vector, so the order of calls is the file's layout.
 */
#include "gif_writer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace texorel::bench {
namespace {

// Low byte first, as GIF stores its numbers: 300 becomes 0x2C, 0x01.
void Put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// LZW data of 8-bit indices without compression: 9-bit codes, each pixel a literal, and a clear
// code often enough that the decoder's table never grows past 9-bit codes.
void PutPixels(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& indices) {
    constexpr std::uint32_t kClear = 256, kEnd = 257;
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int held = 0;
    auto code = [&](std::uint32_t value) {
        bits |= value << held;
        held += 9;
        // At most 7 bits stay behind between calls, so no more than 16 are held. The clear code
        // 256 gives byte 0x00 and leaves one bit; index 5 then makes 1 + (5 << 1) = 11, byte 0x0B,
        // with 2 bits left.
        while (held >= 8) {
            data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // New table entries start at 258 and the first code after a clear adds none, so 250
        // literals reach entry 506, below the 512 where codes would widen.
        if (i % 250 == 0) code(kClear);
        code(indices[i]);
    }
    code(kEnd);
    if (held > 0) data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    out.push_back(8);  // the minimum code size
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
}

}  // namespace

bool WriteAnimatedGif(const std::string& path, int width, int height, int frames) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, width);
    Put16(out, height);
    out.insert(out.end(), {0xF7, 0, 0});  // a global table of 256 colours
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 7)});
    const char loop[] = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
    // The - 1 drops only the literal's own terminator; the last explicit zero ends the block.
    out.insert(out.end(), loop, loop + sizeof loop - 1);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    for (int f = 0; f < frames; ++f) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0, 1, 0, 0, 0});  // delay 1/100 s
        out.push_back(0x2C);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, width);
        Put16(out, height);
        out.push_back(0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indices[static_cast<std::size_t>(y * width + x)] =
                    static_cast<std::uint8_t>((x + 3 * y + f) % 256);
        PutPixels(out, indices);
        if (out.size() > (1 << 20)) {
            if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) return false;
            out.clear();
        }
    }
    out.push_back(0x3B);
    // fflush brings late write errors out here, since the result of the closing fclose is dropped.
    return std::fwrite(out.data(), 1, out.size(), file.get()) == out.size() &&
           std::fflush(file.get()) == 0;
}

}  // namespace texorel::bench
