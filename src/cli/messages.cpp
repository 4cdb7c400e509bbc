/*
 * Turns errno values, engine result codes and the engine's record of a failed edit into sentences,
 * and writes messages to standard error. Reasons are worked out after the failure: a recorded
 * cause is looked up, and the file is opened or walked again to see what is wrong now. The records
 * describe the latest failure, so these functions belong directly after the call that failed,
 * before other file work.
 */
#include "cli/messages.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "cli/names.h"
#include "mmp/container_file.h"
#include "mmp/walker.h"
#include "platform/drive_map.h"
#include "platform/failure_reason.h"
#include "platform/file.h"

namespace texorel::cli {

// The forWriting flag changes only the permission sentence; the other cases read the same for both
// directions. Values without a case get the system's own text.
std::string ErrnoText(int error, bool forWriting) {
    switch (error) {
        case ENOENT:
            return "the file does not exist";
        case EACCES:
        case EPERM:
            return forWriting ? "no permission to write to the file"
                              : "no permission to read the file";
        case EISDIR:
            return "this is a folder, not a file";
        case EROFS:
            return "the file lies on a read-only file system";
        case EWOULDBLOCK:
            return "another program is using the file (it is locked)";
        case ENOSPC:
            return "no space left on the device";
        case EDQUOT:
            return "the disk quota is used up";
        case EIO:
            return "the device reported an input/output error";
        // This value comes from the platform layer but travels in the same int as errno, so it
        // must differ from every errno listed here, or the switch would not compile.
        case platform::kSpecialFileError:
            return "not a regular file but a FIFO, socket or device, which is not opened";
        case ELOOP:
            return "too many levels of symbolic links (the links form a loop)";
        default:
            return std::strerror(error);
    }
}

namespace {

// Nothing when the file opens and locks now.
std::optional<std::string> ProbeOpen(std::string_view path, bool forWriting) {
    // Tries the path as it stands now, which may differ from what the failed call met. Paths that
    // map to no native file are turned away before any open is tried.
    const std::optional<std::string> native = platform::NativePath(path);
    if (!native || native->empty()) return "the path names no file";
    const int error = platform::OpenError(path, forWriting);
    // ENOENT also arises for a link whose target is gone, and WhyMissing tells the two apart.
    if (error == ENOENT) return WhyMissing(path);
    if (error != 0) return ErrnoText(error, forWriting);
    return std::nullopt;
}

// What the engine recorded about the edit that just failed: why the file is damaged, or the
// system's reason for a failed write; nothing when it recorded nothing.
std::optional<std::string> EngineReason(bool forWriting) {
    // The text is preferred to the error number because it describes damage in the file, which no
    // errno could express.
    const MmpEditFailure& failure = LastMmpEditFailure();
    if (!failure.text.empty()) return failure.text;
    if (failure.error != 0) return ErrnoText(failure.error, forWriting);
    return std::nullopt;
}

// What a failed engine call met: the engine's record of it, else the errno of the file call that
// failed last (read before anything else opens a file).
std::optional<std::string> WhatTheCallMet(bool forWriting) {
    if (std::optional<std::string> reason = EngineReason(forWriting)) return reason;
    // A value of 0 means that no file call has left an error, so there is nothing to tell.
    if (const int error = platform::LastFileError()) return ErrnoText(error, forWriting);
    return std::nullopt;
}

// The reason an edit could not open or write the file: the engine's, else found by trying.
std::string EditFailureReason(std::string_view path) {
    // The engine's record names the actual cause, so the file is tried again only when there is
    // none.
    if (std::optional<std::string> reason = EngineReason(true)) return *reason;
    return WhyCannotOpen(path, true);
}

// Why a container the engine refused cannot be used: what the engine recorded, or it cannot
// be opened now, or it is malformed when walked again. Nothing when it is sound.
std::optional<std::string> ContainerFault(std::string_view path, bool forWriting) {
    // The order runs from the recorded cause to the costliest check. The walk comes last because
    // it needs a file that opens.
    if (std::optional<std::string> reason = EngineReason(forWriting)) return reason;
    if (std::optional<std::string> reason = ProbeOpen(path, forWriting)) return reason;
    std::optional<platform::File> file = platform::File::Open(path, platform::OpenMode::Read);
    const std::optional<std::uint64_t> size = file ? file->Size() : std::nullopt;
    // With no open file or no size there is nothing to walk. The result is then empty, as for a
    // sound container, and the callers supply a general sentence.
    if (!size) return std::nullopt;
    const MmpWalkResult walk = WalkMmp(*file, *size, false);
    if (walk.ok()) return std::nullopt;
    return "not a well-formed MMP container: " + DescribeMmpFault(walk);
}

}  // namespace

std::string WhyContainerUnreadable(std::string_view path, bool forWriting) {
    return ContainerFault(path, forWriting).value_or("the container cannot be read");
}

std::string WhyMissing(std::string_view path) {
    if (platform::IsDanglingLink(path))
        return "a dangling link: the file it points to does not exist";
    // An error of 0 means the file opens after all, perhaps because it appeared in the meantime;
    // the answer stays that it does not exist, since that is what the caller met. Other errors,
    // such as EACCES on a parent folder, explain why it was not found.
    const int error = platform::OpenError(path, false);
    if (error == ENOENT || error == 0) return "the file does not exist";
    return ErrnoText(error, false);
}

void ReportFailure(std::string_view file, std::string_view text) {
    std::cerr << file << ": " << text << '\n';
}

void ReportError(std::string_view text) {
    std::cerr << kProgram << ": " << text << '\n';
}

std::string WhyCannotOpen(std::string_view path, bool forWriting) {
    // Taken before ProbeOpen, whose own file calls may overwrite the last error. The probe's
    // answer still comes first when it finds something, and this one is used when the file opens
    // normally now.
    const std::optional<std::string> met = WhatTheCallMet(forWriting);
    if (std::optional<std::string> reason = ProbeOpen(path, forWriting)) return *reason;
    if (met) return *met;
    return forWriting ? "the file cannot be opened, read or written"
                      : "the file cannot be opened or read";
}

// Gives nothing for an unknown reason, so the caller can choose its own wording. For an image of
// 20000 by 10000 pixels and a limit of 100000000, the text states both sides and the limit as
// plain numbers.
std::optional<std::string> ReasonSentence(const platform::FailureReason& reason, bool forWriting) {
    using Kind = platform::FailureReason::Kind;
    switch (reason.kind) {
        case Kind::Unknown:
            return std::nullopt;
        case Kind::SystemError:
            return ErrnoText(reason.error, forWriting);
        case Kind::MalformedMmp:
            return "it is not a well-formed MMP container";
        case Kind::TooLarge:
            return "the image is too large: " + std::to_string(reason.width) + " x " +
                   std::to_string(reason.height) + " pixels, the limit is " +
                   std::to_string(reason.limitPixels) + " pixels (raise it with --max-pixels)";
        case Kind::NoSuchFrame:
            return "the file has no such frame";
    }
    return std::nullopt;
}

// Code -1 is explained by the state of the container, code -2 by what the engine recorded or a
// fresh attempt to open the file for writing.
std::string DeleteFailure(int code, std::string_view path) {
    switch (code) {
        case 0:
            return "the images were deleted";
        case -1:
            return "deleting failed: " + WhyContainerUnreadable(path, true) +
                   "; nothing was deleted";
        case -2:
            return "deleting failed: " + EditFailureReason(path) + "; the file is as it was";
        default:
            return "deleting failed for an unexpected reason";
    }
}

std::string RenameFailure(int code, std::string_view path, std::string_view oldName,
                          std::string_view newName) {
    switch (code) {
        case 0:
            return "the image was renamed";
        case -1:
            return "an image named " + QuotedName(newName) +
                   " already exists and could not be replaced";
        case -2:
            return "renaming failed: " + EditFailureReason(path);
        case -3:
            return "no image named " + QuotedName(oldName);
        case -4: {
            // Saved first because ContainerFault opens and may walk the file. A fault found there
            // is the better explanation; otherwise this is added to the general sentence if it
            // holds anything.
            const std::optional<std::string> met = WhatTheCallMet(true);
            if (std::optional<std::string> fault = ContainerFault(path, true))
                return "renaming failed: " + *fault;
            return "renaming failed: writing to the file failed" + (met ? ": " + *met : "");
        }
        default:
            return "renaming failed for an unexpected reason";
    }
}

// The messages are worded to appear after the destination's name, so a fault of the source has to
// name the source in its text, while one of the destination does not.
std::string CopyFailure(int code, std::string_view source, std::string_view destination) {
    switch (code) {
        case 0:
            return "the images were copied";
        case -1:
            return "copying failed: images of the same names could not be replaced: " +
                   WhyContainerUnreadable(destination, true);
        case -2: {
            // Either file may be at fault. The earlier error is saved, then the source is tried
            // for reading and the destination for writing, and the saved error is used only when
            // both open now. It carries no file name, because it does not tell which of the two it
            // came from.
            const std::optional<std::string> met = WhatTheCallMet(true);
            if (std::optional<std::string> reason = ProbeOpen(source, false))
                return "copying failed: " + std::string(source) + ": " + *reason;
            if (std::optional<std::string> reason = ProbeOpen(destination, true))
                return "copying failed: " + *reason;
            if (met) return "copying failed: " + *met;
            return "copying failed: reading " + std::string(source) + " or writing here went wrong";
        }
        case -3:
            return "copying failed: " + WhyContainerUnreadable(destination, false);
        default:
            return "copying failed for an unexpected reason";
    }
}

}  // namespace texorel::cli
