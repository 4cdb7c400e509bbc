// Opening an MMP container for one call of the engine: the exclusive lock is waited for a
// bounded time, and a rollback journal left beside the container by an edit that was cut off
// (a crash, a kill, a power cut) is rolled back before anything reads the file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace texorel {

// How long an open waits for another program's edit of the container to finish.
std::chrono::milliseconds MmpLockWait();
void SetMmpLockWaitForTesting(std::chrono::milliseconds wait);

// The rollback journal of a container: its path followed by "-journal".
std::string MmpJournalPath(std::string_view path);

// The new file an edit writes beside the container before renaming it over: its path followed
// by ".tmp-edit". Only the holder of the container's lock writes it, so one left by a crash is
// removed by the next edit.
std::string MmpShadowPath(std::string_view path);

// Why the last open or edit of a container failed, for the interfaces' messages: the errno
// (EWOULDBLOCK: another program holds the container) and, for a container or journal that
// is damaged, the words that say what is wrong with it.
struct MmpEditFailure {
    int error = 0;
    std::string text;
};
const MmpEditFailure& LastMmpEditFailure();
void SetLastMmpEditFailure(int error, std::string text = {});

// Opens the container locked, for reading or for reading and writing, after rolling back a
// journal that a cut-off edit left. A journal that is damaged or belongs to another file is
// never applied: reading goes ahead (it is reported on standard error, once), an edit is refused
// (nothing, with the failure recorded). Nothing when the file cannot be opened or locked in time.
std::optional<platform::File> OpenMmpContainer(std::string_view path, bool forWriting);

}  // namespace texorel
