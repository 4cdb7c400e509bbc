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
    // Watches the native paths (directories or files); paths that cannot be watched are left
    // out. Valid() is false when nothing could be watched.
    explicit ChangeWatch(const std::vector<std::string>& nativePaths);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    bool Valid() const;
    // True when a change arrived since the last call (or since opening); reading clears it. A
    // watched path that was deleted or moved away counts as a change.
    bool Changed();

  private:
    int fd_ = -1;
};

}  // namespace texorel::platform
