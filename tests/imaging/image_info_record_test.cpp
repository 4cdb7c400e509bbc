#include "imaging/image_info_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>

#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;

TEST(ImageInfoRecord, FormatsAndParsesEveryField) {
    const struct {
        ImageInfoRecord record;
        std::string text;
    } cases[] = {
        {{123456, 640, 480, 1, 0x21808, 30999999, 4000000000u},
         "123456 640 480 1 137224 30999999 4000000000"},
        {{}, "0 0 0 0 0 0 0"},
        // A frame path has no size of its own; a top-down BMP reports a negative height.
        {{-1, 32, -16, 12, 0x26200A, 0, 1}, "-1 32 -16 12 2498570 0 1"},
        {{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int32_t>::min(),
          std::numeric_limits<std::int32_t>::max(), -7, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
         "9223372036854775807 -2147483648 2147483647 -7 -1 4294967295 0"},
        {{std::numeric_limits<std::int64_t>::min(), 0, 0, 0, 0, 0, 0},
         "-9223372036854775808 0 0 0 0 0 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatImageInfoRecord(c.record), c.text);
        EXPECT_EQ(ParseImageInfoRecord(c.text), c.record) << c.text;
    }
}

TEST(ImageInfoRecord, TextThatIsNotARecordGivesZeros) {
    const struct {
        std::string_view text;
        ImageInfoRecord record;
    } cases[] = {
        {"", {}},
        {"garbage", {}},
        {"10 20", {10, 20, 0, 0, 0, 0, 0}},            // fields missing at the end
        {"10 x 30 4 5 6 7", {10, 0, 30, 4, 5, 6, 7}},  // one field unreadable
        {"10 2a 3", {10, 2, 3, 0, 0, 0, 0}},           // digits end at the letter
        {"-", {}},
        {"1 -x 3", {1, 0, 3, 0, 0, 0, 0}},
        {"1 2 3 4 5 -6 7", {1, 2, 3, 4, 5, 0, 7}},  // the time halves are unsigned
        // A field keeps the low bits of a value it cannot hold, as the 32-bit halves do.
        {"0 4294967297 0 0 0 4294967298 0", {0, 1, 0, 0, 0, 2, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseImageInfoRecord(c.text), c.record) << c.text;
}

TEST(ImageInfoCache, StartUpRule) {
    test::TempDir dir;
    const std::string path = dir.File(std::string(kImageInfoCacheFileName));
    EXPECT_EQ(kImageInfoCacheFileName, "kvo_db_string@string_node.ndb");
    StringNodeDb db;
    ASSERT_TRUE(StringNodeInsert(db, "left over", "1"));
    EXPECT_EQ(LoadImageInfoCache(db, path), ImageInfoCacheLoad::Missing);
    EXPECT_TRUE(db.Empty());

    // Exactly the limit: loaded. The value string fills the file to its last byte.
    // Sized once and copied into: GCC 12 warns falsely about growing a short vector here.
    const Bytes records = {0x02, 'a', 'b', 0x01, 0x00, '1', 0x00, 0x01, 0x00};
    Bytes file(kImageInfoCacheMaxBytes, '7');
    std::copy(records.begin(), records.end(), file.begin());
    file.back() = 0x00;
    test::WriteBytes(path, file);
    ASSERT_EQ(LoadImageInfoCache(db, path), ImageInfoCacheLoad::Loaded);
    EXPECT_EQ(StringNodeLookup(db, "a"), "1");
    EXPECT_EQ(StringNodeLookup(db, "b")->size(), kImageInfoCacheMaxBytes - 10);

    // One byte more: deleted, and the map starts empty.
    file.back() = '7';
    file.push_back(0x00);
    test::WriteBytes(path, file);
    EXPECT_EQ(LoadImageInfoCache(db, path), ImageInfoCacheLoad::Discarded);
    EXPECT_TRUE(db.Empty());
    EXPECT_FALSE(std::filesystem::exists(path));

    // Cut short in a value: rejected whole, the map empty, the file left.
    test::WriteBytes(path, {0x02, 'a', 'b', 0x01, 0x00, '1', 0x00, 0x01, 0x00, '2', '2'});
    ASSERT_TRUE(StringNodeInsert(db, "left over", "1"));
    EXPECT_EQ(LoadImageInfoCache(db, path), ImageInfoCacheLoad::Malformed);
    EXPECT_TRUE(db.Empty());
    EXPECT_TRUE(std::filesystem::exists(path));

    // What the panels store comes back after a save and a load.
    const ImageInfoRecord record{2048, 16, -16, 1, 0x30803, 31000000, 123456789};
    ASSERT_TRUE(StringNodeInsert(db, "C:\\T\\a.bmp", FormatImageInfoRecord(record)));
    ASSERT_EQ(StringNodeSave(db, path), 0);
    StringNodeDb loaded;
    ASSERT_EQ(LoadImageInfoCache(loaded, path), ImageInfoCacheLoad::Loaded);
    const std::optional<std::string_view> text = StringNodeLookup(loaded, "C:\\T\\a.bmp");
    ASSERT_NE(text, std::nullopt);
    EXPECT_EQ(ParseImageInfoRecord(*text), record);
}

}  // namespace
}  // namespace texorel
