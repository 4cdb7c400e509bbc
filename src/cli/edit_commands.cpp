// delete and rename: the commands that change one container.
#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "mmp/editing.h"
#include "mmp/reader.h"

namespace texorel::cli {

// The first operand is the container and the rest are image names. Nothing is written until the
// path, the names and their presence in the directory have passed, and then one call deletes them
// all.
int RunDelete(const ParsedArguments& arguments) {
    const std::string path = NativeArgument(arguments.operands[0]);
    if (!RequireMmpPath(path)) return kFailure;
    const std::optional<std::vector<std::string>> names =
        EncodeNames(path, {arguments.operands.begin() + 1, arguments.operands.end()});
    if (!names) return kFailure;
    const std::optional<MmpDirectory> directory = ReadContainer(path);
    if (!directory) return kFailure;
    if (!RequireNames(path, *directory, *names, "nothing was deleted")) return kFailure;
    const int code = DeleteMmpImages(path, *names);
    if (code == 0) return kSuccess;
    ReportFailure(path, DeleteFailure(code, path));
    return kFailure;
}

// Takes the container, the old name and the new name. The checks run from cheap to costly, and
// only RenameMmpImage writes.
int RunRename(const ParsedArguments& arguments) {
    if (arguments.operands[2].empty())
        return ReportUsageError("rename", "the new name must not be empty");
    const std::string path = NativeArgument(arguments.operands[0]);
    if (!RequireMmpPath(path)) return kFailure;
    const std::optional<std::vector<std::string>> names =
        EncodeNames(path, {arguments.operands[1], arguments.operands[2]});
    if (!names) return kFailure;
    const std::string oldName = names->front();
    const std::string newName = names->back();  // the same as oldName when the two are equal
    const std::optional<MmpDirectory> directory = ReadContainer(path);
    if (!directory) return kFailure;
    if (!RequireNames(path, *directory, {oldName}, "nothing was renamed")) return kFailure;
    // This comes after RequireNames, so renaming a missing image to itself still fails, and before
    // the search for newName, which would find the image itself and call it a clash.
    if (newName == oldName) return kSuccess;
    const bool replace = arguments.Has("--replace");
    if (!replace && FindMmpEntry(*directory, newName) >= 0) {
        ReportFailure(path, "an image named " + QuotedName(newName) +
                                " already exists (use --replace to replace it)");
        return kFailure;
    }
    // The replace flag is passed on as well, so the engine can still refuse with a code of its own
    // if the name is taken.
    const int code = RenameMmpImage(path, oldName, newName, replace);
    if (code == 0) return kSuccess;
    ReportFailure(path, RenameFailure(code, path, oldName, newName));
    return kFailure;
}

}  // namespace texorel::cli
