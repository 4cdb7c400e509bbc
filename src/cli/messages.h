// Messages of the command line: failures go to standard error as "FILE: what is wrong", and the
// engine's result codes become sentences here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/failure_reason.h"

namespace texorel::cli {

enum ExitStatus : int {
    kSuccess = 0,
    kFailure = 1,  // the operation failed, or verify found a problem
    kUsage = 2,    // unknown command or option, missing or surplus arguments
};

inline constexpr std::string_view kProgram = "texorel-cli";

// "FILE: text" on standard error.
void ReportFailure(std::string_view file, std::string_view text);
// "texorel-cli: text" on standard error, for failures that belong to no one file.
void ReportError(std::string_view text);

// Why a file cannot be opened (for reading, or for reading and writing), in words, found by
// trying; when a new attempt succeeds, what the failed call met (a full disk), else a generic
// sentence. Called right after the failure, before other files are opened.
std::string WhyCannotOpen(std::string_view path, bool forWriting);

// An errno in words; `forWriting` picks the words of a permission that was missing.
std::string ErrnoText(int error, bool forWriting);

// Why a path names no file: a dangling link, a loop of links, or nothing there.
std::string WhyMissing(std::string_view path);

// Why the engine could not use a container: it cannot be opened now, or walking it again finds
// a fault (named); never "malformed" for a sound file, whatever the engine remembered of it.
std::string WhyContainerUnreadable(std::string_view path, bool forWriting);

// A reason found after a failure (platform::FailureReason) as words; nothing when it tells
// nothing. `forWriting` picks the words of a permission that was missing.
std::optional<std::string> ReasonSentence(const platform::FailureReason& reason, bool forWriting);

// The engine's codes for each operation, as sentences about `path` (the file the message will be
// reported for).
std::string DeleteFailure(int code, std::string_view path);
std::string RenameFailure(int code, std::string_view path, std::string_view oldName,
                          std::string_view newName);  // names as stored
// Reported for the destination; names whichever file could not be opened when it can tell.
std::string CopyFailure(int code, std::string_view source, std::string_view destination);

}  // namespace texorel::cli
