#include "platform/failure_reason.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/drive_map.h"

namespace texorel::platform {
namespace {

std::optional<std::string> Native(std::string_view path) {
    std::optional<std::string> native = NativePath(path);
    if (native && native->empty()) return std::nullopt;
    return native;
}

// The directory a native path lies in ("." for a bare name).
std::string ParentOf(const std::string& native) {
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

}  // namespace

int OpenError(std::string_view path, bool forWriting) {
    const std::optional<std::string> native = Native(path);
    if (!native) return ENOENT;
    // Non-blocking, so that a FIFO named like a file cannot hang the probe.
    const int fd =
        ::open(native->c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    int error = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    ::close(fd);
    return error;
}

int CreateError(std::string_view path) {
    const std::optional<std::string> native = Native(path);
    if (!native) return ENOENT;
    int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST) fd = ::open(native->c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    if (made) ::unlink(native->c_str());
    struct statvfs vfs {};
    if (::statvfs(ParentOf(*native).c_str(), &vfs) == 0 && vfs.f_bavail == 0) return ENOSPC;
    return 0;
}

}  // namespace texorel::platform
