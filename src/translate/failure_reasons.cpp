#include "translate/failure_reasons.h"

#include <string>

#include "imaging/decode.h"
#include "mmp/container_file.h"
#include "mmp/reader.h"
#include "places/object_path.h"

namespace texorel::translate {

using platform::FailureReason;

FailureReason MmpFileReason(std::string_view file, int code, bool forWriting) {
    if (const int error = platform::OpenError(file, forWriting))
        return FailureReason::System(error);
    if (code == -1) return FailureReason::Malformed();
    return {};
}

FailureReason MmpFileProblem(std::string_view file, bool forWriting) {
    if (const int error = platform::OpenError(file, forWriting))
        return FailureReason::System(error);
    if (ValidateMmp(file) != 0) return FailureReason::Malformed();
    return {};
}

FailureReason DecodeReason(std::string_view source, int code) {
    if (code == 3) return {FailureReason::Kind::NoSuchFrame};
    const std::string file = places::ContainerPart(source);
    if (places::HasInnerPart(source) && places::NamesMmpObject(source)) {
        if (code != 2) return {};
        const MmpDirectoryResult read = ReadMmpDirectory(file);
        return MmpFileReason(file, read.ok() ? -2 : read.code, false);
    }
    if (code == 2) return FailureReason::System(platform::OpenError(file, false));
    // The decoder tells why it refused the file it decoded last: this one.
    return LastDecodeFailure();
}

FailureReason WriteReason(std::string_view path) {
    if (places::NamesMmpObject(std::string(path) + "::")) {
        // What the engine recorded about the edit that just failed: the system's errno of a
        // write, or a damaged container it would not build on.
        const MmpEditFailure& failure = LastMmpEditFailure();
        if (failure.error != 0) return FailureReason::System(failure.error);
        if (!failure.text.empty()) return FailureReason::Malformed();
        const FailureReason problem = MmpFileProblem(path, true);
        if (problem.kind != FailureReason::Kind::Unknown) return problem;
    }
    return FailureReason::System(platform::CreateError(path));
}

}  // namespace texorel::translate
