/*
 * Turns a failure record into words and adds them to a caller's message. WithReason asks
 * ReasonText for the cause, and ReasonText hands system errors on to ErrnoText. The words come
 * from the StringTable, in the language it is set to at the time of the call. An empty reason
 * means that nothing can be told, and WithReason then returns the message unchanged.
 */
#include "texts/reason_text.h"

#include <cerrno>

#include "texts/text_ids.h"

namespace texorel::texts {

std::string ErrnoText(const StringTable& table, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return table.Text(ids::kPermissionDenied);
        case ENOENT:
            return table.Text(ids::kNoSuchFile);
        case ENOSPC:
            return table.Text(ids::kNoSpace);
        case EROFS:
            return table.Text(ids::kReadOnlyFileSystem);
        // On Linux the same number as EAGAIN, and what a non-blocking flock gives for a lock held
        // elsewhere.
        case EWOULDBLOCK:
            return table.Text(ids::kLocked);
        case EISDIR:
            return table.Text(ids::kIsDirectory);
        case ENOTDIR:
            return table.Text(ids::kNotDirectory);
        case ENAMETOOLONG:
            return table.Text(ids::kNameTooLong);
        case EIO:
            return table.Text(ids::kInputOutput);
        case EDQUOT:
            return table.Text(ids::kQuota);
        case ENOTEMPTY:
            return table.Text(ids::kNotEmpty);
        case EEXIST:
            return table.Text(ids::kFileExists);
        // Must differ from every errno listed here, or the switch does not compile.
        case platform::kSpecialFileError:
            return table.Text(ids::kSpecialFile);
        case ELOOP:
            return table.Text(ids::kLinkLoop);
        default:
            return table.Text(ids::kSystemError) + std::to_string(error);
    }
}

std::string ReasonText(const StringTable& table, const platform::FailureReason& reason) {
    using Kind = platform::FailureReason::Kind;
    switch (reason.kind) {
        case Kind::Unknown:
            return {};
        case Kind::SystemError:
            return ErrnoText(table, reason.error);
        case Kind::MalformedMmp:
            return table.Text(ids::kMalformedMmp);
        case Kind::TooLarge:
            // Only the blanks around the x are added here, as in 300 x 200; the others must come
            // from the table texts.
            return table.Text(ids::kTooLarge) + std::to_string(reason.width) + " x " +
                   std::to_string(reason.height) + table.Text(ids::kPixelsLimit) +
                   std::to_string(reason.limitPixels) + table.Text(ids::kRaiseTheBound);
        case Kind::NoSuchFrame:
            return table.Text(ids::kNoSuchFrame);
    }
    return {};
}

std::string WithReason(const StringTable& table, std::string message,
                       const platform::FailureReason& reason) {
    const std::string why = ReasonText(table, reason);
    // Without this test an unknown cause would leave the message ending in a bare colon.
    if (!why.empty()) message += ": " + why;
    return message;
}

}  // namespace texorel::texts
