/*
 * Builds test containers and BMP files in memory and writes them with ordinary streams. PlanImages
 * draws the kind, size, name and seed of the images; WriteContainer passes them to EntryBytes,
 * which derives the pixels from the seed and serialises an entry. The same arguments give the same
 * bytes, so changing the order or number of random draws changes the fixtures.
 */
#include "fixture_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

namespace crash {
namespace {

// Lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

std::uint64_t PerPixel(std::uint32_t kind) {
    return kind == 1 ? 1 : kind == 4 ? 3 : 4;
}

// One entry as the writer of the format lays it out.
std::string EntryBytes(const FixtureImage& image) {
    std::mt19937_64 random(image.seed);
    const std::uint64_t dataLength =
        std::uint64_t{image.width} * image.height * PerPixel(image.kind);
    // Between 1 and 256 colours. The draw happens only for kind 1 and comes before the pixel
    // draws.
    const std::uint32_t colours =
        image.kind == 1 ? 1 + static_cast<std::uint32_t>(random() % 256) : 0;
    std::string data(dataLength, '\0');
    // The checksum starts from these four values and adds the data bytes, wrapping at 32 bits. The
    // colour table is not part of it.
    std::uint32_t sum = image.kind + image.width + image.height + colours;
    for (std::uint64_t i = 0; i < dataLength; i += 8) {
        std::uint64_t word = random();
        // One 64-bit draw supplies eight bytes, lowest first. For 10 bytes the second draw
        // supplies only two.
        for (std::uint64_t j = i; j < std::min(dataLength, i + 8); ++j, word >>= 8) {
            auto byte = static_cast<unsigned char>(word);
            // Keeps the index below colours, so pixels refer only to table rows that are filled in
            // below.
            if (image.kind == 1) byte = static_cast<unsigned char>(byte % colours);
            data[j] = static_cast<char>(byte);
            sum += byte;
        }
    }
    std::string out;
    Put16(out, 2);
    Put32(out, sum);
    // The length counts what follows the name: 12 bytes for kind, width and height, the data, and
    // 256 * 3 = 768 table bytes for kind 1. A 10 by 10 image of kind 4 gives 12 + 300 = 312.
    Put32(out, static_cast<std::uint32_t>(12 + dataLength + (image.kind == 1 ? 768 : 0)));
    Put32(out, static_cast<std::uint32_t>(image.name.size()));
    out += image.name;
    Put32(out, image.kind);
    Put32(out, image.width);
    Put32(out, image.height);
    out += data;
    if (image.kind == 1) {
        // Distinct colours that are never all zero, so the count in use is plain to see.
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Starting at 1 matters where the third byte is zero: i = 63 gives c = 64 and the
            // bytes 0, 1, 0. Each byte stays within 0 to 63.
            const std::uint32_t c = i < colours ? i + 1 : 0;
            out.push_back(static_cast<char>(c & 63));
            out.push_back(static_cast<char>((c >> 6) & 63));
            out.push_back(static_cast<char>(i < colours ? 63 - (i & 63) : 0));
        }
    }
    return out;
}

}  // namespace

std::vector<FixtureImage> PlanImages(std::size_t count, std::uint64_t totalBytes,
                                     const std::string& prefix, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    // The max avoids a division by zero when count is 0; the result is then empty.
    const double average =
        static_cast<double>(totalBytes) / static_cast<double>(std::max<std::size_t>(count, 1));
    std::vector<FixtureImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        FixtureImage image;
        const std::uint32_t kinds[] = {1, 4, 5};
        image.kind = kinds[random() % 3];
        // The share runs from 0.25 to just under 1.75 and averages about 1, which keeps the sum
        // near totalBytes. For 64 MiB in 100 images, a draw of 500 gives share 1; kind 4 then gets
        // 223696 pixels, made 472 by 473.
        const double share = 0.25 + 1.5 * static_cast<double>(random() % 1000) / 1000.0;
        const double pixels =
            std::max(1.0, average * share / static_cast<double>(PerPixel(image.kind)));
        image.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::sqrt(pixels)));
        image.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(pixels / image.width));
        char number[24];
        // The number keeps names distinct within a plan, since the random suffix holds letters
        // only.
        std::snprintf(number, sizeof number, "%03zu", i);
        image.name = prefix + number;
        const std::size_t suffix = random() % 13;
        for (std::size_t j = 0; j < suffix; ++j)
            image.name.push_back(static_cast<char>('a' + random() % 26));
        image.seed = random();
        images.push_back(image);
    }
    return images;
}

bool WriteContainer(const std::string& path, const std::vector<FixtureImage>& images) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string count;
    Put32(count, static_cast<std::uint32_t>(images.size()));
    out << count;
    for (const FixtureImage& image : images)
        out << EntryBytes(image);
    // Closing flushes the buffer first, so the stream state returned below includes late write
    // errors.
    out.close();
    return static_cast<bool>(out);
}

bool WriteBmp(const std::string& path, std::uint32_t width, std::uint32_t height,
              std::uint64_t seed) {
    // Rows are padded to a multiple of four bytes. Width 5 needs 15 bytes and gets 16; with height
    // 2 the data is 32 bytes and the file 54 + 32 = 86.
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataLength = stride * height;
    std::string out;
    out += "BM";
    Put32(out, 54 + dataLength);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, dataLength);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    std::mt19937_64 random(seed);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < stride; ++x)
            out.push_back(x < width * 3 ? static_cast<char>(random()) : '\0');
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    return static_cast<bool>(file);
}

}  // namespace crash
