// Why an operation on a file failed, told apart as far as the system lets us: the errno of a
// system call, a container that is not well-formed, or an image beyond the decoder's bound. The
// interfaces put it into words (the window program in its current language).
#pragma once

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace texorel::platform {

// The errno that stands for a FIFO, socket or device where a file was expected. Such a file is
// never opened (opening a FIFO waits for a writer); ENXIO is what opening one without its other
// end or its device gives.
inline constexpr int kSpecialFileError = ENXIO;

struct FailureReason {
    enum class Kind {
        Unknown,       // nothing more can be told
        SystemError,   // `error` holds the errno (EWOULDBLOCK: another program holds the lock;
                       // kSpecialFileError: a FIFO, socket or device)
        MalformedMmp,  // the file is not a well-formed MMP container
        TooLarge,      // an image of width x height, beyond limitPixels pixels
        NoSuchFrame,   // the file has no image with the index asked for
    };
    Kind kind = Kind::Unknown;
    int error = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t limitPixels = 0;

    static FailureReason System(int error) {
        return error == 0 ? FailureReason{} : FailureReason{Kind::SystemError, error};
    }
    static FailureReason Malformed() { return {Kind::MalformedMmp}; }
    bool operator==(const FailureReason&) const = default;
};

// The errno with which opening the file (a program or native path) for reading, or for reading
// and writing, and taking its exclusive lock fails now; EISDIR for a directory,
// kSpecialFileError for a FIFO, socket or device (which is not opened to find out), ENOENT for
// a path that names no file, ELOOP for a loop of symbolic links, 0 when it opens and locks.
int OpenError(std::string_view path, bool forWriting);

// True when the path is a symbolic link whose target does not exist.
bool IsDanglingLink(std::string_view path);

// The errno with which a file could not be created at the path now (0 when it could): the
// file is created and removed again when it did not exist, and only opened for writing when it
// did. A full file system gives ENOSPC even though an empty file would still fit; a FIFO,
// socket or device at the path gives kSpecialFileError.
int CreateError(std::string_view path);

}  // namespace texorel::platform
