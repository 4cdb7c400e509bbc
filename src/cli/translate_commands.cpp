// add and extract: packing images into a container and unpacking them to BMP files, the way the
// panels do it, with the questions of the run answered from the command line.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/messages.h"
#include "fileops/alpha_mask_list.h"
#include "mmp/editing.h"
#include "mmp/paths.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "platform/file.h"
#include "translate/names.h"
#include "translate/translation.h"

namespace texorel::cli {
namespace {

using translate::Answer;
using translate::Problem;
using translate::ProblemKind;

// A path for a message: control characters of image names (a NUL, terminal escapes) as \xNN.
std::string Shown(std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xF];
    }
    return shown;
}

// Stops at the first problem, or with --keep-going reports it and goes on; draws a progress bar
// on standard error when that is a terminal.
class CliHost : public translate::OperationHost {
  public:
    CliHost(bool keepGoing, bool packing)
        : keepGoing_(keepGoing), packing_(packing), bar_(::isatty(STDERR_FILENO) == 1) {}
    ~CliHost() override { ClearBar(); }

    bool Failed() const { return failed_; }
    // Takes the progress bar off the terminal, so that what follows starts on a clean line.
    void ClearBar() {
        if (!shown_) return;
        std::cerr << "\r\033[K" << std::flush;
        shown_ = false;
    }

    void Started(std::size_t total) override {
        total_ = total;
        Draw(0, total);
    }
    void Advanced(std::size_t done, std::size_t total, std::size_t) override { Draw(done, total); }
    bool CancelRequested() override { return false; }

    Answer Ask(const Problem& problem) override {
        Tell(problem);
        if (!keepGoing_) return Answer::Abort;
        return Answer::Ignore;
    }
    void Report(const Problem& problem) override { Tell(problem); }

  private:
    void Tell(const Problem& given) {
        ClearBar();
        Problem problem = given;
        problem.path = Shown(given.path);
        problem.target = Shown(given.target);
        failed_ = true;
        switch (problem.kind) {
            case ProblemKind::DecodeFailed:
                ReportFailure(problem.path, "Error unpacking image: " +
                                                ReasonSentence(problem.reason, false)
                                                    .value_or("it cannot be found or decoded"));
                break;
            case ProblemKind::SourceUnreadable:
                ReportFailure(problem.path,
                              "File access denied ! (" +
                                  WhyCannotOpen(places::ContainerPart(given.path), false) + ")");
                break;
            case ProblemKind::WriteFailed:
                ReportFailure(problem.path, "The file " + problem.target + " not created (" +
                                                WriteReason(given) + ")");
                break;
            case ProblemKind::NameTooLong:
                ReportFailure(problem.path,
                              "The file " + problem.target +
                                  " not created (the name is too long for a file name: at most "
                                  "255 bytes with .bmp)");
                break;
            case ProblemKind::TargetUnreadable:
                ReportFailure(problem.path, "File access denied ! (the container cannot be read: " +
                                                ReasonSentence(problem.reason, false)
                                                    .value_or("it cannot be opened or read") +
                                                "; nothing was added)");
                break;
        }
        Draw(drawn_, total_);
    }

    std::string WriteReason(const Problem& problem) const {
        if (!packing_) return "the folder is missing or cannot be written to, or the disk is full";
        const std::string container = places::ContainerPart(problem.target);
        if (problem.code == -2) return WhyCannotOpen(container, true);
        if (problem.code == -1)
            return "the image cannot be stored (too large for the container), the container is "
                   "malformed, or writing failed";
        return "the container refused the image";
    }

    void Draw(std::size_t done, std::size_t total) {
        drawn_ = done;
        if (!bar_ || total == 0) return;
        constexpr std::size_t kWidth = 40;
        const std::size_t filled = done * kWidth / total;
        std::cerr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
                  << done << " of " << total << ' ' << std::flush;
        shown_ = true;
    }
    bool keepGoing_;
    bool packing_;
    bool bar_;
    bool shown_ = false;
    bool failed_ = false;
    std::size_t total_ = 0;
    std::size_t drawn_ = 0;
};

// An absolute, lexically normal native path, so that masks and sources given in different
// spellings of one path ("./a.png", "a.png") meet. The inner part stays as it is.
std::string Absolute(std::string_view argument) {
    const std::string native = NativeArgument(argument);
    std::string file = places::ContainerPart(native);
    const bool directory = file.ends_with('/');
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(file, error);
    if (error) return native;
    file = path.lexically_normal().string();
    if (file.size() > 1 && file.ends_with('/') && !directory) file.pop_back();
    if (!places::HasInnerPart(native)) return file;
    return file + "::" + places::InnerPart(native);
}

