#include "mmp/container_file.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include "mmp/journal.h"

namespace texorel {
namespace {

std::chrono::milliseconds& LockWait() {
    // Long enough for another program's edit of a large container to finish, short enough that
    // a container held open by a program that never lets go is reported soon.
    static std::chrono::milliseconds wait{3000};
    return wait;
}

MmpEditFailure& Failure() {
    thread_local MmpEditFailure failure;
    return failure;
}

// What became of a journal, on standard error. A journal that stays (it is not applied) is told
// of once per run, however often the container is opened.
void Tell(std::string_view path, const std::string& what, bool stays = false) {
    static std::mutex mutex;
    static std::set<std::string> told;
    const std::string line = std::string(path) + ": " + what;
    std::lock_guard<std::mutex> hold(mutex);
    if (!stays || told.insert(line).second) std::fprintf(stderr, "texorel: %s\n", line.c_str());
}

}  // namespace

std::chrono::milliseconds MmpLockWait() {
    return LockWait();
}

void SetMmpLockWaitForTesting(std::chrono::milliseconds wait) {
    LockWait() = wait;
}

std::string MmpJournalPath(std::string_view path) {
    return std::string(path) + "-journal";
}

std::string MmpShadowPath(std::string_view path) {
    return std::string(path) + ".tmp-edit";
}

const MmpEditFailure& LastMmpEditFailure() {
    return Failure();
}

void SetLastMmpEditFailure(int error, std::string text) {
    Failure() = MmpEditFailure{error, std::move(text)};
}

std::optional<platform::File> OpenMmpContainer(std::string_view path, bool forWriting) {
    const std::string journalPath = MmpJournalPath(path);
    bool writable = forWriting;
    for (int round = 0; round < 3; ++round) {
        std::optional<platform::File> file = platform::File::Open(
            path, writable ? platform::OpenMode::ReadWrite : platform::OpenMode::Read,
            MmpLockWait());
        if (!file) {
            const int error = errno;
            if (writable && !forWriting) {
                // No right to write: the journal cannot be rolled back, the file is read as
                // it stands.
                Tell(path,
                     "a rollback journal lies beside the container, but it cannot be "
                     "opened for writing to roll it back",
                     true);
                writable = false;
                continue;
            }
            SetLastMmpEditFailure(error);
            return std::nullopt;
        }
        // Checked under the lock: a journal or a new file beside seen now was left by an edit
        // that was cut off.
        if (forWriting && platform::FindFile(MmpShadowPath(path)))
            platform::RemoveFile(MmpShadowPath(path));
        if (!platform::FindFile(journalPath)) return file;
        if (!writable) {
            if (round > 0) return file;
            writable = true;  // open again for writing, to roll it back
            continue;
        }
        std::string why;
        switch (RollBackMmpJournal(journalPath, *file, why)) {
            case JournalState::Applied:
                Tell(path, "an edit cut off earlier was rolled back from " + journalPath);
                return file;
            case JournalState::Discarded:
                Tell(path, why + " (" + journalPath + "); the container was not changed");
                return file;
            case JournalState::OtherFile:
            case JournalState::Damaged:
            case JournalState::Failed:
                Tell(path, why + " (" + journalPath + "); the container is left as it is", true);
                if (!forWriting) return file;
                SetLastMmpEditFailure(EBUSY, why + " (" + journalPath + ")");
                return std::nullopt;
        }
    }
    SetLastMmpEditFailure(EACCES);
    return std::nullopt;
}

}  // namespace texorel
