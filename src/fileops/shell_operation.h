// Copying, moving, deleting and recycling of ordinary files and directories, given as program
// paths ("C:\Pics\photo.jpg"), without widgets. The questions and the progress go through a small
// host interface, so that the window program and the tests both drive it.
//
// - Symbolic links are copied, moved and removed as links; a link to a directory is never entered.
// - A copy writes each file under a temporary name beside its target and renames it into place
//   only when it is complete, so a failed or cancelled copy never leaves a cut file nor loses the
//   file it was to replace.
// - A move renames within one file system; otherwise (and for a directory that merges into an
//   existing one) it goes entry by entry and deletes each source file only after its copy
//   succeeded. Whatever could not be moved stays where it was.
// - Recycling moves the objects into the desktop's trash; what cannot go there is reported and
//   left in place, never deleted for good instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "texts/string_table.h"

namespace texorel::fileops {

// The operation kinds; the values are those of the panel operations.
enum class ShellKind { Move = 1, Copy = 2, Delete = 3 };

// The question asked before the work starts (the string ids of the window program's texts).
enum class ShellQuestion {
    Copy,     // id 178 followed by the destination, OK the default
    Move,     // id 179 followed by the destination, Cancel the default
    Delete,   // id 180 (delete for good), Cancel the default
    Recycle,  // id 177 (move to the trash), Cancel the default
};

// The answer to "the target exists, replace it?".
enum class ReplaceAnswer { Yes, No, YesToAll, NoToAll, Cancel };

enum class ShellFailureKind {
    BadPath,       // the path names no mapped drive
    NotFound,      // the source does not exist
    SameFile,      // the target is the source itself
    InTheWay,      // a directory where a file is to go, or a file where a directory is to go
    NotCopyable,   // neither a regular file, a directory nor a symbolic link (a FIFO, a device)
    CopyFailed,    // reading the source or writing the target failed
    RenameFailed,  // the rename of a move failed (other than across file systems)
    RemoveFailed,  // a source or an object to delete could not be removed
    TrashFailed,   // the object could not be moved to the trash
    CreateFailed,  // the destination directory or a target directory could not be made
};

struct ShellFailure {
    ShellFailureKind kind = ShellFailureKind::CopyFailed;
    std::string path;    // program path of the source (or of the object to delete)
    std::string target;  // program path of the target, when there is one
    int error = 0;       // errno of the failed call, 0 when none was made
};

// One line naming the path and what failed, with the reason in parentheses, in the table's
// current language.
std::string DescribeFailure(const ShellFailure& failure, const texts::StringTable& table);

struct ShellProgress {
    std::uint64_t bytesDone = 0;  // copy and move: bytes of regular files done
    std::uint64_t bytesTotal = 0;
    std::size_t itemsDone = 0;  // files, links and directories done
    std::size_t itemsTotal = 0;
};

class ShellHost {
  public:
    virtual ~ShellHost() = default;
    // The question before the work; false ends the operation with nothing done.
    virtual bool Confirm(ShellQuestion question, const std::string& destination) = 0;
    // The target (a program path) exists and is of the same sort as its source (both files or
    // links): whether to replace it.
    virtual ReplaceAnswer ConfirmReplace(const std::string& target) = 0;
    // Reported after each file or piece of a large file.
    virtual void Progress(const ShellProgress& progress) = 0;
    // Polled between files and pieces of files: true stops the work once the file in hand is
    // done; what was done stays done.
    virtual bool CancelRequested() = 0;
};

struct ShellOptions {
    // A move copies and deletes entry by entry even within one file system, as it does across
    // file systems (for a target that must not share the source's inodes, and for tests).
    bool copyThenDelete = false;
};

struct ShellResult {
    bool confirmed = false;  // the question was answered yes and the work started
    bool cancelled = false;  // the host asked to stop (or answered Cancel to a replace question)
    // Sources dropped because the destination lies inside them (a directory into itself).
    std::vector<std::string> refused;
    // Targets kept because the replace question was answered no; their sources stay too.
    std::vector<std::string> kept;
    // Every object that failed, with its reason; the rest of the work was done.
    std::vector<ShellFailure> failures;
    // After a cancel: the objects (program paths of sources, or of the entries of a directory
    // that was partly done) that were not reached and are as they were. Everything else was
    // done or is named in `failures`, `kept` or `refused`.
    std::vector<std::string> notDone;
};

// Copies or moves the sources (program paths of files or directories, no trailing separator)
// into the destination directory, or deletes them (`recycle` sends them to the trash). Nothing is
// done when the source list or the destination is empty.
ShellResult RunShellOperation(const std::vector<std::string>& sources,
                              const std::string& destination, ShellKind kind, bool recycle,
                              ShellHost& host, const ShellOptions& options = {});

// True when `inner` is `outer` or lies below it, comparing whole path components (native paths;
// "." and ".." are resolved lexically, symbolic links are resolved when the paths exist).
bool IsSameOrBelow(const std::string& inner, const std::string& outer);

}  // namespace texorel::fileops
