// Files on program paths: the handful of calls the engine makes, over POSIX. Every open takes a
// non-blocking advisory lock held until the file is closed: exclusive, so that a file another
// Texorel call or process holds cannot be opened, or shared among readers (ReadShared).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // or is not a regular file (errno and LastFileError tell why; EWOULDBLOCK: another caller
    // holds the lock); a FIFO, socket or device is refused without being opened.
    // With a `lockWait`, a lock held elsewhere is waited for that long, polling; a file that was
    // replaced at its path while waiting (renamed over) is opened again, so the lock obtained
    // always belongs to the file the path names.
    static std::optional<File> Open(std::string_view path, OpenMode mode,
                                    std::chrono::milliseconds lockWait = {});

    // Creates a new file named `prefix` followed by six random characters, exclusively locked,
    // with the permissions a new file gets (0666 less the umask); nothing when it cannot be
    // made. The native name chosen is stored in `name`.
    static std::optional<File> CreateUnique(std::string_view prefix, std::string& name);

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
    // Makes what was written durable (fsync).
    bool Sync();
    // Gives this file the permission bits of another (and its owner and group, where allowed).
    bool TakePermissionsOf(const File& other);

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

// Renames a file over another (atomically, on one file system); true when done.
bool RenameFile(std::string_view from, std::string_view to);

// Renames a file to a name that must not exist yet (EEXIST otherwise); true when done.
bool RenameFileNoReplace(std::string_view from, std::string_view to);

// True when the path names a file with no other name: neither a symbolic link nor a file with
// further hard links, so that renaming another file over it changes only this name.
bool HasOneName(std::string_view path);

// Makes the entries of the directory that holds `path` durable (fsync of the directory).
bool SyncDirectoryOf(std::string_view path);

// A seam for tests of failures: when set, the hook is asked before every write, truncation,
// kernel copy, sync, rename and removal made through this layer. It returns 0 to let the
// call go ahead, an errno to make it fail with that error, or -1 to let a write or copy move
// half of its bytes and then fail with ENOSPC (a short write).
enum class FileCall { Write, Truncate, Copy, Sync, Rename, Remove };
using FileFaultHook = std::function<int(FileCall call, std::uint64_t length)>;
void SetFileFaultHookForTesting(FileFaultHook hook);

// True when both paths name one existing file (the same device and inode).
bool SameFile(std::string_view a, std::string_view b);

// Nothing when the path does not name an existing file or directory.
std::optional<FileFacts> FindFile(std::string_view path);

// Modification time in nanoseconds since 1970 as Windows file-time ticks.
std::uint64_t FileTimeFromUnixNs(std::int64_t unixNs);

}  // namespace texorel::platform
