// list and verify: the commands that read containers without changing them.
#include <iostream>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "cli/progress_line.h"
#include "mmp/verify.h"

namespace texorel::cli {
namespace {

// What sort of problem verify found, for scripts: the file as a whole cannot be read, is too
// large or is not a well-formed chain of entries; an entry's data is cut short, cannot be read,
// or does not match its checksum.
std::string_view ProblemKind(const MmpProblem& problem) {
    // The kind is read from the wording of the problem text, so a change to those phrases where
    // the problems are made must be matched here. Without an entry index the problem concerns the
    // whole file.
    const std::string_view text = problem.text;
    if (!problem.entryIndex) {
        if (text.starts_with("not a well-formed")) return "malformed";
        if (text.find("2 GiB") != std::string_view::npos) return "too-large";
        return "unreadable";
    }
    if (text.starts_with("the file ends inside")) return "truncated";
    if (text.find("cannot be read") != std::string_view::npos) return "unreadable";
    // This is the fallback for an entry: any text that matches neither phrase above is classed as
    // a checksum problem.
    return "checksum";
}

// The index key is present either way, null for a problem of the whole file; offset and name
// appear only when an entry is meant.
nlohmann::json ProblemJson(const MmpProblem& problem) {
    nlohmann::json item = {{"kind", ProblemKind(problem)}, {"text", problem.text}};
    if (problem.entryIndex) {
        item["index"] = *problem.entryIndex;
        item["offset"] = problem.offset;
        item["name"] = JsonName(problem.name);
    } else {
        item["index"] = nullptr;
    }
    return item;
}

// Checksums are not part of the directory, so the file is read a second time for them. Only the
// JSON form needs them, and RunList's plain output skips that read.
int ListJson(const std::string& operand, const std::string& path, const MmpDirectory& directory) {
    const std::optional<std::vector<std::uint32_t>> checksums = ReadChecksums(path);
    // A differing count means the two reads saw different contents, and pairing them by index
    // would be wrong. The message below is for that case only; when no checksums came back, this
    // function adds none.
    if (!checksums || checksums->size() != directory.size()) {
        if (checksums) ReportFailure(path, "the container changed while it was read");
        return kFailure;
    }
    nlohmann::json images = nlohmann::json::array();
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const MmpEntry& entry = directory[i];
        images.push_back({{"index", i},
                          {"name", JsonName(entry.name)},
                          {"kind", KindName(entry.kind)},
                          {"width", entry.width},
                          {"height", entry.height},
                          {"checksum", (*checksums)[i]},
                          {"offset", entry.offset},
                          {"bytes", entry.Length()}});
    }
    PrintJson({{"file", operand}, {"images", std::move(images)}});
    return kSuccess;
}

}  // namespace

int RunList(const ParsedArguments& arguments) {
    const std::string path = NativeArgument(arguments.operands[0]);
    const std::optional<MmpDirectory> directory = ReadContainer(path);
    if (!directory) return kFailure;
    if (arguments.Has("--json")) return ListJson(arguments.operands[0], path, *directory);
    for (const MmpEntry& entry : *directory)
        std::cout << ShowName(entry.name) << '\t' << KindName(entry.kind) << '\t' << entry.width
                  << '\t' << entry.height << '\n';
    return kSuccess;
}

// Checks each operand in turn and carries on after a bad one. The status turns to kFailure at the
// first unsound file and is never set back, so one bad file among ten fails the command.
int RunVerify(const ParsedArguments& arguments) {
    const bool json = arguments.Has("--json");
    nlohmann::json files = nlohmann::json::array();
    int status = kSuccess;
    ProgressLine progress("files", !arguments.Has("--quiet"));
    progress.Start(arguments.operands.size());
    for (std::size_t i = 0; i < arguments.operands.size(); ++i) {
        const std::string& operand = arguments.operands[i];
        const std::string path = NativeArgument(operand);
        nlohmann::json problems = nlohmann::json::array();
        // The callback receives problems while the file is being checked. For JSON they gather in
        // this file's array; otherwise each is printed at once.
        const bool sound = VerifyMmp(path, [&](const MmpProblem& problem) {
            if (json) {
                problems.push_back(ProblemJson(problem));
                return;
            }
            // The progress line is taken away first so that the problem does not land on the same
            // terminal line.
            progress.Clear();
            std::cout << path << ": " << DescribeMmpProblem(problem, ShowName(problem.name))
                      << std::endl;
        });
        // Counts finished files, sound or not: after the first of three it is told 1.
        progress.Update(i + 1);
        if (!sound) status = kFailure;
        if (json)
            files.push_back(
                {{"file", operand}, {"sound", sound}, {"problems", std::move(problems)}});
    }
    progress.Clear();
    // The JSON is printed once, after the last file, so that standard output holds a single
    // document.
    if (json) PrintJson({{"files", std::move(files)}});
    return status;
}

}  // namespace texorel::cli
