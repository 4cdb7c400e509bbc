// add and extract: packing images into a container and unpacking them to BMP files, the way the
// panels do it, with the questions of the run answered from the command line.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/messages.h"
#include "cli/progress_line.h"
#include "fileops/alpha_mask_list.h"
#include "imaging/decode.h"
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

// Stops at the first problem, or with --keep-going reports it and goes on; draws a progress line
// on standard error when that is a terminal (and --quiet is not given).
class CliHost : public translate::OperationHost {
  public:
    CliHost(bool keepGoing, bool packing, bool quiet)
        : keepGoing_(keepGoing), packing_(packing), progress_("images", !quiet) {}

    bool Failed() const { return failed_; }
    // Takes the progress line off the terminal, so that what follows starts on a clean line.
    void ClearBar() { progress_.Clear(); }

    void Started(std::size_t total) override { progress_.Start(total); }
    void Advanced(std::size_t done, std::size_t, std::size_t) override {
        drawn_ = done;
        progress_.Update(done);
    }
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
            case ProblemKind::SourceUnreadable: {
                std::optional<std::string> reason = ReasonSentence(given.reason, false);
                if (!reason) reason = WhyCannotOpen(places::ContainerPart(given.path), false);
                ReportFailure(problem.path, "File access denied ! (" + *reason + ")");
                break;
            }
            case ProblemKind::WriteFailed:
                ReportFailure(problem.path, "The file " + problem.target + " not created (" +
                                                WriteReason(given) + ")");
                break;
            case ProblemKind::NameTooLong:
                ReportFailure(problem.path,
                              "The file " + problem.target +
                                  " not created (the name is too long for a file name: at most "
                                  "255 bytes with the extension)");
                break;
            case ProblemKind::TargetUnreadable:
                ReportFailure(problem.path, "File access denied ! (the container cannot be read: " +
                                                ReasonSentence(problem.reason, false)
                                                    .value_or("it cannot be opened or read") +
                                                "; nothing was added)");
                break;
        }
        progress_.Update(drawn_);
    }

    // The reason the translation found; words of the likely cause when it found none.
    std::string WriteReason(const Problem& problem) const {
        const bool missing = problem.reason.kind == platform::FailureReason::Kind::SystemError &&
                             problem.reason.error == ENOENT;
        if (!packing_ && missing) return "the folder does not exist";
        if (std::optional<std::string> reason = ReasonSentence(problem.reason, true))
            return *reason;
        if (!packing_) return "the folder cannot be written to";
        if (problem.code == -1) return "the image cannot be stored (too large for the container)";
        return "the container refused the image";
    }

    bool keepGoing_;
    bool packing_;
    ProgressLine progress_;
    bool failed_ = false;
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

// The longest line of standard input taken as a path (PATH_MAX on Linux).
constexpr std::size_t kMaxPathLine = 4096;

// The sources with "-" replaced by the lines of standard input, one source a line (empty lines
// are passed over); nothing after a message when "-" is given twice or a line is longer than a
// path can be.
std::optional<std::vector<std::string>> WithSourcesFromInput(std::string_view command,
                                                             const std::vector<std::string>& given,
                                                             int& status) {
    if (std::count(given.begin(), given.end(), "-") > 1) {
        status = ReportUsageError(command, "- (the sources on standard input) is given twice");
        return std::nullopt;
    }
    std::vector<std::string> sources;
    for (const std::string& source : given) {
        if (source != "-") {
            sources.push_back(source);
            continue;
        }
        std::string line;
        bool tooLong = false;
        for (int c; !tooLong && (c = std::cin.get()) != std::char_traits<char>::eof();) {
            if (c == '\n') {
                if (!line.empty()) sources.push_back(std::move(line));
                line.clear();
            } else if (line.size() == kMaxPathLine) {
                tooLong = true;  // stops at once: the input may never end (/dev/zero)
            } else {
                line.push_back(static_cast<char>(c));
            }
        }
        if (!line.empty() && !tooLong) sources.push_back(std::move(line));
        if (tooLong) {
            ReportError("a line of standard input is longer than a path can be (" +
                        std::to_string(kMaxPathLine) + " bytes); nothing was done");
            status = kFailure;
            return std::nullopt;
        }
    }
    return sources;
}

struct Common {
    translate::TranslateRequest request;
    fileops::AlphaMaskList masks;
    bool keepGoing = false;
};

// Nothing after a message; `status` tells which exit status the message stands for.
std::optional<Common> ReadCommon(std::string_view command, const ParsedArguments& arguments,
                                 const std::vector<std::string>& given, int& status) {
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
    if (const std::optional<std::string> bound = arguments.Value("--max-pixels")) {
        std::uint64_t pixels = 0;
        const char* end = bound->data() + bound->size();
        const auto [stop, error] = std::from_chars(bound->data(), end, pixels);
        if (error != std::errc{} || stop != end || pixels == 0) {
            ReportUsageError(command, "--max-pixels takes a whole number of pixels, at least 1");
            return std::nullopt;
        }
        SetMaxDecodedPixels(pixels);
    }
    for (const std::string& mask : arguments.Values("--mask")) {
        const std::size_t equals = mask.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == mask.size()) {
            ReportUsageError(command, "--mask takes IMAGE=MASK");
            return std::nullopt;
        }
        common.masks.Assign(Absolute(mask.substr(0, equals)), Absolute(mask.substr(equals + 1)));
    }
    const std::optional<std::vector<std::string>> sources =
        WithSourcesFromInput(command, given, status);
    if (!sources) return std::nullopt;
    // A source that vanished while marked in a panel is passed over; on the command line a
    // source that does not exist is a mistake, and nothing is done.
    // A link that leads nowhere is listed like a file, but stands for no image.
    bool allExist = true;
    for (const std::string& source : *sources) {
        const std::string& absolute = common.request.sources.emplace_back(SourcePath(source));
        if (!places::ObjectExists(absolute)) {
            ReportFailure(Shown(source), "no such file, folder or image; nothing was done");
            allExist = false;
        } else if (!platform::FindFile(places::ContainerPart(absolute))) {
            ReportFailure(Shown(source),
                          WhyMissing(places::ContainerPart(absolute)) + "; nothing was done");
            allExist = false;
        }
    }
    if (!allExist) {
        status = kFailure;
        return std::nullopt;
    }
    return common;
}

int Finish(const translate::TranslateResult& result, CliHost& host, bool packing, bool quiet) {
    host.ClearBar();
    if (result.aborted) return kFailure;
    if (!quiet)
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
    const bool quiet = arguments.Has("--quiet");
    CliHost host(common->keepGoing, true, quiet);
    const translate::TranslateResult result = translate::TranslateImages(common->request, host);
    return Finish(result, host, true, quiet);
}

int RunExtract(const ParsedArguments& arguments) {
    const std::string directory = NativeArgument(*arguments.Value("-o"));
    const std::string format = arguments.Value("--format").value_or("bmp");
    if (format != "bmp" && format != "png")
        return ReportUsageError("extract", "--format takes bmp or png");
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
    if (format == "png") common->request.unpackFormat = translate::UnpackFormat::Png;
    const bool quiet = arguments.Has("--quiet");
    CliHost host(common->keepGoing, false, quiet);
    const translate::TranslateResult result = translate::TranslateImages(common->request, host);
    return Finish(result, host, false, quiet);
}

}  // namespace texorel::cli
