// Files on program paths: the handful of calls the engine makes, over POSIX. Every open takes a
// non-blocking advisory lock held until the file is closed: exclusive, so that a file another
// Texorel call or process holds cannot be opened, or shared among readers (ReadShared).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texorel::platform {

enum class OpenMode {
    Read,             // the file must exist
    ReadShared,       // the file must exist; other readers may hold it at the same time
    ReadWrite,        // the file must exist
    ReadWriteCreate,  // created when missing, kept when present
    CreateTruncate,   // created when missing, emptied when present (after the lock is held)
};

struct FileFacts;

class File {
  public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a program path (or a native path). Nothing when the file cannot be opened or locked,
    // or is not a regular file; a FIFO, socket or device is refused without being opened.
    static std::optional<File> Open(std::string_view path, OpenMode mode);

    // Reads or writes at an absolute position; the result is the number of bytes moved, which is
    // below the length asked for only at the end of the file or on an error.
    std::size_t ReadAt(std::uint64_t position, void* data, std::size_t length) const;
    std::size_t WriteAt(std::uint64_t position, const void* data, std::size_t length);

    // True when exactly `length` bytes were moved.
    bool ReadExactAt(std::uint64_t position, void* data, std::size_t length) const {
        return ReadAt(position, data, length) == length;
    }
    bool WriteExactAt(std::uint64_t position, const void* data, std::size_t length) {
        return WriteAt(position, data, length) == length;
    }

    std::optional<std::uint64_t> Size() const;
    // The facts of the open file itself (not of whatever its path names now).
    std::optional<FileFacts> Facts() const;
    bool Truncate(std::uint64_t size);

    // Copies `length` bytes from this file into another, in the kernel where it can.
    bool CopyTo(std::uint64_t from, File& target, std::uint64_t to, std::uint64_t length) const;

    int Descriptor() const { return fd_; }

  private:
    explicit File(int fd) : fd_(fd) {}
    void Close();
    int fd_ = -1;
};

// What a directory search tells of one file: whether it exists, its size and its last-write
// time, plus the identity that tells two versions of a file apart on Linux.
struct FileFacts {
    std::uint64_t size = 0;
    std::uint64_t fileTime = 0;   // 100 ns ticks since 1601-01-01 (the Windows file time)
    std::int64_t modifiedNs = 0;  // modification time, nanoseconds since 1970
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool isDirectory = false;
    bool isRegular = false;  // neither a directory nor a FIFO, device or socket

    std::uint32_t fileTimeHigh() const { return static_cast<std::uint32_t>(fileTime >> 32); }
    std::uint32_t fileTimeLow() const { return static_cast<std::uint32_t>(fileTime); }
    bool operator==(const FileFacts&) const = default;
};

// The errno of the last call on a File of this thread that failed since the last Open (which
// clears it): kSpecialFileError for a FIFO, socket or device, ENOSPC for a write that found the
// disk full ... 0 when none failed. A caller that got a failure from a function built on File
// reads it first, before it opens another file to find out more.
int LastFileError();

// Deletes a file; true when it is gone.
bool RemoveFile(std::string_view path);

// True when both paths name one existing file (the same device and inode).
bool SameFile(std::string_view a, std::string_view b);

// Nothing when the path does not name an existing file or directory.
std::optional<FileFacts> FindFile(std::string_view path);

// Modification time in nanoseconds since 1970 as Windows file-time ticks.
std::uint64_t FileTimeFromUnixNs(std::int64_t unixNs);

}  // namespace texorel::platform
