#include "platform/change_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace texorel::platform {
namespace {

// Names created, deleted or moved in a watched directory, a file written or its times or
// attributes changed, and a watched path itself deleted or moved away. Opening, reading and
// closing files are left out: the program reads files all the time while it shows them.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

ChangeWatch::ChangeWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

ChangeWatch::ChangeWatch(const std::vector<std::string>& nativePaths) : ChangeWatch() {
    Watch(nativePaths);
}

bool ChangeWatch::Watch(const std::vector<std::string>& nativePaths) {
    if (fd_ < 0) return false;
    for (const int watch : watches_)
        ::inotify_rm_watch(fd_, watch);
    watches_.clear();
    Drain();  // drops the events of the old paths and of their removal
    for (const std::string& path : nativePaths) {
        if (path.empty()) continue;
        const int watch = ::inotify_add_watch(fd_, path.c_str(), kEvents);
        if (watch >= 0) watches_.push_back(watch);
    }
    return !watches_.empty();
}

ChangeWatch::~ChangeWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool ChangeWatch::Valid() const {
    return fd_ >= 0 && !watches_.empty();
}

bool ChangeWatch::Changed() {
    return Valid() && Drain();
}

bool ChangeWatch::Drain() {
    // Every event counts, an overflow of the queue and a removed watch included; the events
    // themselves are only drained.
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            changed = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;  // EAGAIN: nothing more is waiting
    }
    return changed;
}

}  // namespace texorel::platform
