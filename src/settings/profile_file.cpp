#include "settings/profile_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>
#include <utility>

namespace texorel::settings {
namespace {

// A settings file is a few kilobytes. One beyond this size (damaged, or not a settings file at
// all) is not read, and it is not replaced either: a rewrite from an empty reading would throw
// away whatever it holds, so every write fails while the file stays that large. The bound also
// keeps the look-ups, which walk the text, quick on any file that is read.
constexpr std::size_t kMaxFileSize = 4u << 20;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultLineBreak = "\r\n";

// How long a write waits for another writer of the same file (another running copy of the
// program) to finish: 100 tries, 5 ms apart.
constexpr int kLockTries = 100;
constexpr auto kLockPause = std::chrono::milliseconds(5);

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// A value read back loses its surrounding blanks, and a pair of matching quotes around it, as
// the Windows profile functions do.
std::string_view DecodeValue(std::string_view stored) {
    stored = Trim(stored);
    if (stored.size() >= 2 && IsQuote(stored.front()) && stored.back() == stored.front()) {
        stored = stored.substr(1, stored.size() - 2);
    }
    return stored;
}

// The value as written: quoted when reading it back would otherwise drop or change something,
// so that every value survives its round trip.
std::string EncodeValue(std::string_view value) {
    const bool needsQuotes =
        !value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) ||
         (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    if (!needsQuotes) return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

// Names are compared trimmed. A name that could not be read back as the same section or key
// (empty, or holding a line break or the character that ends it) is refused.
bool IsValidSectionName(std::string_view name) {
    return !name.empty() && name.find_first_of("\r\n]") == std::string_view::npos;
}

bool IsValidKeyName(std::string_view name) {
    return !name.empty() && name.front() != '[' &&
           name.find_first_of("\r\n=") == std::string_view::npos;
}

// One line of the text: [begin, end) is its text without the line break, next the start of the
// following line (the end of the text for the last one).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;        // trimmed section or key name
    std::string_view value;       // key lines: the stored value, not yet decoded
    std::size_t valueOffset = 0;  // key lines: where the value starts, from the line's start
};

ParsedLine ParseLine(std::string_view line) {
    ParsedLine parsed;
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) return parsed;
    if (trimmed.front() == '[') {
        // The name runs to the last "]"; a line that lost its "]" still names its section.
        std::string_view name = trimmed.substr(1);
        const std::size_t close = name.rfind(']');
        if (close != std::string_view::npos) name = name.substr(0, close);
        parsed.kind = LineKind::Section;
        parsed.name = Trim(name);
        return parsed;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return parsed;
    parsed.name = Trim(line.substr(0, equals));
    if (parsed.name.empty()) return parsed;
    std::size_t valueStart = equals + 1;
    while (valueStart < line.size() && IsBlank(line[valueStart]))
        ++valueStart;
    parsed.kind = LineKind::Key;
    parsed.value = line.substr(valueStart);
    parsed.valueOffset = valueStart;
    return parsed;
}

// Calls visit(line, lineText) for every line of the text, in order, until it returns false. A
// UTF-8 byte-order mark at the start belongs to no line's text.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t begin = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (begin < text.size()) {
        const std::size_t newline = text.find('\n', begin);
        Line line;
        line.begin = begin;
        line.next = newline == std::string_view::npos ? text.size() : newline + 1;
        line.end = newline == std::string_view::npos ? text.size() : newline;
        if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
        if (!visit(line, text.substr(line.begin, line.end - line.begin))) return;
        begin = line.next;
    }
}

// Where a key stands in the text, or where a new one goes: after the last key line of the first
// section of that name (or after its header when it has no keys). The first key of that name in
// any section of that name is the one read and rewritten.
struct Location {
    bool sectionFound = false;
    std::size_t insertAt = 0;
    bool keyFound = false;
    Line keyLine;
    ParsedLine key;
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
    Location location;
    bool inMatchingSection = false;
    bool inFirstMatchingSection = false;
    ForEachLine(text, [&](const Line& line, std::string_view lineText) {
        // Outside the sections asked for only section headers matter; the other lines need no
        // parsing, which keeps look-ups in a large file quick.
        if (!inMatchingSection) {
            const std::size_t first = lineText.find_first_not_of(" \t\r\v\f");
            if (first == std::string_view::npos || lineText[first] != '[') return true;
        }
        const ParsedLine parsed = ParseLine(lineText);
        if (parsed.kind == LineKind::Section) {
            inMatchingSection = EqualNoCase(parsed.name, section);
            inFirstMatchingSection = inMatchingSection && !location.sectionFound;
            if (inFirstMatchingSection) {
                location.sectionFound = true;
                location.insertAt = line.next;
            }
        } else if (parsed.kind == LineKind::Key && inMatchingSection) {
            if (EqualNoCase(parsed.name, key)) {
                location.keyFound = true;
                location.keyLine = line;
                location.key = parsed;
                return false;
            }
            if (inFirstMatchingSection) location.insertAt = line.next;
        }
        return true;
    });
    return location;
}

// The line break the file already uses, so that a rewrite keeps its style.
std::string_view LineBreakOf(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) return kDefaultLineBreak;
    return newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// The text with the key set to the encoded value. Everything else stays byte for byte.
