#include "translate/failure_reasons.h"

#include <string>

#include "imaging/decode.h"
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
        const FailureReason problem = MmpFileProblem(path, true);
        if (problem.kind != FailureReason::Kind::Unknown) return problem;
    }
    return FailureReason::System(platform::CreateError(path));
}

}  // namespace texorel::translate
