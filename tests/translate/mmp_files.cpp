/*
 * Writes small containers for tests and reads them back. Names cross the code page in both
 * directions: MakeMmp turns UTF-8 into Windows-1251 before the bytes are built, and Images turns
 * the stored names back, so that tests compare plain UTF-8 strings.
 */
#include "mmp_files.h"

#include <gtest/gtest.h>

#include "mmp/reader.h"
#include "platform/codepage.h"
#include "support/test_support.h"

namespace texorel::test {

void MakeMmp(const std::string& nativePath, const std::vector<std::string>& names,
             const std::function<std::uint32_t(std::size_t)>& widthOf) {
    std::vector<EntrySpec> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EntrySpec entry;
        entry.name = platform::Utf8ToCp1251(names[i]);
        entry.width = widthOf(i);
        entries.push_back(entry);
    }
    WriteBytes(nativePath, MmpBytes(entries));
}

std::vector<std::string> Images(const std::string& path) {
    std::vector<std::string> images;
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    // A failed read fails the test but does not stop here: ASSERT_TRUE cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(read.ok()) << path;
    for (const MmpEntry& entry : read.directory)
        images.push_back(platform::Cp1251ToUtf8(entry.name) + ":" + std::to_string(entry.width));
    return images;
}

}  // namespace texorel::test
