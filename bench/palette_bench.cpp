// Times the 8-bit palette encoding of an image against ImageMagick's 256-colour quantisation and
// checks that every index equals the one of the direct nearest-colour search.
//
//   palette_bench IMAGE.ppm [--convert PATH] [--runs N]
//   palette_bench --make-ppm OUT.ppm WIDTH HEIGHT
//
// The input is a binary PPM (P6, maxval 255). The exit status is 0 when the indices are identical,
// 1 when they differ and 2 on a usage or input error.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "mmp/image_buffer.h"
#include "mmp/palette.h"

extern char** environ;

namespace {

using texorel::ImageBuffer;

// Bounds every number read from a PPM header, maxval included, and the sizes given on the command
// line. The largest image allowed takes 65535 * 65535 * 3 = 12,884,508,675 bytes, which is why
// byte counts are worked out in 64 bits.
constexpr std::uint32_t kMaxSide = 65535;

struct Ppm {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;  // 3 * width * height bytes
};

// Reads a binary PPM: "P6", width, height and maxval 255 as decimal numbers separated by
// whitespace (comments from '#' to the end of a line allowed between them), one whitespace byte,
// then exactly the pixel bytes (anything after them is ignored). Anything else is refused with a
// message in error.
std::optional<Ppm> ReadPpm(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    auto next = [&in]() { return in.get(); };
    // c is a one-byte lookahead shared with readNumber; it is an int so that EOF stays distinct
    // from every byte value.
    int c = next();
    if (c != 'P' || next() != '6') {
        error = path + ": not a binary PPM (P6) file";
        return std::nullopt;
    }
    c = next();
    // One header number: skips whitespace and comments first; the byte after the digits is left
    // in c.
    auto readNumber = [&](const char* what, std::uint32_t& value) {
        // Skipping a comment stops on its line end, which the next round takes as whitespace, so
        // comments and blanks may alternate freely. EOF leaves through the last branch and fails
        // the digit test below.
        for (;;) {
            if (c == '#') {
                while (c != '\n' && c != '\r' && c != EOF)
                    c = next();
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                c = next();
            } else {
                break;
            }
        }
        if (c < '0' || c > '9') {
            error = path + ": missing " + what + " in the PPM header";
            return false;
        }
        std::uint64_t v = 0;
        while (c >= '0' && c <= '9') {
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
            // Checked after every digit, so v never passes 65535 * 10 + 9 = 655,359 and cannot
            // overflow, however many digits the file holds.
            if (v > kMaxSide) {
                error = path + ": " + what + " too large in the PPM header";
                return false;
            }
            c = next();
        }
        value = static_cast<std::uint32_t>(v);
        return true;
    };
    Ppm ppm;
    std::uint32_t maxval = 0;
    // The order is that of the file, as each call goes on from the byte the last one left in c.
    // The first failure ends the chain and keeps its own message in error.
    if (!readNumber("width", ppm.width) || !readNumber("height", ppm.height) ||
        !readNumber("maxval", maxval)) {
        return std::nullopt;
    }
    if (ppm.width == 0 || ppm.height == 0) {
        error = path + ": the image has no pixels";
        return std::nullopt;
    }
    if (maxval != 255) {
        error = path + ": maxval " + std::to_string(maxval) + " is not supported (only 255)";
        return std::nullopt;
    }
    // c is the byte after maxval and has already been consumed, so the stream now stands on the
    // first pixel byte.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
        error = path + ": no whitespace after the PPM header";
        return std::nullopt;
    }
    // The file must hold the pixel bytes before they are allocated.
    const std::streamoff dataStart = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff fileEnd = in.tellg();
    const std::uint64_t dataSize = std::uint64_t{ppm.width} * ppm.height * 3;
    // A failed tellg gives -1, which the first two tests catch; they also keep the difference from
    // being negative before it is cast to unsigned.
    if (dataStart < 0 || fileEnd < dataStart ||
        static_cast<std::uint64_t>(fileEnd - dataStart) < dataSize) {
        error = path + ": the pixel data is cut short";
        return std::nullopt;
    }
    in.seekg(dataStart);
    ppm.rgb.resize(dataSize);
    if (!in.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(dataSize))) {
        error = path + ": cannot read the pixel data";
        return std::nullopt;
    }
    return ppm;
}

