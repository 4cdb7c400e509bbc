// Giving a file, a directory or an image inside an MMP file a new name: the last step of renaming
// a row in place.
#pragma once

#include <string_view>

#include "translate/operation_host.h"

namespace texorel::translate {

enum class RenameOutcome {
    Renamed,   // the object has its new name (also: the new name is the old one)
    Declined,  // another object has the new name and the host answered No to replacing it
    Failed,    // refused or failed; reported through the host, the object keeps its old name
};

// Renames the object at `oldPath` (a file or directory path, or "FILE.mmp::name") to `newPath`
// (the same folder followed by the new name, or the same MMP file followed by "::" and the new
// image name). When `newPath` names an existing object the host is asked first (ConfirmReplace);
// Yes replaces it. A file or directory is renamed in its folder, never moved elsewhere: a new name
// with "/" or "\", an empty name, "." and ".." are refused. An image name is stored as
// Windows-1251 exactly; a name the code page cannot hold is refused. Every failure is reported
// (ReportEdit) with the result code of the failed call.
RenameOutcome RenameObject(std::string_view oldPath, std::string_view newPath, EditHost& host);

}  // namespace texorel::translate