std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view encoded) {
    const Location location = Locate(text, section, key);
    const std::string_view lineBreak = LineBreakOf(text);
    std::string result;
    result.reserve(text.size() + section.size() + key.size() + encoded.size() + 16);
    if (location.keyFound) {
        const std::size_t valueStart = location.keyLine.begin + location.key.valueOffset;
        result.append(text.substr(0, valueStart));
        result.append(encoded);
        result.append(text.substr(location.keyLine.end));
        return result;
    }
    const auto appendKey = [&] {
        result.append(key);
        result += '=';
        result.append(encoded);
        result.append(lineBreak);
    };
    // A last line without a line break gets one before anything is added after it.
    const auto breakAfter = [&](std::size_t position) {
        return position == text.size() && !text.empty() && text.back() != '\n';
    };
    if (location.sectionFound) {
        result.append(text.substr(0, location.insertAt));
        if (breakAfter(location.insertAt)) result.append(lineBreak);
        appendKey();
        result.append(text.substr(location.insertAt));
        return result;
    }
    result.append(text);
    if (breakAfter(text.size())) result.append(lineBreak);
    // A blank line keeps the new section apart from the one before it.
    if (!text.empty() && text != kUtf8Bom) result.append(lineBreak);
    result += '[';
    result.append(section);
    result += ']';
    result.append(lineBreak);
    appendKey();
    return result;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The file as it is on disk now. Missing: it does not exist yet. Refused: it exists but cannot
// be taken as settings (unreadable, not a regular file, or too large); it must not be replaced.
struct Reading {
    enum class State { Missing, Loaded, Refused };
    State state = State::Missing;
    std::string bytes;
    mode_t mode = 0;
};

Reading ReadSettingsFile(const std::string& path) {
    Reading reading;
    // Non-blocking, so that a FIFO named like the file cannot hang the program. No lock is
    // taken: a writer's lock travels with the file it renames into place.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        reading.state = errno == ENOENT ? Reading::State::Missing : Reading::State::Refused;
        return reading;
    }
    reading.state = Reading::State::Refused;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return reading;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) return reading;
    reading.mode = st.st_mode & 07777;
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The file grew while it was read.
            if (bytes.size() > kMaxFileSize) return reading;
            bytes.resize(std::min(bytes.size() * 2, kMaxFileSize + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return reading;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    reading.bytes = std::move(bytes);
    reading.state = Reading::State::Loaded;
    return reading;
}

// The file a write replaces: the target of a symbolic link rather than the link itself, so that
// a settings file kept elsewhere through a link stays there.
std::string WriteTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target(real);
            ::free(real);
            return target;
        }
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens and locks the temporary file "<target>.tmp". The lock keeps two writers of the same
// settings file apart: the one that holds it rereads, rewrites and renames in turn. After the
// lock is taken the file must still be the one of that name; otherwise another writer has just
// renamed it into place, and the open starts again. -1 when it cannot be had.
int LockTemporary(const std::string& temporary) {
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        const int fd =
            ::open(temporary.c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0) return -1;
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat named {};
            if (::stat(temporary.c_str(), &named) == 0 && SameFile(held, named)) return fd;
        } else if (errno != EWOULDBLOCK) {
            ::close(fd);
            return -1;
        }
        ::close(fd);
        std::this_thread::sleep_for(kLockPause);
    }
    return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

struct ProfileFile::Content {
    // The file's bytes as last read or written; every look-up works on them.
    std::string bytes;
};

ProfileFile::ProfileFile(std::string path)
    : path_(std::move(path)), content_(new Content{ReadSettingsFile(path_).bytes}) {}

ProfileFile::~ProfileFile() {
    delete content_;
}

const std::string& ProfileFile::Path() const {
    return path_;
}

std::optional<std::string> ProfileFile::ReadValue(std::string_view section,
                                                  std::string_view key) const {
    const Location location = Locate(content_->bytes, Trim(section), Trim(key));
    if (!location.keyFound) return std::nullopt;
    return std::string(DecodeValue(location.key.value));
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
    std::optional<std::string> value = ReadValue(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
    const std::optional<std::string> value = ReadValue(section, key);
    if (!value) return fallback;
    return ParseInteger(*value).value_or(fallback);
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

// Every write rereads the file (another program or a hand edit may have changed it since),
// changes the one line, writes the whole text into "<path>.tmp", flushes it to the disk and
// renames it over the file, so that a crash leaves either the old file or the new one.
bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (!IsValidSectionName(section) || !IsValidKeyName(key)) return false;
    // A line break inside a value would cut its line in two.
    if (value.find_first_of("\r\n") != std::string_view::npos) return false;

    const std::string target = WriteTarget(path_);
    const std::string temporary = target + ".tmp";
    const Descriptor lock(LockTemporary(temporary));
    if (lock.get() < 0) return false;
    // Until the rename, the temporary file is ours to remove again.
    const auto fail = [&] {
        ::unlink(temporary.c_str());
        return false;
    };

    const Reading current = ReadSettingsFile(target);
    if (current.state == Reading::State::Refused) return fail();
    std::string text = WithValue(current.bytes, section, key, EncodeValue(value));
    if (current.state == Reading::State::Loaded && text == current.bytes) {
        // The file holds that value already.
        content_->bytes = std::move(text);
        ::unlink(temporary.c_str());
        return true;
    }
    if (text.size() > kMaxFileSize) return fail();

    if (::ftruncate(lock.get(), 0) != 0 || !WriteAll(lock.get(), text)) return fail();
    if (current.state == Reading::State::Loaded && ::fchmod(lock.get(), current.mode) != 0) {
        return fail();
    }
    if (::fsync(lock.get()) != 0) return fail();
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail();
    SyncFolder(FolderOf(target));
    content_->bytes = std::move(text);
    return true;
}

bool ProfileFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

}  // namespace texorel::settings
