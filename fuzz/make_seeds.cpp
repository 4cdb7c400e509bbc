// Writes the seed corpus of mmp_fuzz: well-formed containers of the three coding kinds (made by
// the engine's own writer and by hand), and malformed ones, one fault each. With --dict it also
// writes a libFuzzer dictionary of the format's magic values.
//
//   mmp_make_seeds OUT-FOLDER [--dict FILE]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mmp/editing.h"
#include "mmp/image_buffer.h"

namespace {

using namespace texorel;
using Bytes = std::vector<std::uint8_t>;

// Shifting out the low byte first fixes the stored order as little-endian whatever the host's own
// byte order is: 2 becomes 02 00.
void Put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The defaults describe a well-formed 2 x 2 entry of kind 4, so a seed sets just the fields in
// which it differs. The designated initialisers in main must follow the order of these fields, so
// moving one here means moving it there too.
struct RawEntry {
    std::string name = "img";
    std::uint32_t kind = 4;
    std::uint32_t width = 2;
    std::uint32_t height = 2;
    std::uint16_t tag = 2;
    long bodySizeDelta = 0;  // added to the correct bodySize
    // Used for kind 1 alone. It must lie in 1..256: zero would divide by zero in Entry, and more
    // than 256 would write past the 768-byte palette.
    std::uint32_t colours = 2;
    std::uint8_t fill = 7;
};

// Kinds 2 and 3 fall through to 3 bytes per pixel, so their seeds still carry data that agrees
// with bodySize and the kind stays their single fault.
std::uint32_t BytesPer(std::uint32_t kind) {
    return kind == 1 ? 1 : kind == 4 ? 3 : kind == 5 ? 4 : 3;
}

// One entry written by hand, with a right checksum and bodySize unless told otherwise.
Bytes Entry(const RawEntry& e) {
    Bytes data(std::size_t{e.width} * e.height * BytesPer(e.kind));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(e.fill + i * 13);
    // Palette indices must stay below the number of colours in use. With 40 colours and fill 7,
    // the bytes 7, 20, 33, 46, 59, 72 become 7, 20, 33, 6, 19, 32.
    if (e.kind == 1)
        for (std::uint8_t& index : data)
            index = static_cast<std::uint8_t>(index % e.colours);
    // The sum covers kind, width, height and the data bytes, and for kind 1 the colour count, from
    // which a verifier can recover that count. The palette bytes are left out. The default entry
    // gives 4 + 2 + 2 + 942 = 950.
    std::uint32_t checksum = e.kind + e.width + e.height + (e.kind == 1 ? e.colours : 0);
    for (std::uint8_t byte : data)
        checksum += byte;
    // The 12 bytes are kind, width and height; the name is not counted. A 3 x 2 image of kind 1
    // gives 12 + 6 + 768 = 786. A negative delta also works, because the unsigned sum wraps and is
    // then cut to 32 bits.
    const auto body = static_cast<std::uint32_t>(12 + data.size() + (e.kind == 1 ? 768 : 0) +
                                                 static_cast<std::size_t>(e.bodySizeDelta));
    Bytes out;
    // Tag, checksum, bodySize and name length make a 14-byte header, with the name length at
    // offset 10. The seeds in main that patch or cut bytes rely on these offsets.
    Put16(out, e.tag);
    Put32(out, checksum);
    Put32(out, body);
    Put32(out, static_cast<std::uint32_t>(e.name.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    Put32(out, e.kind);
    Put32(out, e.width);
    Put32(out, e.height);
    out.insert(out.end(), data.begin(), data.end());
    if (e.kind == 1) {
        // The palette is stored at full size, with zeros past the colours in use. Components stay
        // below 64 because they are 6-bit values.
        Bytes palette(768, 0);
        for (std::uint32_t c = 0; c < e.colours; ++c)
            for (std::uint32_t k = 0; k < 3; ++k)
                palette[c * 3 + k] = static_cast<std::uint8_t>((c * 5 + k * 17) % 64);
        out.insert(out.end(), palette.begin(), palette.end());
    }
    return out;
}

// The count is written as given and never compared with the entries, which lets a seed claim too
// many or add loose bytes after the last one.
Bytes Container(std::uint32_t count, const std::vector<Bytes>& entries) {
    Bytes out;
    Put32(out, count);
    for (const Bytes& e : entries)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The pixels come from a fixed generator with wrapping unsigned arithmetic, so the same arguments
// give the same picture on every run.
std::unique_ptr<ImageBuffer> Picture(std::uint32_t bits, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t seed) {
    std::unique_ptr<ImageBuffer> image = ImageBuffer::Create(bits, width, height);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint8_t& byte : image->pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return image;
}

// A container written by the engine: the seeds then hold exactly what the program stores.
bool EngineSeed(const std::filesystem::path& folder, const std::string& file,
                const std::vector<std::uint32_t>& kinds, std::uint32_t side) {
    const std::filesystem::path path = folder / (file + ".mmp");
    if (!CreateEmptyMmp(path.string())) return false;
    std::uint32_t n = 0;
    for (std::uint32_t kind : kinds) {
        // Kind 5 needs a 32-bit picture, since a 24-bit one would be stored as kind 4. Width grows
        // by one and height by two per image, so a mixed seed with side 1 holds 1 x 1, 2 x 3, 3 x
        // 5 and 4 x 7.
        const std::unique_ptr<ImageBuffer> image =
            Picture(kind == 5 ? 32 : 24, side + n, side + 2 * n, kind * 100 + n);
        const std::string name = "tex_" + std::to_string(n) + "_k" + std::to_string(kind);
        // A successful append returns the new number of images, so the first must give 1, the
        // second 2 and so on.
        if (AppendMmpImage(path.string(), *image, name, kind) != static_cast<int>(n + 1))
            return false;
        ++n;
    }
    std::filesystem::rename(path, folder / file);  // no extension: the fuzzer picks any name
    return true;
}

bool WriteDictionary(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    // Backslashes are doubled so that the file holds the text \x02, which libFuzzer itself
    // decodes. Numbers are little-endian: body_palette_1x1 is 0x030d = 781, that is 12 + 1 + 768.
    out << "# Magic values of the MMP container format.\n"
           "tag=\"\\x02\\x00\"\n"
           "kind_palette=\"\\x01\\x00\\x00\\x00\"\n"
           "kind_rgb=\"\\x04\\x00\\x00\\x00\"\n"
           "kind_rgba=\"\\x05\\x00\\x00\\x00\"\n"
           "not_kind_2=\"\\x02\\x00\\x00\\x00\"\n"
           "not_kind_3=\"\\x03\\x00\\x00\\x00\"\n"
           "palette_size=\"\\x00\\x03\\x00\\x00\"\n"
           "body_palette_1x1=\"\\x0d\\x03\\x00\\x00\"\n"
           "body_rgb_1x1=\"\\x0f\\x00\\x00\\x00\"\n"
           "body_rgba_1x1=\"\\x10\\x00\\x00\\x00\"\n"
           "body_empty=\"\\x0c\\x00\\x00\\x00\"\n"
           "max=\"\\xff\\xff\\xff\\xff\"\n"
           "sign=\"\\x00\\x00\\x00\\x80\"\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--dict") == 0)) {
        std::fprintf(stderr, "usage: mmp_make_seeds OUT-FOLDER [--dict FILE]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "mmp_make_seeds: cannot create %s\n", argv[1]);
        return 1;
    }

    int written = 0;
    bool ok = true;
    auto seed = [&](const std::string& name, const Bytes& bytes) {
        // The write stands before "&& ok" so that it still runs after an earlier failure; the
        // other way round, one failure would skip all later seeds.
        ok = WriteBytes(folder / name, bytes) && ok;
        ++written;
    };

    // Written by the engine.
    ok = EngineSeed(folder, "engine-kind1", {1}, 3) && ok;
    ok = EngineSeed(folder, "engine-kind4", {4}, 2) && ok;
    ok = EngineSeed(folder, "engine-kind5", {5}, 2) && ok;
    ok = EngineSeed(folder, "engine-mixed", {4, 1, 5, 4}, 1) && ok;
    // EngineSeed does not go through the lambda, so its four calls are counted here by hand.
    written += 4;

    // Well-formed, by hand.
    seed("empty", Container(0, {}));
    // The count says zero, so the five bytes belong to no entry.
    seed("empty-with-trailing", Container(0, {{1, 2, 3, 4, 5}}));
    RawEntry k1{.name = "p", .kind = 1, .width = 3, .height = 2, .colours = 40};
    RawEntry k4{.name = "rgb", .kind = 4, .width = 2, .height = 2};
    RawEntry k5{.name = "rgba", .kind = 5, .width = 2, .height = 1};
    // A width of zero leaves no pixel data and a bodySize of just 12, which is still well-formed.
    RawEntry zero{.name = "zero", .kind = 4, .width = 0, .height = 5};
    RawEntry noName{.name = "", .kind = 5, .width = 1, .height = 1};
    seed("hand-three-kinds", Container(3, {Entry(k1), Entry(k4), Entry(k5)}));
    seed("hand-zero-size", Container(2, {Entry(zero), Entry(noName)}));
    RawEntry upper = k4;
    upper.name = "RGB";
    // Holds one name that differs in case alone and one exact duplicate, to exercise name lookup.
    seed("hand-case-names", Container(3, {Entry(k4), Entry(upper), Entry(k4)}));
    Bytes trailing = Container(2, {Entry(k4), Entry(k5)});
    trailing.insert(trailing.end(), {9, 9, 9, 9, 9, 9, 9});
    seed("hand-trailing", trailing);
    Bytes cutData = Container(2, {Entry(k4), Entry(k1)});
    // 700 is less than the 768 palette bytes, so 68 of them remain and every header and pixel is
    // intact.
    cutData.resize(cutData.size() - 700);  // the last entry's palette is cut short
    seed("hand-cut-last-data", cutData);
    Bytes cutPixels = Container(1, {Entry(k5)});
    cutPixels.resize(cutPixels.size() - 3);
    seed("hand-cut-pixels", cutPixels);

    // Malformed, one fault each.
    seed("short-0", {});
    seed("short-3", {0, 0, 0});
    seed("count-too-large", Container(3, {Entry(k4), Entry(k5)}));
    RawEntry badTag = k4;
    badTag.tag = 3;
    seed("bad-tag", Container(2, {Entry(k4), Entry(badTag)}));
    RawEntry kind2 = k4;
    kind2.kind = 2;
    seed("kind-2", Container(2, {Entry(k5), Entry(kind2)}));
    RawEntry kind3 = k4;
    kind3.kind = 3;
    seed("kind-3", Container(1, {Entry(kind3)}));
    RawEntry badBody = k5;
    // The stored bodySize is 24 where 12 + 8 = 20 is right; the data itself keeps its true length.
    badBody.bodySizeDelta = 4;
    seed("body-size-mismatch", Container(2, {Entry(badBody), Entry(k4)}));
    Bytes longName = Container(1, {Entry(k4)});
    // Skips the 4-byte count and then 10 header bytes to reach the lowest byte of the name length.
    // Together with the next line it turns 3 into 0x7f0000ff, still positive as a signed number.
    longName[4 + 10] = 0xff;
    longName[4 + 13] = 0x7f;  // a name length far beyond the file
    seed("name-too-long", longName);
    Bytes cutHeader = Container(1, {Entry(k4)});
    // Keeps the count, the header, the name "rgb", the whole kind and two of the width's four
    // bytes.
    cutHeader.resize(4 + 14 + 3 + 6);  // inside the kind, width and height
    seed("cut-image-header", cutHeader);
    Bytes huge = Container(1, {Entry(k5)});
    // The terms are count, header, the name "rgba", kind, and the highest byte of the width. A
    // name of another length would move the target.
    huge[4 + 14 + 4 + 4 + 3] =
        0xff;  // width 0xff000002: the data far beyond the file, bodySize wrong
    seed("huge-width", huge);

    if (argc == 4) ok = WriteDictionary(argv[3]) && ok;
    if (!ok) {
        std::fprintf(stderr, "mmp_make_seeds: could not write every seed\n");
        return 1;
    }
    std::printf("mmp_make_seeds: %d seeds in %s\n", written, argv[1]);
    return 0;
}
