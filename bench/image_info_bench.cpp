// Times GetObjectInfo over many image files (PNG, JPEG and BMP of 256 x 256, written here with
// Qt's image writers) against ImageMagick's `identify -format '%w %h\n'` on the same files,
// checks that both report every file's size, and shows that the information paths decode no
// pixels: the calls into libpng and libjpeg are counted while the information is read, and the
// time of reading a file's information is set beside the time of decoding it.
//
//   image_info_bench [--dir DIR] [--files N] [--batch N] [--runs N] [--identify PATH] [--keep]
//
// The files go to DIR/image_info (DIR by default the build's bench-data folder) and are
// removed at the end unless --keep is given. identify gets --batch files a command line (default
// 500). After one warm-up pass over every file, each timing is the best of --runs runs (default
// 2). The exit status is 0 when both sides reported every file right and no pixels were decoded
// for information (whether or not the speed goal was met), 1 when not, 2 on a usage or setup
// error.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QImageWriter>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "imaging/decode.h"
#include "imaging/image_info.h"

extern char** environ;

// --- Counting the calls into the pixel decoders --------------------------------------------
// The program defines these libpng and libjpeg functions itself (its symbols are exported, see
// bench/CMakeLists.txt), so the image readers' calls land here first; each counts and forwards
// to the library's own function. The image readers resolve them when they are loaded, Qt's JPEG
// reader from a plugin whose libjpeg is not in the global scope, so the real functions are
// looked up in the libraries by name.

namespace {

using texorel::bench::BestOf;
using texorel::bench::Capture;
using texorel::bench::Seconds;

std::atomic<std::uint64_t> pngHeaderReads{0}, pngPixelReads{0};
std::atomic<std::uint64_t> jpegHeaderReads{0}, jpegPixelReads{0};

template <typename Fn>
Fn Real(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) handle = dlopen(library, RTLD_LAZY);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) {
        std::fprintf(stderr, "image_info_bench: %s not found in %s\n", name, library);
        std::abort();
    }
    Fn fn;
    static_assert(sizeof fn == sizeof symbol);
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

constexpr const char* kPng = "libpng16.so.16";
constexpr const char* kJpeg = "libjpeg.so.62";

}  // namespace

extern "C" {

void png_read_info(void* png, void* info) {
    static const auto real = Real<void (*)(void*, void*)>(kPng, "png_read_info");
    ++pngHeaderReads;
    real(png, info);
}
void png_read_row(void* png, unsigned char* row, unsigned char* display) {
    static const auto real =
        Real<void (*)(void*, unsigned char*, unsigned char*)>(kPng, "png_read_row");
    ++pngPixelReads;
    real(png, row, display);
}
void png_read_rows(void* png, unsigned char** rows, unsigned char** display, std::uint32_t n) {
    static const auto real = Real<void (*)(void*, unsigned char**, unsigned char**, std::uint32_t)>(
        kPng, "png_read_rows");
    ++pngPixelReads;
    real(png, rows, display, n);
}
void png_read_image(void* png, unsigned char** rows) {
    static const auto real = Real<void (*)(void*, unsigned char**)>(kPng, "png_read_image");
    ++pngPixelReads;
    real(png, rows);
}
int jpeg_read_header(void* cinfo, int requireImage) {
    static const auto real = Real<int (*)(void*, int)>(kJpeg, "jpeg_read_header");
    ++jpegHeaderReads;
    return real(cinfo, requireImage);
}
int jpeg_start_decompress(void* cinfo) {
    static const auto real = Real<int (*)(void*)>(kJpeg, "jpeg_start_decompress");
    ++jpegPixelReads;
    return real(cinfo);
}
unsigned jpeg_read_scanlines(void* cinfo, unsigned char** lines, unsigned maxLines) {
    static const auto real =
        Real<unsigned (*)(void*, unsigned char**, unsigned)>(kJpeg, "jpeg_read_scanlines");
    ++jpegPixelReads;
    return real(cinfo, lines, maxLines);
}

}  // extern "C"

