#include "translate/failure_reasons.h"

#include <optional>
#include <string>

#include "imaging/decode.h"
#include "mmp/container_file.h"
#include "mmp/paths.h"
#include "mmp/reader.h"
#include "mmp/walker.h"
#include "places/object_path.h"
#include "platform/file.h"

namespace texorel::translate {

using platform::FailureReason;

namespace {

// Walks the file afresh, past the reader's cached verdict, which also stands for a file that
// could not be opened when it was asked (locked by another program at that moment).
bool MalformedNow(std::string_view file) {
    const std::optional<platform::File> open = platform::File::Open(file, platform::OpenMode::Read);
    const std::optional<std::uint64_t> size = open ? open->Size() : std::nullopt;
    return size && !WalkMmp(*open, *size, false).ok();
}

}  // namespace

FailureReason MmpFileReason(std::string_view file, int code, bool forWriting) {
    if (const int error = platform::OpenError(file, forWriting))
        return FailureReason::System(error);
    if (code == -1 && MalformedNow(file)) return FailureReason::Malformed();
    return {};
}

FailureReason MmpFileProblem(std::string_view file, bool forWriting) {
    if (const int error = platform::OpenError(file, forWriting))
        return FailureReason::System(error);
    if (MalformedNow(file)) return FailureReason::Malformed();
    return {};
}

FailureReason DecodeReason(std::string_view source, int code) {
    if (code == 3) return {FailureReason::Kind::NoSuchFrame};
    const std::string file = places::ContainerPart(source);
    const bool mmpImage = places::HasInnerPart(source) && places::NamesMmpObject(source);
    if (mmpImage || (!places::HasInnerPart(source) && IsMmpPath(file))) {
        // A container that cannot be opened now, or does not walk, says why; an image missing
        // from a sound container says nothing more.
        return MmpFileReason(file, -1, false);
    }
    if (code == 2) return FailureReason::System(platform::OpenError(file, false));
    // The decoder tells why it refused the file it decoded last: this one.
    return LastDecodeFailure();
}

FailureReason WriteReason(std::string_view path) {
    // What the failed write met (a full disk), read before the probes below open files.
    const int written = platform::LastFileError();
    if (places::NamesMmpObject(std::string(path) + "::")) {
        // What the engine recorded about the edit that just failed: the system's errno of a
        // write, or a damaged container it would not build on.
        const MmpEditFailure& failure = LastMmpEditFailure();
        if (failure.error != 0) return FailureReason::System(failure.error);
        if (!failure.text.empty()) return FailureReason::Malformed();
        const FailureReason problem = MmpFileProblem(path, true);
        if (problem.kind != FailureReason::Kind::Unknown) return problem;
    }
    if (const int error = platform::CreateError(path)) return FailureReason::System(error);
    return FailureReason::System(written);
}

}  // namespace texorel::translate
