#include "cli/messages.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "cli/names.h"
#include "mmp/container_file.h"
#include "platform/drive_map.h"
#include "platform/failure_reason.h"

namespace texorel::cli {
namespace {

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
        default:
            return std::strerror(error);
    }
}

// Nothing when the file opens and locks now.
std::optional<std::string> ProbeOpen(std::string_view path, bool forWriting) {
    const std::optional<std::string> native = platform::NativePath(path);
    if (!native || native->empty()) return "the path names no file";
    if (const int error = platform::OpenError(path, forWriting))
        return ErrnoText(error, forWriting);
    return std::nullopt;
}

// What the engine recorded about the edit that just failed: why the file is damaged, or the
// system's reason for a failed write; nothing when it recorded nothing.
std::optional<std::string> EngineReason(bool forWriting) {
    const MmpEditFailure& failure = LastMmpEditFailure();
    if (!failure.text.empty()) return failure.text;
    if (failure.error != 0) return ErrnoText(failure.error, forWriting);
    return std::nullopt;
}

// " (reason)" after a sentence, when the engine gave one.
std::string WithEngineReason(std::string sentence) {
    if (std::optional<std::string> reason = EngineReason(true)) sentence += " (" + *reason + ")";
    return sentence;
}

// The reason an edit could not open or write the file: the engine's, else found by trying.
std::string EditFailureReason(std::string_view path) {
    if (std::optional<std::string> reason = EngineReason(true)) return *reason;
    return WhyCannotOpen(path, true);
}

}  // namespace

void ReportFailure(std::string_view file, std::string_view text) {
    std::cerr << file << ": " << text << '\n';
}

void ReportError(std::string_view text) {
    std::cerr << kProgram << ": " << text << '\n';
}

std::string WhyCannotOpen(std::string_view path, bool forWriting) {
    if (std::optional<std::string> reason = ProbeOpen(path, forWriting)) return *reason;
    return forWriting ? "the file cannot be opened, read or written"
                      : "the file cannot be opened or read";
}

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
                   std::to_string(reason.limitWidth) + " x " + std::to_string(reason.limitHeight);
        case Kind::NoSuchFrame:
            return "the file has no such frame";
    }
    return std::nullopt;
}

std::string DeleteFailure(int code, std::string_view path) {
    switch (code) {
        case 0:
            return "the images were deleted";
        case -1:
            return WithEngineReason("not a well-formed MMP container, so nothing was deleted");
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
        case -4:
            return WithEngineReason(
                "renaming failed: the file is not a well-formed MMP container, or writing to it "
                "failed");
        default:
            return "renaming failed for an unexpected reason";
    }
}

std::string CopyFailure(int code, std::string_view source, std::string_view destination) {
    switch (code) {
        case 0:
            return "the images were copied";
        case -1:
            return "copying failed: images of the same names could not be replaced, as the file "
                   "is not a well-formed MMP container";
        case -2: {
            if (std::optional<std::string> reason = ProbeOpen(source, false))
                return "copying failed: " + std::string(source) + ": " + *reason;
            if (std::optional<std::string> reason = ProbeOpen(destination, true))
                return "copying failed: " + *reason;
            return "copying failed: reading " + std::string(source) +
                   " or writing here went wrong (is the disk full?)";
        }
        case -3:
            return WithEngineReason("copying failed: the container cannot be read");
        default:
            return "copying failed for an unexpected reason";
    }
}

}  // namespace texorel::cli