// A deterministic photo-like image: crossing colour gradients, two shaded discs and a little
// noise, with integer arithmetic only so that every machine makes the same bytes.
bool MakePpm(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    // The xorshift state must not be zero, or it would stay zero. It starts afresh in every call,
    // so the same size gives the same bytes.
    std::uint32_t state = 0x9E3779B9u;
    auto noise = [&state]() {  // xorshift32, -8..8
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 17) - 8;
    };
    const std::int64_t w = width, h = height;
    struct Disc {
        std::int64_t cx, cy, radius;
        int r, g, b;
    };
    // The radius is at least 1, because its square is a divisor below; a 1x1 image would otherwise
    // give 1 / 4 = 0. For 640x480 the first disc has its centre at (213, 240) and radius 120.
    const Disc discs[] = {
        {w / 3, h / 2, std::max<std::int64_t>(1, std::min(w, h) / 4), 230, 180, 60},
        {3 * w / 4, h / 3, std::max<std::int64_t>(1, std::min(w, h) / 6), 40, 90, 220}};
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            // Red grows from left to right, green from top to bottom, and blue falls from 255 at
            // the top left to 0 at the bottom right. The max keeps the divisor from being zero
            // when the image is a single pixel wide or high.
            int r = static_cast<int>(x * 255 / std::max<std::int64_t>(1, w - 1));
            int g = static_cast<int>(y * 255 / std::max<std::int64_t>(1, h - 1));
            int b = static_cast<int>(255 - (x + y) * 255 / std::max<std::int64_t>(1, w + h - 2));
            for (const Disc& d : discs) {
                const std::int64_t dx = x - d.cx, dy = y - d.cy;
                const std::int64_t d2 = dx * dx + dy * dy, r2 = d.radius * d.radius;
                if (d2 < r2) {
                    // Brighter towards the centre.
                    const int shade = static_cast<int>(64 + 192 * (r2 - d2) / r2);
                    // shade is 256 at the centre, which gives the full colour, and drops towards
                    // 64, a quarter of it, at the rim. With radius 120, a pixel 60 away has shade
                    // 64 + 192 * 10800 / 14400 = 208, so a red of 230 becomes 186. Where discs
                    // overlap, the later one in the array wins.
                    r = d.r * shade / 256;
                    g = d.g * shade / 256;
                    b = d.b * shade / 256;
                }
            }
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            // The noise can take a channel to -8 or 263, and without the clamp the cast would wrap
            // 263 to 7. One noise value is drawn per channel, in this order, so reordering these
            // lines changes the image.
            p[0] = static_cast<std::uint8_t>(std::clamp(r + noise(), 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + noise(), 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(b + noise(), 0, 255));
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a failed
    // open or write also shows up in that test.
    out.close();
    return static_cast<bool>(out);
}