// A source as the translation takes it: "FILE.mmp::" or "anim.gif::", with nothing after the
// "::", is typed for the whole file, whose images or frames it gives, as FILE.mmp does.
std::string SourcePath(std::string_view argument) {
    const std::string path = Absolute(argument);
    if (places::HasInnerPart(path) && places::InnerPart(path).empty())
        return places::ContainerPart(path);
    return path;
}

struct Common {
    translate::TranslateRequest request;
    fileops::AlphaMaskList masks;
    bool keepGoing = false;
};

// Nothing after a message; `status` tells which exit status the message stands for.
std::optional<Common> ReadCommon(std::string_view command, const ParsedArguments& arguments,
                                 std::vector<std::string> sources, int& status) {
    status = kUsage;
    Common common;
    common.keepGoing = arguments.Has("--keep-going");
    common.request.extractAlpha = arguments.Has("--alpha");
    common.request.walkDirectories = !arguments.Has("--no-subdirs");
    common.request.options.showAllFiles = arguments.Has("--all-files");
    if (const std::optional<std::string> frames = arguments.Value("--frames")) {
        if (*frames == "time")
            common.request.options.frameDimension = 0;
        else if (*frames == "resolution")
            common.request.options.frameDimension = 1;
        else if (*frames == "page")
            common.request.options.frameDimension = 2;
        else {
            ReportUsageError(command, "--frames takes time, resolution or page");
            return std::nullopt;
        }
    }
    for (const std::string& mask : arguments.Values("--mask")) {
        const std::size_t equals = mask.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == mask.size()) {
            ReportUsageError(command, "--mask takes IMAGE=MASK");
            return std::nullopt;
        }
        common.masks.Assign(Absolute(mask.substr(0, equals)), Absolute(mask.substr(equals + 1)));
    }
    // A source that vanished while marked in a panel is passed over; on the command line a
    // source that does not exist is a mistake, and nothing is done.
    bool allExist = true;
    for (const std::string& source : sources) {
        common.request.sources.push_back(SourcePath(source));
        if (places::ObjectExists(common.request.sources.back())) continue;
        ReportFailure(Shown(source), "no such file, folder or image; nothing was done");
        allExist = false;
    }
    if (!allExist) {
        status = kFailure;
        return std::nullopt;
    }
    return common;
}

int Finish(const translate::TranslateResult& result, CliHost& host, bool packing) {
    host.ClearBar();
    if (result.aborted) return kFailure;
    std::cout << result.written << " of " << result.total
              << (packing ? " images packed, " : " images unpacked, ") << result.renamed
              << " images renamed\n";
    return host.Failed() ? kFailure : kSuccess;
}

}  // namespace

int RunAdd(const ParsedArguments& arguments) {
    const std::string target = NativeArgument(arguments.operands[0]);
    if (!RequireMmpPath(target)) return kFailure;
    int status = kUsage;
    std::optional<Common> common = ReadCommon(
        "add", arguments, {arguments.operands.begin() + 1, arguments.operands.end()}, status);
    if (!common) return status;
    std::int32_t bits = 8;
    if (const std::optional<std::string> value = arguments.Value("--bits")) {
        if (*value == "8" || *value == "24" || *value == "32")
            bits = std::stoi(*value);
        else
            return ReportUsageError("add", "--bits takes 8, 24 or 32");
    }
    // A new container appears only with its first image, complete; whether it can be made is
    // told before any image is decoded.
    if (!platform::FindFile(target)) {
        if (const int error = platform::CreateError(target); error != 0) {
            const std::optional<std::string> why =
                ReasonSentence(platform::FailureReason::System(error), true);
            ReportFailure(target, "the container cannot be created: " +
                                      why.value_or(WhyCannotOpen(target, true)));
            return kFailure;
        }
        common->request.createTarget = true;
    }
    common->request.target = target + "::";
    common->request.targetBits = bits;
    common->request.masks = &common->masks;
    CliHost host(common->keepGoing, true);
    const translate::TranslateResult result = translate::TranslateImages(common->request, host);
    return Finish(result, host, true);
}

int RunExtract(const ParsedArguments& arguments) {
    const std::string directory = NativeArgument(*arguments.Value("-o"));
    int status = kUsage;
    std::optional<Common> common = ReadCommon("extract", arguments, arguments.operands, status);
    if (!common) return status;
    const std::optional<platform::FileFacts> facts = platform::FindFile(directory);
    if (!facts || !facts->isDirectory) {
        ReportFailure(directory, facts ? "not a folder" : "the folder does not exist");
        return kFailure;
    }
    common->request.target = places::WithTrailingSeparator(directory);
    common->request.masks = &common->masks;
    CliHost host(common->keepGoing, false);
    const translate::TranslateResult result = translate::TranslateImages(common->request, host);
    return Finish(result, host, false);
}

}  // namespace texorel::cli
