/*
 * Turns cache records into text and back, and loads the cache file at start-up.
 * FormatImageInfoRecord and ParseImageInfoRecord must keep the same field order, as the text
 * carries no field names. Parsing has no failure result: a FieldReader consumes the text from the
 * front, and fields past its end read as 0.
 */
#include "imaging/image_info_record.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "platform/file.h"

namespace texorel {

std::string FormatImageInfoRecord(const ImageInfoRecord& record) {
    // A 64-bit number takes at most 20 characters with its sign; the 21st is for the space after
    // it or the final NUL.
    char text[7 * 21];
    const int length = std::snprintf(
        text, sizeof text,
        "%" PRId64 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRIu32 " %" PRIu32,
        record.size, record.width, record.height, record.count,
        static_cast<std::int32_t>(record.pixelFormat), record.timeHigh, record.timeLow);
    return std::string(text, static_cast<std::size_t>(length));
}

namespace {

// Reads the fields of a record in turn.
class FieldReader {
  public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    // The field at the current place, then moves past the next space.
    std::uint64_t Unsigned() {
        const std::uint64_t value = ParseDecimal64(text_);
        Skip();
        return value;
    }

    // A signed field is written with a leading minus sign when negative; its digits follow it.
    std::uint64_t Signed() {
        std::uint64_t value = 0;
        // Negation is done modulo 2^64: "-1" becomes 2^64 - 1, which the caller's cast or Low32
        // turns back into -1.
        if (!text_.empty() && text_.front() == '-')
            value = 0 - ParseDecimal64(text_.substr(1));
        else
            value = ParseDecimal64(text_);
        Skip();
        return value;
    }

  private:
    void Skip() {
        const std::size_t space = text_.find(' ');
        text_ = space == std::string_view::npos ? std::string_view() : text_.substr(space + 1);
    }
    std::string_view text_;
};

std::int32_t Low32(std::uint64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

ImageInfoRecord ParseImageInfoRecord(std::string_view text) {
    FieldReader fields(text);
    ImageInfoRecord record;
    record.size = static_cast<std::int64_t>(fields.Signed());
    record.width = Low32(fields.Signed());
    record.height = Low32(fields.Signed());
    record.count = Low32(fields.Signed());
    // The format is written as a signed number, so a code with its top bit set appears negative;
    // reading it as signed restores the same 32 bits.
    record.pixelFormat = static_cast<std::uint32_t>(fields.Signed());
    record.timeHigh = static_cast<std::uint32_t>(fields.Unsigned());
    record.timeLow = static_cast<std::uint32_t>(fields.Unsigned());
    return record;
}

ImageInfoCacheLoad LoadImageInfoCache(StringNodeDb& db, std::string_view path) {
    // Emptied before the first return, so a missing or discarded file cannot leave old entries
    // behind.
    StringNodeFree(db);
    const std::optional<platform::FileFacts> facts = platform::FindFile(path);
    if (!facts) return ImageInfoCacheLoad::Missing;
    if (!facts->isDirectory && facts->size > kImageInfoCacheMaxBytes) {
        platform::RemoveFile(path);
        return ImageInfoCacheLoad::Discarded;
    }
    return StringNodeLoad(db, path) == 0 ? ImageInfoCacheLoad::Loaded
                                         : ImageInfoCacheLoad::Malformed;
}

}  // namespace texorel
