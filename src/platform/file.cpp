#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    return false;
}

}  // namespace

int LastFileError() {
    return LastError();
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

std::optional<File> File::Open(std::string_view path, OpenMode mode) {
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
    // Still non-blocking and checked once open, for a special file that took the path's place
    // after the check above.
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
    if (::flock(fd, lock | LOCK_NB) != 0) {
        Failed(errno);
        return std::nullopt;
    }
    // The file is emptied only once the lock is ours, so a file held by another caller is
    // never cut under it.
    if (mode == OpenMode::CreateTruncate && ::ftruncate(fd, 0) != 0) {
        Failed(errno);
        return std::nullopt;
    }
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
    return done;
}

std::optional<std::uint64_t> File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::Truncate(std::uint64_t size) {
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 || Failed(errno);
}

bool File::CopyTo(std::uint64_t from, File& target, std::uint64_t to, std::uint64_t length) const {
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
    return native && !native->empty() && ::unlink(native->c_str()) == 0;
}

}  // namespace texorel::platform
