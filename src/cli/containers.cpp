/*
 * Gathers the steps that prepare paths, directories and names before a container is worked on. The
 * helpers that can fail report the problem and return false or an empty optional, so a caller just
 * stops. Reading comes first, and the reason for a failure is worked out only once it has failed.
 */
#include "cli/containers.h"

#include <algorithm>

#include "cli/messages.h"
#include "cli/names.h"
#include "mmp/paths.h"
#include "mmp/reader.h"
#include "mmp/walker.h"
#include "platform/drive_map.h"
#include "platform/failure_reason.h"
#include "platform/file.h"

namespace texorel::cli {

// "C:\a" becomes "./C:\a"; a word that is not a program path comes back unchanged.
std::string NativeArgument(std::string_view argument) {
    if (platform::IsProgramPath(argument)) return "./" + std::string(argument);
    return std::string(argument);
}

bool RequireMmpPath(std::string_view path) {
    if (IsMmpPath(path)) return true;
    ReportFailure(path, "not an MMP container: its name must end in .mmp");
    return false;
}

std::optional<MmpDirectory> ReadContainer(std::string_view path, std::string_view missingHint) {
    MmpDirectoryResult read = ReadMmpDirectory(path);
    if (read.ok()) return std::move(read.directory);
    // The read has already failed; this separates a missing file from one that is there but
    // unreadable.
    if (!platform::FindFile(path)) {
        std::string text = WhyMissing(path);
        // A dangling link does exist under this name, so the hint for a missing file is left out.
        if (!missingHint.empty() && !platform::IsDanglingLink(path))
            text.append(" (").append(missingHint).append(")");
        ReportFailure(path, text);
        return std::nullopt;
    }
    // The reader says only "malformed" or "cannot be opened"; trying and walking the file again
    // tells why, and where.
    ReportFailure(path, WhyContainerUnreadable(path, false));
    return std::nullopt;
}

std::optional<std::vector<std::uint32_t>> ReadChecksums(std::string_view path) {
    const std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::ReadShared);
    // Empty both when the file did not open and when its size is unknown; either is reported as a
    // failed open.
    const std::optional<std::uint64_t> size = file ? file->Size() : std::nullopt;
    if (!size) {
        ReportFailure(path, WhyCannotOpen(path, false));
        return std::nullopt;
    }
    std::vector<std::uint32_t> checksums;
    const MmpWalkResult walk = WalkMmp(
        *file, *size, false, [&](const MmpWalkEntry& item) { checksums.push_back(item.checksum); });
    // Checksums gathered before the fault are dropped, so a caller never gets a partial list.
    if (!walk.ok()) {
        ReportFailure(path, "not a well-formed MMP container: " + DescribeMmpFault(walk));
        return std::nullopt;
    }
    return checksums;
}

std::optional<std::vector<std::string>> EncodeNames(std::string_view path,
                                                    const std::vector<std::string>& utf8Names) {
    std::vector<std::string> names;
    bool allStorable = true;
    // The loop goes on after a bad name, so one run reports them all. Duplicates are compared in
    // their stored form.
    for (const std::string& utf8 : utf8Names) {
        const std::optional<std::string> stored = EncodeName(utf8);
        if (!stored) {
            ReportFailure(path,
                          "the image name \"" + utf8 +
                              "\" has characters that an MMP file cannot store (names are kept in "
                              "Windows-1251)");
            allStorable = false;
        } else if (std::find(names.begin(), names.end(), *stored) == names.end()) {
            names.push_back(*stored);
        }
    }
    if (!allStorable) return std::nullopt;
    return names;
}

bool RequireNames(std::string_view path, const MmpDirectory& directory,
                  const std::vector<std::string>& names, std::string_view nothingDone) {
    bool allPresent = true;
    for (const std::string& name : names) {
        // Index 0 is a valid entry; a negative result means not found.
        if (FindMmpEntry(directory, name) >= 0) continue;
        ReportFailure(path, "no image named " + QuotedName(name));
        allPresent = false;
    }
    // Said once, after the loop has reported each missing name.
    if (!allPresent) ReportFailure(path, nothingDone);
    return allPresent;
}

}  // namespace texorel::cli