// Expands the packed RGB triples to four bytes per pixel, placed by the library's channel offsets,
// with alpha set to opaque. The buffer holds four bytes per pixel even though bitsPerPixel says
// 24.
ImageBuffer ToImageBuffer(const Ppm& ppm) {
    ImageBuffer image;
    image.bitsPerPixel = 24;
    image.width = ppm.width;
    image.height = ppm.height;
    image.pixels.resize(std::size_t{ppm.width} * ppm.height * 4);
    for (std::size_t i = 0, n = std::size_t{ppm.width} * ppm.height; i < n; ++i) {
        image.pixels[4 * i + texorel::kRed] = ppm.rgb[3 * i];
        image.pixels[4 * i + texorel::kGreen] = ppm.rgb[3 * i + 1];
        image.pixels[4 * i + texorel::kBlue] = ppm.rgb[3 * i + 2];
        image.pixels[4 * i + texorel::kAlpha] = 255;
    }
    return image;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Best wall-clock time of runs calls, in milliseconds.
double BestOf(int runs, const std::function<void()>& work) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

// Runs a program with arguments (searched on PATH when it has no slash) and waits for it; true
// when it exits with status 0.
bool RunProgram(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which must outlive the spawn call. args must not
    // be empty, since argv[0] names the program.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No file actions are given, so the program shares this one's standard streams. The arguments
    // go to it without a shell, and paths with spaces need no quoting.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so only EINTR leads to another
    // try.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A child ended by a signal has no exit status and counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Best of three wall-clock times of `convert IMAGE -colors 256 -dither None OUT.bmp`; nothing
// when the program cannot be run or fails.
std::optional<double> TimeImageMagick(const std::string& convert, const std::string& image) {
    std::string dir = (std::filesystem::temp_directory_path() / "palette-bench-XXXXXX").string();
    // mkdtemp replaces the X characters inside dir itself, so the output path may be built only
    // after this call.
    if (!mkdtemp(dir.data())) return std::nullopt;
    const std::vector<std::string> args = {convert,   image,  "-colors",       "256",
                                           "-dither", "None", dir + "/out.bmp"};
    double best = std::numeric_limits<double>::infinity();
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // The time covers starting the process, reading the PPM and writing the BMP as well as the
        // quantisation. A failed run ends the loop, and its time is never returned.
        ok = RunProgram(args);
        best = std::min(best, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    // Runs after a failure too, and the error_code overload keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (!ok) return std::nullopt;
    return best;
}

// Returns the exit status for a usage error, so callers can return its result directly.
int Usage() {
    std::fprintf(stderr,
                 "usage: palette_bench IMAGE.ppm [--convert PATH] [--runs N]\n"
                 "       palette_bench --make-ppm OUT.ppm WIDTH HEIGHT\n");
    return 2;
}

// Accepts a whole decimal number from 1 to 65535 and leaves value untouched otherwise. main also
// uses it for --runs.
bool ParseSize(const char* text, std::uint32_t& value) {
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old value must be
    // wiped first.
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    // end equals text when there are no digits, and *end is not the terminator when something
    // follows them, as in "12x".
    if (errno != 0 || end == text || *end != '\0' || v == 0 || v > kMaxSide || text[0] == '-') {
        return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--make-ppm") == 0) {
        std::uint32_t width = 0, height = 0;
        if (argc != 5 || !ParseSize(argv[3], width) || !ParseSize(argv[4], height)) return Usage();
        if (!MakePpm(argv[2], width, height)) {
            std::fprintf(stderr, "palette_bench: cannot write %s\n", argv[2]);
            return 2;
        }
        return 0;
    }

    std::string imagePath, convert = "convert";
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        // An option without its value fails the i + 1 test here, falls through to the last branch
        // and gets the usage text; so does a second image path.
        if (std::strcmp(argv[i], "--convert") == 0 && i + 1 < argc) {
            convert = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            std::uint32_t n = 0;
            // ParseSize refuses 0, so BestOf gets at least one run and its result is finite.
            if (!ParseSize(argv[++i], n) || n > 1000) return Usage();
            runs = static_cast<int>(n);
        } else if (argv[i][0] != '-' && imagePath.empty()) {
            imagePath = argv[i];
        } else {
            return Usage();
        }
    }
    if (imagePath.empty()) return Usage();

    std::string error;
    const std::optional<Ppm> ppm = ReadPpm(imagePath, error);
    if (!ppm) {
        std::fprintf(stderr, "palette_bench: %s\n", error.c_str());
        return 2;
    }
    const ImageBuffer image = ToImageBuffer(*ppm);

    texorel::Palette8Encoding encoding;
    // Every run overwrites encoding, and the checks below look at the result of the last one.
    const double encodeMs = BestOf(runs, [&] { encoding = texorel::EncodePalette8(image); });

    // The reference: the palette on a fresh table, then per pixel the direct search (each
    // distinct cell searched once) or the exact lookup.
    texorel::PaletteTable table;
    double generateMs = 0, cubeMs = 0;
    int kind = -1;
    // A kind of 0 means the distributed palette, looked up by nearest colour; other values take
    // the exact lookup below. The filled table serves as the reference for all later checks.
    generateMs = BestOf(runs, [&] { kind = texorel::GeneratePalette(table, &image); });
    if (kind == 0) {
        std::uint8_t r6, g6, b6;
        cubeMs = BestOf(runs, [&] {
            // Marks the cube as stale so that every run fills it again; otherwise the later runs
            // would time a mere lookup and the best would say nothing about the fill.
            table.cubeValid = false;
            texorel::NearestPaletteIndex(table, 0, 0, 0, r6, g6, b6, true);
        });
    }
    // The whole lookup cube against the direct search of every one of its colours, which is also
    // what filling it without pruning would cost.
    bool cubeIdentical = true;
    double directFillMs = 0;
    if (kind == 0) {
        std::uint8_t r6, g6, b6;
        texorel::NearestPaletteIndex(table, 0, 0, 0, r6, g6, b6, true);
        std::vector<std::uint8_t> direct(texorel::kColourCells);
        directFillMs = BestOf(1, [&] {
            // Here the first component sits in the low six bits: a = r + 64 * g + 4096 * b, to
            // match the layout of table.cube. For example, a = 4097 gives the colour (4, 0, 4),
            // and the last cell gives (252, 252, 252).
            for (std::uint32_t a = 0; a < texorel::kColourCells; ++a) {
                direct[a] = static_cast<std::uint8_t>(texorel::NearestPaletteIndex(
                    table, static_cast<std::uint8_t>((a % 64) * 4),
                    static_cast<std::uint8_t>((a / 64 % 64) * 4),
                    static_cast<std::uint8_t>((a / 4096) * 4), r6, g6, b6, false));
            }
        });
        cubeIdentical = direct == table.cube;
    }

    // -1 marks a cell not searched yet; 16 bits leave room for it beside the indices 0 to 255.
    std::vector<std::int16_t> reference(texorel::kColourCells, -1);
    // The size test guards the indexing in the loop below. The palettes must match as well, since
    // equal indices mean the same colours only in equal palettes.
    bool identical = encoding.indices.size() == image.PixelCount() &&
                     encoding.palette == table.Bytes() &&
                     encoding.coloursInUse == table.colourCount;
    for (std::size_t i = 0; identical && i < image.PixelCount(); ++i) {
        const std::uint8_t* p = image.pixels.data() + 4 * i;
        // Packs the top six bits of each channel with red highest: (200, 100, 50) becomes 50, 25,
        // 12 and cell 50 * 4096 + 25 * 64 + 12 = 206,412. This order is the reverse of the cube's,
        // so cell must not be used to index table.cube.
        const std::uint32_t cell = (std::uint32_t{p[texorel::kRed]} >> 2 << 12) |
                                   (std::uint32_t{p[texorel::kGreen]} >> 2 << 6) |
                                   (std::uint32_t{p[texorel::kBlue]} >> 2);
        // The first pixel that falls in a cell sets the expected index for all later pixels of
        // that cell, so colours that differ only in their low two bits must get the same index.
        if (reference[cell] < 0) {
            int index;
            if (kind == 0) {
                std::uint8_t r6, g6, b6;
                index = texorel::NearestPaletteIndex(table, p[texorel::kRed], p[texorel::kGreen],
                                                     p[texorel::kBlue], r6, g6, b6, false);
            } else {
                index = texorel::ExactPaletteIndex(table, p[texorel::kRed], p[texorel::kGreen],
                                                   p[texorel::kBlue]);
                // A colour that the exact lookup does not find is expected to be encoded as 255.
                if (index < 0) index = 255;
            }
            reference[cell] = static_cast<std::int16_t>(index);
        }
        identical = encoding.indices[i] == reference[cell];
    }

    // Counted in a pass of its own because the comparison above stops at the first mismatch, while
    // this figure must cover the whole image.
    std::vector<bool> used(texorel::kColourCells, false);
    std::uint32_t distinct = 0;
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        const std::uint8_t* p = image.pixels.data() + 4 * i;
        const std::uint32_t cell = (std::uint32_t{p[texorel::kRed]} >> 2 << 12) |
                                   (std::uint32_t{p[texorel::kGreen]} >> 2 << 6) |
                                   (std::uint32_t{p[texorel::kBlue]} >> 2);
        if (!used[cell]) ++distinct;
        used[cell] = true;
    }
    std::printf("image: %s, %ux%u, %u distinct 6-bit colours\n", imagePath.c_str(), image.width,
                image.height, distinct);
    std::printf("palette: %s, %u entries in use\n", kind == 0 ? "distributed" : "exact",
                table.colourCount);
    std::printf("EncodePalette8 (best of %d):         %10.3f ms\n", runs, encodeMs);
    std::printf("  of which GeneratePalette:          %10.3f ms\n", generateMs);
    if (kind == 0) {
        std::printf("  lookup-cube fill alone:            %10.3f ms\n", cubeMs);
        std::printf("  (the cube by direct search:        %10.3f ms)\n", directFillMs);
    }
    // ImageMagick reads the original file, not the converted buffer. Its absence only drops the
    // comparison and leaves the exit status alone.
    const std::optional<double> magickMs = TimeImageMagick(convert, imagePath);
    if (magickMs) {
        std::printf("ImageMagick %s -colors 256 -dither None (best of 3): %10.3f ms\n",
                    convert.c_str(), *magickMs);
        // encodeMs covers the in-memory encoding alone, whereas the other time includes process
        // start and file access; 120 ms against 4 ms prints as 30.0x.
        std::printf("speed ratio (ImageMagick / EncodePalette8): %.1fx\n", *magickMs / encodeMs);
    } else {
        std::printf("ImageMagick: %s could not be run or failed; no comparison\n", convert.c_str());
    }
    if (kind == 0) {
        std::printf("lookup cube identical to direct search for all 262,144 colours: %s\n",
                    cubeIdentical ? "yes" : "no");
    }
    std::printf("indices identical to direct search: %s\n", identical ? "yes" : "no");
    // cubeIdentical stays true for an exact palette, so there the indices alone decide; the
    // timings never do.
    return identical && cubeIdentical ? 0 : 1;
}
