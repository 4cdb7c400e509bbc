// A watch on a few directories and files (inotify) that tells, when asked, whether anything in
// them changed since the watch was opened or last asked: a name created, deleted or moved, or a
// file written or its times changed. Asking never blocks and never runs other work of the
// program, so a change made by the program itself just before is always seen.
#pragma once

#include <string>
#include <vector>

namespace texorel::platform {

class ChangeWatch {
  public:
    // An instance without paths; Watch gives it some.
    ChangeWatch();
    // Watches the native paths (directories or files); paths that cannot be watched are left
    // out. Valid() is false when nothing could be watched.
    explicit ChangeWatch(const std::vector<std::string>& nativePaths);
    virtual ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // Watches these paths instead of the ones before (a path watched again is watched anew, so
    // that a folder deleted and made again is seen); what the old ones saw is forgotten. The
    // instance is kept, because closing one waits until the kernel has let go of its watches,
    // which can take tens of milliseconds. False when none of the paths could be watched (the
    // system's limit of watches used up, a path missing or unreadable).
    virtual bool Watch(const std::vector<std::string>& nativePaths);

    bool Valid() const;
    // True when a change arrived since the last call (or since Watch); reading clears it. A
    // watched path that was deleted or moved away counts as a change.
    bool Changed();

  private:
    // Reads every event waiting; true when there was one.
    bool Drain();

    int fd_ = -1;
    std::vector<int> watches_;
};

}  // namespace texorel::platform
