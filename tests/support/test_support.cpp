/*
 * Gives tests surroundings of their own and files made byte by byte. The scoped types change
 * folders, environment or user in the constructor and undo it in the destructor, so their
 * lifetimes must nest. The builders stack up: PutU16 and PutU32 append little-endian numbers,
 * EntryBytes makes one entry from them, and MmpBytes joins entries behind a count.
 */
#include "support/test_support.h"

#include <stdlib.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "mmp/format.h"
#include "platform/drive_map.h"

namespace texorel::test {

TempDir::TempDir() {
    // mkdtemp writes the final name over the six X in place, so it needs a string it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "texorel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, removal does not throw; an exception leaving a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

OrdinaryUser::OrdinaryUser(const TempDrives& drives) {
    // Without root the permissions already apply, and there is nothing to switch or put back.
    if (::geteuid() != 0) return;
    ::chmod(drives.path().c_str(), 0755);
    // The chmod has to come before the switch: mkdtemp makes its folder with mode 0700, and the
    // new user could neither enter it nor change its mode.
    constexpr uid_t kNobody = 65534;
    ::setfsuid(kNobody);
    switched_ = true;
}

OrdinaryUser::~OrdinaryUser() {
    if (switched_) ::setfsuid(0);
}

TempDrives::TempDrives() {
    std::filesystem::create_directories(dir_.path() + "/c");
    std::filesystem::create_directories(dir_.path() + "/d");
    const std::string drives = "C=" + dir_.path() + "/c;D=" + dir_.path() + "/d";
    ::setenv("TEXOREL_DRIVES", drives.c_str(), 1);
    platform::ReloadDrives();
}

TempDrives::~TempDrives() {
    ::unsetenv("TEXOREL_DRIVES");
    // Runs before dir_ is destroyed, so the drives are reloaded while their folders still exist.
    platform::ReloadDrives();
}

std::string TempDrives::Native(const std::string& programPath) {
    // Throws when the program path has no native path, which fails the test at once.
    return platform::NativePath(programPath).value();
}

void TempDrives::Write(const std::string& programPath, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path native = Native(programPath);
    std::filesystem::create_directories(native.parent_path());
    WriteBytes(native.string(), bytes);
}

// Only the pointer to the name is kept, so the name must outlive the object, as a literal does.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer. A variable that was unset leaves
    // old_ empty and is later removed, not set to "".
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

// Reading this file counts too, so a difference between two calls includes a few bytes of the
// measuring itself.
std::uint64_t BytesReadSoFar() {
    std::ifstream in("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    while (in >> field >> value)
        if (field == "rchar:") return value;
    throw std::runtime_error("no rchar in /proc/self/io");
}

Bytes ReadBytes(const std::string& path) {
    // Opened at the end, so that tellg gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes ClaimedBmp(std::uint32_t width, std::uint32_t height) {
    // The header comes to 2 + 6 * 4 + 2 * 2 + 6 * 4 = 54 bytes, which is both the file size and
    // the pixel offset it states.
    Bytes bytes = {'B', 'M'};
    for (const std::uint32_t value : {54u, 0u, 54u, 40u, width, height})
        PutU32(bytes, value);
    PutU16(bytes, 1);
    PutU16(bytes, 24);
    for (int i = 0; i < 6; ++i)
        PutU32(bytes, 0);
    return bytes;
}

void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t GetU32(const Bytes& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // Starts with the highest byte: 78 56 34 12 gives 0x12345678. Reading past the end throws
    // through at().
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | bytes.at(offset + static_cast<std::size_t>(k));
    return value;
}

Bytes EntryBytes(const EntrySpec& spec) {
    // A kind or size without a known length gives 0 pixel bytes, so such a malformed entry can
    // still be built.
    const std::uint64_t length = PixelDataLength(spec.kind, spec.width, spec.height).value_or(0);
    Bytes pixels = spec.pixels;
    if (pixels.empty()) {
        pixels.resize(static_cast<std::size_t>(length));
        // Gives 3, 10, 17 and so on; byte 36 is 255 and byte 37 wraps to 6.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    Bytes palette = spec.palette;
    if (spec.kind == 1 && palette.empty()) palette.assign(768, 0);
    // Computed from the pixels really written, so an entry is valid unless the test sets a
    // checksum of its own.
    const std::uint32_t checksum =
        spec.checksum.value_or(MmpChecksum(spec.kind, spec.width, spec.height, pixels.data(),
                                           pixels.size(), spec.kind == 1 ? spec.coloursInUse : 0));
    // The 12 bytes are kind, width and height; the name and its length are not counted. One pixel
    // byte with a 768-byte palette gives 781.
    const auto body = static_cast<std::uint32_t>(12 + pixels.size() + palette.size());
    Bytes out;
    PutU16(out, spec.tag.value_or(kMmpEntryTag));
    PutU32(out, checksum);
    PutU32(out, spec.bodySize.value_or(body));
    PutU32(out, static_cast<std::uint32_t>(spec.name.size()));
    out.insert(out.end(), spec.name.begin(), spec.name.end());
    PutU32(out, spec.kind);
    PutU32(out, spec.width);
    PutU32(out, spec.height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

Bytes MmpBytes(const std::vector<EntrySpec>& entries, std::optional<std::uint32_t> count) {
    Bytes out;
    // A given count may disagree with the entries that follow, which makes a malformed file.
    PutU32(out, count.value_or(static_cast<std::uint32_t>(entries.size())));
    for (const EntrySpec& entry : entries) {
        const Bytes bytes = EntryBytes(entry);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

ImageBuffer PatternImage(std::uint32_t bitsPerPixel, std::uint32_t width, std::uint32_t height) {
    ImageBuffer image;
    image.bitsPerPixel = bitsPerPixel;
    image.width = width;
    image.height = height;
    // Four bytes per pixel whatever bitsPerPixel says. Widening the width first keeps the product
    // from overflowing 32 bits.
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            // Pixel (200, 100) gets B 200, G 100, R 44 (300 - 256) and A 55, so swapped channels
            // or axes show up.
            p[kBlue] = static_cast<std::uint8_t>(x);
            p[kGreen] = static_cast<std::uint8_t>(y);
            p[kRed] = static_cast<std::uint8_t>(x + y);
            p[kAlpha] = static_cast<std::uint8_t>(255 - x);
        }
    }
    return image;
}

}  // namespace texorel::test
