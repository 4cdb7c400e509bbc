#include "translate/rename.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "mmp/editing.h"
#include "places/image_names.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "platform/drive_map.h"
#include "translate/failure_reasons.h"

namespace texorel::translate {
namespace {

using places::ContainerPart;
using places::InnerPart;

RenameOutcome Fail(EditHost& host, EditProblemKind kind, std::string_view oldPath,
                   std::string_view newPath, int code, platform::FailureReason reason = {}) {
    host.ReportEdit({kind, std::string(oldPath), std::string(newPath), code, reason});
    return RenameOutcome::Failed;
}

// The path without one separator at its end, so that "C:\Pics\Old\" names the directory Old.
std::string_view WithoutTrailingSeparator(std::string_view path) {
    const char separator = places::IsNativePath(path) ? '/' : '\\';
    if (path.size() > 1 && path.back() == separator && !places::IsDriveRoot(path)) {
        path.remove_suffix(1);
    }
    return path;
}

// The folder part of a path, with its separator: the text before the file-name part.
std::string_view FolderPart(std::string_view path, std::string_view name) {
    return path.substr(0, path.size() - name.size());
}

bool IsGivableFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// rename(2) that, unless `replace`, leaves an existing object at the new path alone. 0 or errno.
int RenameNative(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace flag: check first (a small window remains).
    struct stat facts {};
    if (::lstat(to.c_str(), &facts) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

RenameOutcome RenameImage(std::string_view oldPath, std::string_view newPath, EditHost& host) {
    const std::string container = ContainerPart(oldPath);
    const std::string oldListed = InnerPart(oldPath);
    const std::string newListed = InnerPart(newPath);
    if (oldListed.empty()) return Fail(host, EditProblemKind::RenameFailed, oldPath, newPath, -3);
    if (newListed.empty() || ContainerPart(newPath) != container) {
        return Fail(host, EditProblemKind::NameRejected, oldPath, newPath, 0);
    }
    const std::optional<std::string> newName = places::StoredImageName(newListed);
    if (!newName) return Fail(host, EditProblemKind::NameRejected, oldPath, newPath, 0);
    // A name that cannot be stored names no image of the file.
    const std::optional<std::string> oldName = places::StoredImageName(oldListed);
    if (!oldName) return Fail(host, EditProblemKind::RenameFailed, oldPath, newPath, -3);

    bool replace = false;
    if (*oldName != *newName && places::ObjectExists(newPath)) {
        if (!host.ConfirmReplace(std::string(newPath), true)) return RenameOutcome::Declined;
        replace = true;
    }
    const int code = RenameMmpImage(container, *oldName, *newName, replace);
    if (code != 0) {
        // -2 and -4: the file could not be opened, is malformed or could not be written.
        const platform::FailureReason reason =
            code == -2 || code == -4 ? MmpFileProblem(container, true) : platform::FailureReason{};
        return Fail(host, EditProblemKind::RenameFailed, oldPath, newPath, code, reason);
    }
    return RenameOutcome::Renamed;
}

RenameOutcome RenameFileOrDirectory(std::string_view givenOld, std::string_view givenNew,
                                    EditHost& host) {
    const std::string_view oldPath = WithoutTrailingSeparator(givenOld);
    const std::string_view newPath = WithoutTrailingSeparator(givenNew);
    const std::string oldName = places::FileNamePart(oldPath);
    const std::string newName = places::FileNamePart(newPath);
    // The new name must stay in the old object's folder: a separator in the typed text would
    // otherwise move the object elsewhere.
    if (!IsGivableFileName(newName) || !IsGivableFileName(oldName) ||
        FolderPart(oldPath, oldName) != FolderPart(newPath, newName) ||
        places::IsNativePath(oldPath) != places::IsNativePath(newPath)) {
        return Fail(host, EditProblemKind::NameRejected, givenOld, givenNew, 0);
    }
    const std::optional<std::string> from = platform::NativePath(oldPath);
    const std::optional<std::string> to = platform::NativePath(newPath);
    if (!from || !to) {
        return Fail(host, EditProblemKind::RenameFailed, givenOld, givenNew, ENOENT,
                    platform::FailureReason::System(ENOENT));
    }

    struct stat facts {};
    if (::lstat(from->c_str(), &facts) != 0) {
        const int error = errno;
        return Fail(host, EditProblemKind::RenameFailed, givenOld, givenNew, error,
                    platform::FailureReason::System(error));
    }
    if (oldName == newName) return RenameOutcome::Renamed;

    bool replace = false;
    if (places::ObjectExists(newPath)) {
        if (!host.ConfirmReplace(std::string(givenNew), false)) return RenameOutcome::Declined;
        replace = true;
    }
    const int error = RenameNative(*from, *to, replace);
    if (error != 0) {
        return Fail(host, EditProblemKind::RenameFailed, givenOld, givenNew, error,
                    platform::FailureReason::System(error));
    }
    return RenameOutcome::Renamed;
}

}  // namespace

RenameOutcome RenameObject(std::string_view oldPath, std::string_view newPath, EditHost& host) {
    if (places::HasInnerPart(oldPath)) return RenameImage(oldPath, newPath, host);
    return RenameFileOrDirectory(oldPath, newPath, host);
}

}  // namespace texorel::translate