namespace {

using namespace texorel;
namespace fs = std::filesystem;

constexpr int kSide = 256;
constexpr double kGoal = 20.0;  // times faster than identify
const char* const kFormats[] = {"png", "jpg", "bmp"};

struct Counts {
    std::uint64_t pngHeader, pngPixels, jpegHeader, jpegPixels;
};
Counts Snapshot() {
    return {pngHeaderReads.load(), pngPixelReads.load(), jpegHeaderReads.load(),
            jpegPixelReads.load()};
}
Counts Since(const Counts& before) {
    const Counts now = Snapshot();
    return {now.pngHeader - before.pngHeader, now.pngPixels - before.pngPixels,
            now.jpegHeader - before.jpegHeader, now.jpegPixels - before.jpegPixels};
}

// File i: a 256 x 256 picture that differs from file to file, in the format i % 3.
bool WriteImage(const std::string& path, int i, const char* format) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            line[x] = qRgb((x + i) & 255, (y * 3 + i / 7) & 255, ((x ^ y) + i * 13) & 255);
    }
    QImageWriter writer(QString::fromStdString(path), format);
    if (std::string(format) == "jpg") writer.setQuality(85);
    return writer.write(image);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: image_info_bench [--dir DIR] [--files N] [--batch N] [--runs N] "
                 "[--identify PATH] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TEXOREL_BENCH_DATA_DIR;
    std::string identify = "/usr/bin/identify";
    int files = 10000, batch = 500, runs = 2;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--files" && i + 1 < argc)
            files = std::atoi(argv[++i]);
        else if (arg == "--batch" && i + 1 < argc)
            batch = std::atoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--identify" && i + 1 < argc)
            identify = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else
            return Usage();
    }
    if (files < 3 || files > 1'000'000 || batch < 1 || runs < 1 || runs > 20) return Usage();
    if (access(identify.c_str(), X_OK) != 0) identify = "identify";

    std::error_code error;
    const std::string folder = fs::absolute(fs::path(dir) / "image_info").string();
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "image_info_bench: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 2;
    }
    auto cleanUp = [&] {
        if (!keep) fs::remove_all(folder, error);
    };

    // The files, each format a third of them.
    std::vector<std::string> paths;
    std::vector<std::string> byFormat[3];
    const auto writeStart = std::chrono::steady_clock::now();
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/img%06d.%s", i, kFormats[i % 3]);
        paths.push_back(folder + name);
        byFormat[i % 3].push_back(paths.back());
        if (!WriteImage(paths.back(), i, kFormats[i % 3])) {
            std::fprintf(stderr, "image_info_bench: cannot write %s\n", paths.back().c_str());
            cleanUp();
            return 2;
        }
    }
    const double writeSeconds = Seconds(std::chrono::steady_clock::now() - writeStart);

    // Our side: every file must report 256 x 256, 24-bit RGB, one image.
    auto infoPass = [](const std::vector<std::string>& list) {
        bool right = true;
        for (const std::string& path : list) {
            ImageInfo info;
            right &= GetObjectInfo(path, info) == 0 && info.width == kSide &&
                     info.height == kSide && info.count == 1 && info.pixelFormat == 0x21808;
        }
        return right;
    };
    bool oursRight = infoPass(paths);  // also the warm-up: every file is in the page cache now
    const Counts beforeInfo = Snapshot();
    const double oursSeconds = BestOf(
        runs, [&] { return infoPass(paths); }, oursRight);
    const Counts duringInfo = Since(beforeInfo);

    // identify, in command lines of `batch` files.
    auto identifyPass = [&] {
        std::size_t answered = 0;
        bool right = true;
        for (std::size_t first = 0; first < paths.size();
             first += static_cast<std::size_t>(batch)) {
            std::vector<std::string> args = {identify, "-format", "%w %h\n"};
            const std::size_t last =
                std::min(paths.size(), first + static_cast<std::size_t>(batch));
            args.insert(args.end(), paths.begin() + static_cast<std::ptrdiff_t>(first),
                        paths.begin() + static_cast<std::ptrdiff_t>(last));
            const std::optional<std::string> output = Capture(args);
            if (!output) return false;
            std::size_t start = 0;
            for (std::size_t end; (end = output->find('\n', start)) != std::string::npos;
                 start = end + 1) {
                ++answered;
                right &= output->compare(start, end - start, "256 256") == 0;
            }
        }
        return right && answered == paths.size();
    };
    bool identifyRight = true;
    const double identifySeconds = BestOf(runs, identifyPass, identifyRight);

    // Information against decoding, a format at a time.
    const char* const names[] = {"PNG", "JPEG", "BMP"};
    double infoPerFile[3], decodePerFile[3];
    Counts duringDecode[3];
    bool decodedRight = true;
    for (int f = 0; f < 3; ++f) {
        const std::vector<std::string>& list = byFormat[f];
        bool right = true;
        const double count = static_cast<double>(list.size());
        infoPerFile[f] = BestOf(
                             runs, [&] { return infoPass(list); }, right) /
                         count;
        oursRight &= right;
        const Counts before = Snapshot();
        decodePerFile[f] =
            BestOf(
                1,
                [&] {
                    bool all = true;
                    for (const std::string& path : list) {
                        std::unique_ptr<ImageBuffer> buffer;
                        all &= DecodeImageFile(path, 0, 0, buffer) == 0 && buffer->width == kSide;
                    }
                    return all;
                },
                decodedRight) /
            count;
        duringDecode[f] = Since(before);
    }
    cleanUp();

    const bool noPixels =
        duringInfo.pngPixels == 0 && duringInfo.jpegPixels == 0 && duringInfo.jpegHeader == 0;
    // The counting is shown to work when decoding reaches both libraries.
    const bool countersLive = duringDecode[0].pngPixels > 0 && duringDecode[1].jpegPixels > 0;
    const double ratio = identifySeconds / oursSeconds;

    std::printf(
        "\nimage information of %d files (%zu PNG, %zu JPEG, %zu BMP of %d x %d, "
        "written by Qt in %.1f s), best of %d runs\n",
        files, byFormat[0].size(), byFormat[1].size(), byFormat[2].size(), kSide, kSide,
        writeSeconds, runs);
    std::printf("  GetObjectInfo                  %9.3f s  %9.1f us a file\n", oursSeconds,
                oursSeconds * 1e6 / files);
    std::printf("  identify (%4d files a call)   %9.3f s  %9.1f us a file\n", batch,
                identifySeconds, identifySeconds * 1e6 / files);
    std::printf("  ratio: %.1f times faster than identify (goal >= %.0f): %s\n", ratio, kGoal,
                ratio >= kGoal ? "met" : "NOT met");
    std::printf("  every file 256 x 256: GetObjectInfo %s, identify %s\n", oursRight ? "yes" : "NO",
                identifyRight ? "yes" : "NO");
    std::printf(
        "\ncalls into the decoders during one timed information pass over the %d files "
        "(%d runs counted together)\n",
        files, runs);
    std::printf("  libpng:  header reads %8llu   pixel reads %8llu\n",
                static_cast<unsigned long long>(duringInfo.pngHeader),
                static_cast<unsigned long long>(duringInfo.pngPixels));
    std::printf("  libjpeg: header reads %8llu   pixel reads %8llu\n",
                static_cast<unsigned long long>(duringInfo.jpegHeader),
                static_cast<unsigned long long>(duringInfo.jpegPixels));
    std::printf(
        "  (BMP and baseline JPEG headers are read directly; PNG through Qt's reader, "
        "header only)\n");
    std::printf("\nper file, information against decoding (DecodeImageFile, one pass)\n");
    for (int f = 0; f < 3; ++f) {
        std::printf(
            "  %-4s  info %8.1f us   decode %8.1f us   (%5.0f times)   decoder calls "
            "while decoding: libpng %llu, libjpeg %llu\n",
            names[f], infoPerFile[f] * 1e6, decodePerFile[f] * 1e6,
            decodePerFile[f] / infoPerFile[f],
            static_cast<unsigned long long>(duringDecode[f].pngPixels),
            static_cast<unsigned long long>(duringDecode[f].jpegPixels));
    }
    std::printf("  information decoded no pixels: %s%s\n", noPixels ? "yes" : "NO",
                countersLive ? "" : " (but the call counting did not see the decoding either)");
    std::printf("  decoding verified: %s\n", decodedRight ? "yes" : "NO");
    return oursRight && identifyRight && decodedRight && noPixels && countersLive ? 0 : 1;
}
