/*
 * Finds the reason for a failure by trying the operation again and handing back the errno of the
 * step that fails. The answer therefore describes the moment of the probe, not that of the earlier
 * failure. Probes look at the kind of file before opening it, and leave the contents of an
 * existing file as they are.
 */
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

// An unmapped drive and an empty path both come back as nothing, so callers have one case to
// handle.
std::optional<std::string> Native(std::string_view path) {
    std::optional<std::string> native = NativePath(path);
    if (native && native->empty()) return std::nullopt;
    return native;
}

// The directory a native path lies in ("." for a bare name).
std::string ParentOf(const std::string& native) {
    // For "/a.txt" the slash is at 0 and the parent is "/", where cutting there would leave an
    // empty text.
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// EISDIR or kSpecialFileError for what is not a regular file, 0 for a regular file.
int KindError(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : kSpecialFileError;
}

}  // namespace

int OpenError(std::string_view path, bool forWriting) {
    const std::optional<std::string> native = Native(path);
    if (!native) return ENOENT;
    struct stat st {};
    if (::stat(native->c_str(), &st) != 0) return errno;
    if (const int error = KindError(st)) return error;
    // Non-blocking, so that a FIFO that took the file's place meanwhile cannot hang the probe.
    const int fd = ::open(native->c_str(),
                          (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    // The open descriptor is checked again, since the path may have come to name something else
    // after the first stat. The lock is tried without waiting and goes when the descriptor is
    // closed.
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if ((error = KindError(st)) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    ::close(fd);
    return error;
}

bool IsDanglingLink(std::string_view path) {
    const std::optional<std::string> native = Native(path);
    struct stat st {};
    if (!native || ::lstat(native->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    // lstat saw the link itself, stat follows it. Only ENOENT counts, so a loop of links (ELOOP)
    // is not dangling.
    return ::stat(native->c_str(), &st) != 0 && errno == ENOENT;
}

int CreateError(std::string_view path) {
    const std::optional<std::string> native = Native(path);
    if (!native) return ENOENT;
    struct stat st {};
    // A failed stat is no answer yet: a missing file is the normal case here, and the open below
    // reports other errors.
    if (::stat(native->c_str(), &st) == 0 && KindError(st) != 0) return KindError(st);
    // O_EXCL makes it certain that this call created the file; without that the unlink below could
    // delete one that was already there.
    int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
    const bool made = fd >= 0;
    // Opened without O_TRUNC, so an existing file keeps its contents.
    if (!made && errno == EEXIST) fd = ::open(native->c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    if (made) ::unlink(native->c_str());
    struct statvfs vfs {};
    // The directory is asked because the probe file may already be removed. When statvfs itself
    // fails, the successful open decides and the result is 0.
    if (::statvfs(ParentOf(*native).c_str(), &vfs) == 0 && vfs.f_bavail == 0) return ENOSPC;
    return 0;
}

}  // namespace texorel::platform
