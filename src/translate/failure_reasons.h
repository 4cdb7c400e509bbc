// Finding out why a file or an image could not be read or written, after the call that failed:
// the engine's and the decoder's result codes say that something failed, these say why.
#pragma once

#include <string_view>

#include "platform/failure_reason.h"

namespace texorel::translate {

// An MMP file that the engine could not read (`forWriting`: or change) with `code` (-1, -2 of
// its container operations): a file that cannot be opened or locked now gives the errno (also
// for -1, which a file that once failed to open can give); otherwise -1 is a file that is
// malformed when walked again (a sound file is never called malformed).
platform::FailureReason MmpFileReason(std::string_view file, int code, bool forWriting);

// An MMP file an engine call failed on, for a code that does not tell: the errno of opening or
// locking it now, else a malformed file when walking it again says so, else Unknown.
platform::FailureReason MmpFileProblem(std::string_view file, bool forWriting);

// A source that DecodeObject could not decode, with its code (1, 2 or 3); for an MMP image or a
// whole MMP file, why its container cannot be read.
platform::FailureReason DecodeReason(std::string_view source, int code);

// A file that could not be written or created at the path (a BMP file, or an MMP file an image
// could not be appended to): the errno of creating or opening it now, a full file system, a
// malformed MMP file, or else the errno the failed write met (platform::LastFileError).
platform::FailureReason WriteReason(std::string_view path);

}  // namespace texorel::translate
