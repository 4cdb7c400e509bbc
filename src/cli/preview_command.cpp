// preview: one object decoded as the viewers decode it, fitted into a square and written as a
// PNG file.
#include <charconv>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/messages.h"
#include "imaging/png_writer.h"
#include "imaging/view/area_scaler.h"
#include "imaging/view/preview_loader.h"
#include "mmp/pixels.h"
#include "translate/failure_reasons.h"
#include "translate/preview_decoder.h"

namespace texorel::cli {

int RunPreview(const ParsedArguments& arguments) {
    std::uint32_t size = 256;
    if (const std::optional<std::string> given = arguments.Value("--size")) {
        const char* end = given->data() + given->size();
        const auto [stop, error] = std::from_chars(given->data(), end, size);
        // On a parse error from_chars leaves size at 256, so the error code has to be tested.
        // Comparing stop with end refuses trailing text: "12px" parses as 12 but stops at the p.
        if (error != std::errc{} || stop != end || size == 0 || size > 65535)
            return ReportUsageError("preview", "--size takes a whole number from 1 to 65535");
    }
    // Both this operand and -o are read without a check, so the arguments must already be known to
    // hold them.
    const std::string& object = arguments.operands[0];
    const std::string output = NativeArgument(*arguments.Value("-o"));
    view::PreviewLoader loader(translate::PreviewDecoder());
    const std::shared_ptr<const view::DecodedObject> decoded =
        loader.DecodeNow(NativeArgument(object));
    if (!decoded->ok()) {
        const std::optional<std::string> reason = ReasonSentence(decoded->reason, false);
        ReportFailure(object,
                      "cannot be decoded" + (reason ? " (" + *reason + ")" : std::string()));
        return kFailure;
    }
    // Owns the grey picture when --alpha is given; source only points at it or at the decoded
    // image, so both owners must live until scaling is done.
    std::unique_ptr<ImageBuffer> grey;
    const ImageBuffer* source = decoded->image.get();
    if (arguments.Has("--alpha")) {
        grey = AlphaToGray(*source);
        source = grey.get();
    }
    // A null source skips the scaling and ends in the same message as a scaling that returned
    // null.
    const std::unique_ptr<ImageBuffer> fitted =
        source ? view::ScaleToFit(*source, size, size) : nullptr;
    if (!fitted) {
        ReportFailure(object, "the preview could not be made (out of memory)");
        return kFailure;
    }
    if (WritePng(*fitted, output) != 0) {
        // The reason is looked up from the path after the write failed; true selects the wording
        // for a missing write permission.
        const std::optional<std::string> reason =
            ReasonSentence(translate::WriteReason(output), true);
        ReportFailure(*arguments.Value("-o"),
                      "cannot be written" + (reason ? " (" + *reason + ")" : std::string()));
        return kFailure;
    }
    return kSuccess;
}

}  // namespace texorel::cli
