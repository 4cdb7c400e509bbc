// create: a new, empty container.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/messages.h"
#include "mmp/editing.h"
#include "mmp/paths.h"
#include "platform/drive_map.h"
#include "platform/file.h"

namespace texorel::cli {
namespace {

// Why a new file cannot be made at the path, judged from its folder, else from `error`, the
// errno the failed call met (0 when unknown).
std::string WhyCannotCreate(const std::string& native, int error) {
    std::filesystem::path folder = std::filesystem::path(native).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return "the folder " + folder.string() + " does not exist";
    if (::access(folder.c_str(), W_OK) != 0)
        return "no permission to create files in the folder " + folder.string();
    if (error != 0) return ErrnoText(error, true);
    return "the file cannot be created or written";
}

}  // namespace

int RunCreate(const ParsedArguments& arguments) {
    const std::string path = NativeArgument(arguments.operands[0]);
    if (!IsMmpPath(path)) {
        ReportFailure(path,
                      "the name does not end in .mmp, and nothing treats such a file as a "
                      "container; choose a name ending in .mmp");
        return kFailure;
    }
    const std::optional<std::string> native = platform::NativePath(path);
    if (!native) {
        ReportFailure(path, "the path names no file");
        return kFailure;
    }
    const std::optional<platform::FileFacts> existing = platform::FindFile(path);
    if (existing && existing->isDirectory) {
        ReportFailure(path, "this is a folder, not a file");
        return kFailure;
    }
    const bool force = arguments.Has("--force");
    bool madeHere = false;
    if (!force || !existing) {
        // Made exclusively, so a file that appears meanwhile is never replaced without --force.
        const int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            if (error == EEXIST) {
                ReportFailure(path, "the file already exists (use --force to replace it)");
            } else {
                ReportFailure(path, "cannot create the file: " + WhyCannotCreate(*native, error));
            }
            return kFailure;
        }
        ::close(fd);
        madeHere = true;
    }
    if (CreateEmptyMmp(path)) return kSuccess;
    if (madeHere) {
        const int error = platform::LastFileError();
        // What this command made is no container; it goes again rather than stay behind.
        platform::RemoveFile(path);
        ReportFailure(path, "cannot create the file: " + WhyCannotCreate(*native, error));
    } else {
        ReportFailure(path, "cannot replace the file: " + WhyCannotOpen(path, true));
    }
    return kFailure;
}

}  // namespace texorel::cli
