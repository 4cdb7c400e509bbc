// Shared helpers of the tests: a private temporary folder, whole-file reads and writes, and a
// builder of MMP files byte by byte (also malformed ones).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mmp/image_buffer.h"

namespace texorel::test {

using Bytes = std::vector<std::uint8_t>;

// A new folder below the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Drives C and D of their own, in folders c and d below a temporary folder, for as long as the
// object lives: program paths such as C:\Tex\Maps.MMP then work as written.
class TempDrives {
  public:
    TempDrives();
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;
    // The folder that holds c and d.
    const std::string& path() const { return dir_.path(); }
    // A program path as the native path it names.
    static std::string Native(const std::string& programPath);
    // Writes a file at a program path, making its folders.
    static void Write(const std::string& programPath, const std::vector<std::uint8_t>& bytes);

  private:
    TempDir dir_;
};

// For as long as it lives, this thread's file permissions are those of an ordinary user, also
// when the tests run as root: its file-system user becomes "nobody" (which drops the root's
// override of permissions). The drives' folder is opened to others, so that the user can reach
// what the test made there; a folder with mode 0555 is then truly read-only.
class OrdinaryUser {
  public:
    explicit OrdinaryUser(const TempDrives& drives);
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  private:
    bool switched_ = false;
};

// An environment variable set for as long as the object lives, then put back as it was.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);

void PutU16(Bytes& out, std::uint16_t value);
// A BMP file whose header claims width x height pixels of 24 bits and that holds none of them.
Bytes ClaimedBmp(std::uint32_t width, std::uint32_t height);
void PutU32(Bytes& out, std::uint32_t value);
std::uint32_t GetU32(const Bytes& bytes, std::size_t offset);

// One entry as it will be written; the fields left unset take the values a writer stores.
struct EntrySpec {
    std::string name;
    std::uint32_t kind = 4;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    Bytes pixels;   // D bytes; filled with a pattern when empty
    Bytes palette;  // kind 1: 768 bytes; zeros when empty
    std::optional<std::uint16_t> tag;
    std::optional<std::uint32_t> checksum;
    std::optional<std::uint32_t> bodySize;
    std::uint32_t coloursInUse = 1;  // kind 1: enters the checksum
};

Bytes EntryBytes(const EntrySpec& spec);
// count (the number of entries unless given) followed by the entries.
Bytes MmpBytes(const std::vector<EntrySpec>& entries, std::optional<std::uint32_t> count = {});

// The bytes this process has read so far by read calls of every kind (rchar of /proc/self/io),
// whether from the disk or the page cache: what a piece of work reads is the difference.
std::uint64_t BytesReadSoFar();

// A buffer whose pixel (x, y) has B = x, G = y, R = x + y and A = 255 - x (all modulo 256).
ImageBuffer PatternImage(std::uint32_t bitsPerPixel, std::uint32_t width, std::uint32_t height);

}  // namespace texorel::test
