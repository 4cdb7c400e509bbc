// The settings file in the Windows profile format: look-up, rewriting and damaged files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "settings/profile_file.h"
#include "support/test_support.h"

namespace texorel::settings {
namespace {

using namespace std::string_literals;
using test::TempDir;

// Replaces the whole file in binary mode, so "\r\n" and NUL bytes in a test's text reach the disk
// unchanged.
void WriteText(const std::string& path, const std::string& text) {
    test::WriteBytes(path, test::Bytes(text.begin(), text.end()));
}

// A missing file reads as empty text, just like an empty one, so a test that must tell the two
// apart asks std::filesystem::exists instead.
std::string ReadText(const std::string& path) {
    const test::Bytes bytes = test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ProfileFile, LooksUpWithoutRegardToCaseAndTrimsBlanks) {
    TempDir dir;
    WriteText(dir.File("t.INI"),
              "[decodind OPTIONS]\r\n"
              "  target CODING images =  24  \r\n"
              "Path=C:\\a=b\\\r\n"
              "\t[Languages]  \r\n"
              "Language\t=\t0\r\n");
    const ProfileFile file(dir.File("t.INI"));
    EXPECT_EQ(file.ReadValue("Decodind options", "Target coding images"), "24");
    // The fallback 8 differs from the stored 24, so a failed look-up cannot pass for a hit.
    EXPECT_EQ(file.ReadInteger("DECODIND OPTIONS", "target coding IMAGES", 8), 24);
    // The value is everything after the first "=".
    EXPECT_EQ(file.ReadValue("Decodind options", "path"), "C:\\a=b\\");
    // A stored 0 is a value like any other and must not be taken for a missing key, which would
    // give 1.
    EXPECT_EQ(file.ReadInteger("languages", "LANGUAGE", 1), 0);
    // The key exists, but in the other section: a look-up stays within the section it names.
    EXPECT_EQ(file.ReadValue("Languages", "Target coding images"), std::nullopt);
    // A section name has to match as a whole; the first word of "Decodind options" is not enough.
    EXPECT_EQ(file.ReadValue("Decodind", "Target coding images"), std::nullopt);
    EXPECT_EQ(file.ReadString("Nowhere", "Key", "fallback"), "fallback");
}

TEST(ProfileFile, IntegersAndBooleans) {
    struct Case {
        const char* stored;
        std::int32_t expected;  // read with the fallback 42
    };
    // The text must be a decimal number from end to end and fit 32 bits: 2147483647 is kept,
    // 2147483648 is one too many and gives 42, and "12abc" is not cut down to 12. The lowest value
    // is spelt as a subtraction because 2147483648 by itself does not fit an int.
    const Case cases[] = {
        {"12", 12},
        {"+7", 7},
        {"-3", -3},
        {" 5 ", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 42},
        {"12abc", 42},
        {"", 42},
        {"0x10", 42},
        {"+-1", 42},
        {"1.5", 42},
        {"abc", 42},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteText(dir.File("t.INI"), std::string("[S]\nK=") + c.stored + "\n");
        const ProfileFile file(dir.File("t.INI"));
        EXPECT_EQ(file.ReadInteger("S", "K", 42), c.expected) << c.stored;
    }
    // Every number but 0 counts as true, also a negative one. The first three fallbacks are the
    // opposite of the expected result, so the stored value must have decided; "yes" is no number
    // and follows the fallback both ways.
    WriteText(dir.File("t.INI"), "[S]\nZero=0\nTwo=2\nMinus=-1\nWord=yes\n");
    const ProfileFile file(dir.File("t.INI"));
    EXPECT_FALSE(file.ReadBool("S", "Zero", true));
    EXPECT_TRUE(file.ReadBool("S", "Two", false));
    EXPECT_TRUE(file.ReadBool("S", "Minus", false));
    EXPECT_TRUE(file.ReadBool("S", "Word", true));
    EXPECT_FALSE(file.ReadBool("S", "Word", false));
    EXPECT_FALSE(file.ReadBool("S", "Absent", false));
}

TEST(ProfileFile, RewriteKeepsEverythingElseByteForByte) {
    TempDir dir;
    const std::string path = dir.File("t.INI");
    WriteText(path,
              "; written by hand\r\n"
              "[MainWindowState]\r\n"
              "Top = 5\r\n"
              "Unknown=keep me\r\n"
              "\r\n"
              "[Other Section]\r\n"
              "x=1\r\n");
    ProfileFile file(path);
    // The names differ in case from those in the file and still find "Top = 5". Only the 5 becomes
    // 117; the blanks around "=" stay.
    ASSERT_TRUE(file.WriteInteger("mainwindowstate", "TOP", 117));
    ASSERT_TRUE(file.WriteInteger("MainWindowState", "Left", 339));
    ASSERT_TRUE(file.WriteString("Decodind options", "Target coding images", "24"));
    // The first spelling of names stays, a value changes where it stands, a new key goes after
    // the last key of its section and a new section at the end, in the file's line breaks.
    EXPECT_EQ(ReadText(path),
              "; written by hand\r\n"
              "[MainWindowState]\r\n"
              "Top = 117\r\n"
              "Unknown=keep me\r\n"
              "Left=339\r\n"
              "\r\n"
              "[Other Section]\r\n"
              "x=1\r\n"
              "\r\n"
              "[Decodind options]\r\n"
              "Target coding images=24\r\n");
    // The object that wrote sees its own change without being built anew.
    EXPECT_EQ(file.ReadInteger("MainWindowState", "Top", 0), 117);
    // A finished write leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(ProfileFile, MissingFileIsCreatedOnTheFirstWrite) {
    TempDir dir;
    const std::string path = dir.File("new.INI");
    ProfileFile file(path);
    EXPECT_EQ(file.ReadValue("Languages", "Language"), std::nullopt);
    // Reading alone must not create the file.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(file.WriteInteger("Languages", "Language", 1));
    ASSERT_TRUE(file.WriteBool("Languages", "Flag", false));
    // With no earlier text to follow, a new file gets Windows line breaks, and false is stored as
    // 0.
    EXPECT_EQ(ReadText(path), "[Languages]\r\nLanguage=1\r\nFlag=0\r\n");
    // A file in Unix line breaks keeps them.
    WriteText(path, "[A]\nx=1");
    // The last line has no line break. The write has to add one first, or the new key would run
    // into the old value as "x=1y=2".
    ProfileFile unixStyle(path);
    ASSERT_TRUE(unixStyle.WriteString("A", "y", "2"));
    EXPECT_EQ(ReadText(path), "[A]\nx=1\ny=2\n");
}

TEST(ProfileFile, ValuesSurviveTheirRoundTrip) {
    // Reading trims blanks, so the padded and quoted values come back whole only if writing
    // protects them. The s suffix keeps the bytes behind the NUL, where a plain literal would end
    // at "nul".
    const std::string values[] = {
        " padded ", "\"quoted\"", "'single'",     "", "\"", "C:\\Tex\\Maps.MMP::",
        "Шрифт",    "a=b",        "nul\0inside"s,
    };
    TempDir dir;
    const std::string path = dir.File("t.INI");
    // Keys built from a string, not a literal: GCC 12 warns falsely about "K" + ... (-Wrestrict).
    {
        // The writer is gone before the reader is built, so the values compared below come from
        // the file and not from memory.
        ProfileFile file(path);
        for (std::size_t i = 0; i < std::size(values); ++i) {
            ASSERT_TRUE(file.WriteString("S", std::string("K") + std::to_string(i), values[i]))
                << i;
        }
    }
    const ProfileFile file(path);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(file.ReadValue("S", std::string("K") + std::to_string(i)), values[i]) << i;
    }
}

TEST(ProfileFile, RefusesWhatTheFormatCannotHold) {
    TempDir dir;
    const std::string path = dir.File("t.INI");
    WriteText(path, "[S]\nK=old\n");
    ProfileFile file(path);
    // A line break in a value would add lines of its own; the names must read back as written.
    EXPECT_FALSE(file.WriteString("S", "K", "C:\\x\n[Languages]\nLanguage=7"));
    // A lone "\r" is refused as well as "\n".
    EXPECT_FALSE(file.WriteString("S", "K", "a\rb"));
    EXPECT_FALSE(file.WriteString("S", "", "v"));
    // Written out, this would be "a=b=v", which reads back as key "a" with the value "b=v".
    EXPECT_FALSE(file.WriteString("S", "a=b", "v"));
    // The bracket in the name would end the section header too early.
    EXPECT_FALSE(file.WriteString("S]", "K", "v"));
    // Blanks around a name are trimmed, so this one would be empty.
    EXPECT_FALSE(file.WriteString("  ", "K", "v"));
    // A refused write changes neither the file nor what the object returns.
    EXPECT_EQ(ReadText(path), "[S]\nK=old\n");
    EXPECT_EQ(file.ReadValue("S", "K"), "old");
}

TEST(ProfileFile, DamagedFilesAreReadAsFarAsTheyGo) {
    TempDir dir;
    const std::string path = dir.File("t.INI");
    // The file opens with a UTF-8 byte order mark, which must not hide the section header right
    // behind it.
    std::string noise = "\xEF\xBB\xBF[Head]\r\nA=1\r\n"s;
    // The suffix s keeps the NUL bytes in the string. The "[" here stands behind an "=", so it
    // opens no section and the lines that follow still belong to "Head".
    noise += "\0\0\xff\xfe\xc3(\x80=\0[\n\r\r"s;
    noise += "Long=" + std::string(1 << 20, 'x') + "\n";  // a line of a megabyte
    noise += "[Languages\nLanguage=0\n";                  // a section without "]"
    noise += "[] \n=orphan\nno equals sign\n[Bin\xff\0]\nB=\xff\xfe\n"s;
    WriteText(path, noise);
    ProfileFile file(path);
    EXPECT_EQ(file.ReadInteger("Head", "A", 0), 1);
    // A missing value would count as size 0 here, so the check fails instead of throwing.
    EXPECT_EQ(file.ReadValue("Head", "Long").value_or("").size(), std::size_t{1} << 20);
    // The header without "]" still opens its section: the stored 0 is found, not the fallback 1.
    EXPECT_EQ(file.ReadInteger("Languages", "Language", 1), 0);
    EXPECT_EQ(file.ReadValue("Bin\xff\0"s, "B"), "\xff\xfe");
    // Writing changes that one value; the noise around it stays as it was.
    ASSERT_TRUE(file.WriteInteger("Languages", "Language", 1));
    std::string expected = noise;
    // The search passes over "[Languages", where an "s" stands in place of the "=". Old and new
    // text are both 10 characters, so nothing else moves.
    expected.replace(expected.find("Language=0"), 10, "Language=1");
    EXPECT_EQ(ReadText(path), expected);
}

TEST(ProfileFile, RandomBytesNeverBreakReadingOrWriting) {
    // The fixed seed gives the same texts on every run, so the round number in a failure message
    // is enough to repeat it.
    std::mt19937 random(20240611);
    // Mostly characters that carry meaning in the format, so that random text often forms
    // sections, keys and quotes; about one byte in four may be anything. Lengths run from 0 to
    // 299, the empty file included.
    const char alphabet[] = {'[', ']', '=', '\n', '\r', ' ', '\0', 'a', 'K', '\xff', '"'};
    TempDir dir;
    const std::string path = dir.File("t.INI");
    for (int round = 0; round < 200; ++round) {
        std::string text(random() % 300, ' ');
        for (char& c : text) {
            c = random() % 4 == 0 ? static_cast<char>(random())
                                  : alphabet[random() % sizeof(alphabet)];
        }
        WriteText(path, text);
        ProfileFile file(path);
        // Often there is no such key; then it must still be absent after the write.
        const std::optional<std::string> before = file.ReadValue("a", "a");
        ASSERT_TRUE(file.WriteString("K", "K", "value")) << round;
        // The written key reads back, from memory and from the file; another key is untouched.
        EXPECT_EQ(file.ReadValue("K", "K"), "value") << round;
        EXPECT_EQ(ProfileFile(path).ReadValue("K", "K"), "value") << round;
        EXPECT_EQ(ProfileFile(path).ReadValue("a", "a"), before) << round;
    }
}

TEST(ProfileFile, WritesMergeWithChangesMadeByOthers) {
    TempDir dir;
    const std::string path = dir.File("t.INI");
    ProfileFile first(path);
    ProfileFile second(path);
    // Both objects were built while the file did not exist. If a write saved only what its object
    // knew from then, the second would wipe out "One".
    ASSERT_TRUE(first.WriteInteger("S", "One", 1));
    ASSERT_TRUE(second.WriteInteger("S", "Two", 2));
    ASSERT_TRUE(first.WriteInteger("S", "Three", 3));
    EXPECT_EQ(ReadText(path), "[S]\r\nOne=1\r\nTwo=2\r\nThree=3\r\n");
    // The first object never wrote "Two" itself; it has it from the file.
    EXPECT_EQ(first.ReadInteger("S", "Two", 0), 2);
}

TEST(ProfileFile, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("t.INI");
    const std::string old = "[S]\r\nK=old\r\n";
    WriteText(path, old);
    ProfileFile file(path);

    // The temporary file cannot be made.
    std::filesystem::create_directory(path + ".tmp");
    // A folder stands where the temporary file should go, so the write fails before the settings
    // file is touched.
    EXPECT_FALSE(file.WriteString("S", "K", "new"));
    EXPECT_EQ(ReadText(path), old);
    // The object also goes back to the stored value and does not keep one that was never saved.
    EXPECT_EQ(file.ReadValue("S", "K"), "old");
    std::filesystem::remove(path + ".tmp");

    // Another writer holds the temporary file: its work is not cut under it.
    const int held = ::open((path + ".tmp").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the opened file, not to the process, so a second open of the same
    // path in this process conflicts with it just as another program's would.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(::write(held, "other", 5), 5);
    EXPECT_FALSE(file.WriteString("S", "K", "new"));
    EXPECT_EQ(ReadText(path), old);
    // The content shows that the file was not emptied before the lock was asked for.
    EXPECT_EQ(ReadText(path + ".tmp"), "other");
    ::close(held);
    // Closing the descriptor released the lock. The leftover temporary file with "other" in it
    // does not block the next write.
    EXPECT_TRUE(file.WriteString("S", "K", "new"));
    EXPECT_EQ(file.ReadValue("S", "K"), "new");

    // A folder that does not exist.
    ProfileFile nowhere(dir.File("missing/t.INI"));
    // The write does not make the missing folder; it reports failure.
    EXPECT_FALSE(nowhere.WriteString("S", "K", "v"));
}

TEST(ProfileFile, OversizedFileIsNeitherReadNorReplaced) {
    TempDir dir;
    const std::string path = dir.File("t.INI");
    WriteText(path, "[S]\nK=1\n");
    // One byte more than 4 MiB (4194304). Growing the file keeps its first bytes, so the key is
    // still there and only the size stands in the way.
    std::filesystem::resize_file(path, (4u << 20) + 1);
    ProfileFile file(path);
    EXPECT_EQ(file.ReadValue("S", "K"), std::nullopt);
    EXPECT_FALSE(file.WriteString("S", "K", "2"));
    EXPECT_EQ(std::filesystem::file_size(path), (4u << 20) + 1);
    EXPECT_EQ(ReadText(path).substr(0, 8), "[S]\nK=1\n");
}

TEST(ProfileFile, OddFilesNeitherHangNorGetReplaced) {
    TempDir dir;
    // A FIFO named like the settings file.
    const std::string fifo = dir.File("fifo.INI");
    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ProfileFile fromFifo(fifo);
    EXPECT_EQ(fromFifo.ReadValue("S", "K"), std::nullopt);
    EXPECT_FALSE(fromFifo.WriteString("S", "K", "v"));

    // A symbolic link stays a link; the file it names gets the value.
    const std::string real = dir.File("real.INI");
    const std::string link = dir.File("link.INI");
    WriteText(real, "[S]\nK=1\n");
    std::filesystem::create_symlink(real, link);
    ProfileFile linked(link);
    // Renaming a new file over the link's own name would turn the link into a plain file and leave
    // the real one at the old value.
    ASSERT_TRUE(linked.WriteString("S", "K", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(real), "[S]\nK=2\n");

    // The file keeps its permissions.
    ::chmod(real.c_str(), 0640);
    ASSERT_TRUE(linked.WriteString("S", "K", "3"));
    // The mask drops the file type and leaves the permission bits to compare.
    EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms(0640));
}

}  // namespace
}  // namespace texorel::settings
