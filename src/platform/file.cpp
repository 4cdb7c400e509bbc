#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/drive_map.h"
#include "platform/failure_reason.h"

namespace texorel::platform {
namespace {

int& LastError() {
    thread_local int error = 0;
    return error;
}

// Records the errno of a call that failed; false, for the caller to return.
bool Failed(int error) {
    LastError() = error;
    errno = error;
    return false;
}

FileFaultHook& FaultHook() {
    static FileFaultHook hook;
    return hook;
}

// 0 to go ahead; otherwise what the test hook wants to happen (see SetFileFaultHookForTesting).
int AskFaultHook(FileCall call, std::uint64_t length) {
    const FileFaultHook& hook = FaultHook();
    return hook ? hook(call, length) : 0;
}

// Fails the call with the hook's errno; true when the call is to go ahead.
bool Allowed(FileCall call, std::uint64_t length = 0) {
    const int fault = AskFaultHook(call, length);
    if (fault == 0) return true;
    return Failed(fault < 0 ? ENOSPC : fault);
}

// The directory a native path lies in ("." for a bare name).
std::string ParentDirectory(const std::string& native) {
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// True when the native path still names the file open at `fd`.
bool PathNamesDescriptor(const std::string& native, int fd) {
    struct stat atPath {};
    struct stat open {};
    return ::stat(native.c_str(), &atPath) == 0 && ::fstat(fd, &open) == 0 &&
           atPath.st_dev == open.st_dev && atPath.st_ino == open.st_ino;
}

// The process's umask, read without changing it (the kernel tells it in /proc).
mode_t CurrentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    return 022;
}

}  // namespace

int LastFileError() {
    return LastError();
}

void SetFileFaultHookForTesting(FileFaultHook hook) {
    FaultHook() = std::move(hook);
}

File::~File() {
    Close();
}

File::File(File&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void File::Close() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
    fd_ = -1;
}

std::optional<File> File::Open(std::string_view path, OpenMode mode,
                               std::chrono::milliseconds lockWait) {
    LastError() = 0;
    const std::optional<std::string> native = NativePath(path);
    if (!native || native->empty()) {
        Failed(ENOENT);
        return std::nullopt;
    }
    // A FIFO, socket or device is refused before it is opened: opening one may wait for a
    // writer or act on the device.
    struct stat st {};
    if (::stat(native->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Failed(S_ISDIR(st.st_mode) ? EISDIR : kSpecialFileError);
        return std::nullopt;
    }
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
        case OpenMode::ReadShared:
            flags |= O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
        case OpenMode::ReadWriteCreate:
        case OpenMode::CreateTruncate:
            flags |= O_RDWR | O_CREAT;
            break;
    }
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    // A few rounds at most for a file replaced at its path between the open and the lock; the
    // wait for the lock is bounded by the deadline.
    for (int replaced = 0;;) {
        // Still non-blocking and checked once open, for a special file that took the path's
        // place after the check above.
        const int fd = ::open(native->c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
        if (fd < 0) {
            Failed(errno);
            return std::nullopt;
        }
        File file(fd);
        if (::fstat(fd, &st) != 0) {
            Failed(errno);
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) {
            Failed(S_ISDIR(st.st_mode) ? EISDIR : kSpecialFileError);
            return std::nullopt;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const int lock = mode == OpenMode::ReadShared ? LOCK_SH : LOCK_EX;
        if (::flock(fd, lock | LOCK_NB) == 0) {
            // The lock belongs to the file the path names now, not to one renamed away while we
            // waited: a writer that replaced it has made a new file.
            if (!PathNamesDescriptor(*native, fd) && ++replaced < 100) continue;
            // The file is emptied only once the lock is ours, so a file held by another caller
            // is never cut under it.
            if (mode == OpenMode::CreateTruncate && !file.Truncate(0)) return std::nullopt;
            return file;
        }
        const int error = errno;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            file.Close();
            Failed(error);
            return std::nullopt;
        }
        file.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<File> File::CreateUnique(std::string_view prefix, std::string& name) {
    const std::optional<std::string> native = NativePath(prefix);
    if (!native || native->empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::string pattern = *native + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        Failed(errno);
        return std::nullopt;
    }
    File file(fd);
    ::fchmod(fd, 0666 & ~CurrentUmask());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        errno = error;
        return std::nullopt;
    }
    name = pattern;
    return file;
}

std::size_t File::ReadAt(std::uint64_t position, void* data, std::size_t length) const {
    std::size_t done = 0;
    auto* bytes = static_cast<char*>(data);
    while (done < length) {
        const ssize_t n =
            ::pread(fd_, bytes + done, length - done, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Failed(errno);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t File::WriteAt(std::uint64_t position, const void* data, std::size_t length) {
    const int fault = AskFaultHook(FileCall::Write, length);
    if (fault > 0) {
        Failed(fault);
        return 0;
    }
    if (fault < 0) length /= 2;  // half of it goes through, then the disk is full
    std::size_t done = 0;
    const auto* bytes = static_cast<const char*>(data);
    while (done < length) {
        const ssize_t n =
            ::pwrite(fd_, bytes + done, length - done, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Failed(n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (fault < 0) Failed(ENOSPC);
    return done;
}

std::optional<std::uint64_t> File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::Truncate(std::uint64_t size) {
    return Allowed(FileCall::Truncate, size) &&
           (::ftruncate(fd_, static_cast<off_t>(size)) == 0 || Failed(errno));
}

bool File::Sync() {
    return Allowed(FileCall::Sync) && (::fsync(fd_) == 0 || Failed(errno));
}

bool File::TakePermissionsOf(const File& other) {
    struct stat st {};
    if (::fstat(other.fd_, &st) != 0) return false;
    // The owner and group too where we may set them (only a privileged caller may give a file
    // away); without that right the file stays ours, as any new file would.
    [[maybe_unused]] const int owned = ::fchown(fd_, st.st_uid, st.st_gid);
    return ::fchmod(fd_, st.st_mode & 07777) == 0;
}

bool File::CopyTo(std::uint64_t from, File& target, std::uint64_t to, std::uint64_t length) const {
    const int fault = AskFaultHook(FileCall::Copy, length);
    if (fault > 0) return Failed(fault);
    if (fault < 0) {
        // Half of it arrives, then the disk is full.
        CopyTo(from, target, to, length / 2);
        return Failed(ENOSPC);
    }
    auto in = static_cast<off_t>(from);
    auto out = static_cast<off_t>(to);
    std::uint64_t left = length;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(fd_, &in, target.fd_, &out, left, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        left -= static_cast<std::uint64_t>(n);
    }
    if (left == 0) return true;
    // Kernels and file systems that cannot copy between these two files: move the rest through
    // a buffer.
    constexpr std::size_t kChunk = 8u << 20;
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk)));
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        if (!ReadExactAt(static_cast<std::uint64_t>(in), buffer.data(), n)) return false;
        if (!target.WriteExactAt(static_cast<std::uint64_t>(out), buffer.data(), n)) return false;
        in += static_cast<off_t>(n);
        out += static_cast<off_t>(n);
        left -= n;
    }
    return true;
}

std::uint64_t FileTimeFromUnixNs(std::int64_t unixNs) {
    // 1601-01-01 lies 11,644,473,600 seconds before 1970-01-01.
    constexpr std::int64_t kEpochDifferenceTicks = 11644473600LL * 10000000LL;
    return static_cast<std::uint64_t>(unixNs / 100 + kEpochDifferenceTicks);
}

namespace {

FileFacts FactsOf(const struct stat& st) {
    FileFacts facts;
    facts.size = static_cast<std::uint64_t>(st.st_size);
    facts.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    facts.fileTime = FileTimeFromUnixNs(facts.modifiedNs);
    facts.device = static_cast<std::uint64_t>(st.st_dev);
    facts.inode = static_cast<std::uint64_t>(st.st_ino);
    facts.isDirectory = S_ISDIR(st.st_mode);
    facts.isRegular = S_ISREG(st.st_mode);
    return facts;
}

}  // namespace

std::optional<FileFacts> File::Facts() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return FactsOf(st);
}

std::optional<FileFacts> FindFile(std::string_view path) {
    const std::optional<std::string> native = NativePath(path);
    if (!native || native->empty()) return std::nullopt;
    struct stat st {};
    if (::stat(native->c_str(), &st) != 0) return std::nullopt;
    return FactsOf(st);
}

}  // namespace texorel::platform

namespace texorel::platform {

bool SameFile(std::string_view a, std::string_view b) {
    const std::optional<FileFacts> first = FindFile(a);
    const std::optional<FileFacts> second = FindFile(b);
    return first && second && first->device == second->device && first->inode == second->inode;
}

bool RemoveFile(std::string_view path) {
    const std::optional<std::string> native = NativePath(path);
    return native && !native->empty() && Allowed(FileCall::Remove) &&
           ::unlink(native->c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    const std::optional<std::string> source = NativePath(from);
    const std::optional<std::string> target = NativePath(to);
    return source && target && !source->empty() && !target->empty() && Allowed(FileCall::Rename) &&
           ::rename(source->c_str(), target->c_str()) == 0;
}

bool RenameFileNoReplace(std::string_view from, std::string_view to) {
    const std::optional<std::string> source = NativePath(from);
    const std::optional<std::string> target = NativePath(to);
    if (!source || !target || source->empty() || target->empty()) {
        errno = ENOENT;
        return false;
    }
    if (!Allowed(FileCall::Rename)) return false;
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the exclusive rename: a hard link fails just as well when the name
    // exists.
    if (::link(source->c_str(), target->c_str()) != 0) return false;
    ::unlink(source->c_str());
    return true;
}

bool HasOneName(std::string_view path) {
    const std::optional<std::string> native = NativePath(path);
    struct stat st {};
    return native && !native->empty() && ::lstat(native->c_str(), &st) == 0 &&
           S_ISREG(st.st_mode) && st.st_nlink == 1;
}

bool SyncDirectoryOf(std::string_view path) {
    const std::optional<std::string> native = NativePath(path);
    if (!native || native->empty()) return false;
    if (!Allowed(FileCall::Sync)) return false;
    const int fd = ::open(ParentDirectory(*native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

}  // namespace texorel::platform
