// copy and move: images from one container to another.
#include <algorithm>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "cli/progress_line.h"
#include "mmp/editing.h"
#include "mmp/reader.h"
#include "platform/file.h"

namespace texorel::cli {
namespace {

bool Contains(const MmpDirectory& directory, const std::string& name) {
    return FindMmpEntry(directory, name) >= 0;
}

// False (after a message for each) when an image's data runs past the end of the source: its
// bytes cannot be copied.
bool RequireComplete(std::string_view source, const MmpDirectory& directory,
                     const std::vector<std::string>& names, std::string_view nothingDone) {
    const std::optional<platform::FileFacts> facts = platform::FindFile(source);
    const std::uint64_t size = facts ? facts->size : 0;
    bool complete = true;
    for (const std::string& name : names) {
        const MmpEntry& entry = directory[static_cast<std::size_t>(FindMmpEntry(directory, name))];
        if (entry.offset + entry.Length() <= size) continue;
        ReportFailure(source, "the image " + QuotedName(name) +
                                  " is cut short (the file ends inside its data), so it cannot "
                                  "be copied");
        complete = false;
    }
    if (!complete) ReportFailure(source, nothingDone);
    return complete;
}

int Transfer(const ParsedArguments& arguments, bool move) {
    const std::string source = NativeArgument(arguments.operands[0]);
    const std::string destination = NativeArgument(*arguments.Value("--to"));
    const bool replace = arguments.Has("--replace");
    const std::string_view nothingDone = move ? "nothing was moved" : "nothing was copied";

    const bool sourceOk = RequireMmpPath(source);
    if (!RequireMmpPath(destination) || !sourceOk) return kFailure;
    if (platform::SameFile(source, destination)) {
        ReportFailure(source, std::string(move ? "moving" : "copying") +
                                  " images within one container is not possible (" + destination +
                                  " is the same file)");
        return kFailure;
    }
    const std::optional<std::vector<std::string>> names =
        EncodeNames(source, {arguments.operands.begin() + 1, arguments.operands.end()});
    if (!names) return kFailure;
    const std::optional<MmpDirectory> from = ReadContainer(source);
    if (!from) return kFailure;
    const std::optional<MmpDirectory> before =
        ReadContainer(destination, "make it first with 'texorel-cli create'");
    if (!before) return kFailure;
    if (!RequireNames(source, *from, *names, nothingDone)) return kFailure;
    if (!RequireComplete(source, *from, *names, nothingDone)) return kFailure;

    // The engine copies all the images in one step and tells no progress of its own.
    ProgressLine progress("images", !arguments.Has("--quiet"));
    // Short, so that it fits on one line of the terminal and \r redraws it in place.
    progress.Show((move ? "moving " : "copying ") + std::to_string(names->size()) + " images ...");
    const int code = CopyMmpImages(source, destination, *names, replace);
    progress.Clear();
    if (code != 0) {
        std::string text = CopyFailure(code, source, destination);
        if (move) text += "; nothing was deleted from " + source;
        ReportFailure(destination, text);
        return kFailure;
    }

    // Only what is now in the destination leaves the source. Without --replace, a name the
    // destination had before was not copied: that image is not the one from the source.
    const MmpDirectoryResult after = ReadMmpDirectory(destination);
    if (!after.ok()) {
        std::string text = "the copied images cannot be checked, as the container cannot be read";
        if (move) text += "; nothing was deleted from " + source;
        ReportFailure(destination, text);
        return kFailure;
    }
    int status = kSuccess;
    std::vector<std::string> arrived;
    for (const std::string& name : *names) {
        if (!replace && Contains(*before, name)) {
            std::string text =
                "an image named " + QuotedName(name) + " already exists, so it was not copied";
            if (move) text += " and stays in " + source;
            ReportFailure(destination, text + " (use --replace to replace it)");
            status = kFailure;
        } else if (!Contains(after.directory, name)) {
            std::string text = "the image " + QuotedName(name) + " did not arrive";
            if (move) text += "; it stays in " + source;
            ReportFailure(destination, text);
            status = kFailure;
        } else {
            arrived.push_back(name);
        }
    }
    if (!move || arrived.empty()) return status;
    progress.Show("deleting " + std::to_string(arrived.size()) + " moved images ...");
    const int deleted = DeleteMmpImages(source, arrived);
    progress.Clear();
    if (deleted != 0) {
        ReportFailure(source,
                      "the images were copied to " + destination +
                          ", but deleting them here failed: " + DeleteFailure(deleted, source));
        return kFailure;
    }
    return status;
}

}  // namespace

int RunCopy(const ParsedArguments& arguments) {
    return Transfer(arguments, false);
}

int RunMove(const ParsedArguments& arguments) {
    return Transfer(arguments, true);
}

}  // namespace texorel::cli
