/*
 * Copies, moves, deletes or trashes a list of objects, asking and reporting through a ShellHost
 * and collecting the outcome in a ShellResult. RunShellOperation confirms the request, turns the
 * sources into Places, counts them for the progress totals and then hands them one by one to a
 * Runner, which walks directories recursively. A failure is recorded and the walk goes on with the
 * next entry, while a cancel sets a flag that is checked before further entries are started. File
 * contents are written under a temporary name in the target's directory and renamed into place.
 */
#include "fileops/shell_operation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "places/object_path.h"
#include "platform/drive_map.h"
#include "texts/reason_text.h"
#include "texts/text_ids.h"

namespace texorel::fileops {

namespace fs = std::filesystem;

namespace {

// 1048576 bytes: the size of the copy buffer, and so also the step in which a large file reports
// progress.
constexpr std::size_t kChunk = 1 << 20;

// An object as both the program path that reports name and the native path that is touched.
struct Place {
    std::string program;
    std::string native;

    // Both paths grow by the same name and so keep naming the same object. A native path that
    // already ends in "/" takes the name directly: "/" and "a" give "/a", not "//a".
    Place Child(const std::string& name) const {
        Place child;
        child.program = places::WithTrailingSeparator(program) + name;
        child.native = native.empty() || native.back() == '/' ? native + name : native + "/" + name;
        return child;
    }
};

// lstat examines a link itself and not what it points to; the copying, moving and deleting below
// rely on this to treat links as objects of their own.
std::optional<struct stat> LinkStat(const std::string& path, int& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        error = errno;
        return std::nullopt;
    }
    error = 0;
    return st;
}

// With a result of LinkStat, a link to a directory is not a directory here, so it is never walked
// into.
bool IsRealDirectory(const struct stat& st) {
    return S_ISDIR(st.st_mode);
}

// Inode numbers are unique only within one device, so both values have to agree. Two hard links to
// one file count as the same object.
bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names in a directory; false (with errno) when it cannot be read.
bool ChildNames(const std::string& directory, std::vector<std::string>& names, int& error) {
    // The names are gathered in full before the callers touch a child, because moving or deleting
    // entries during the iteration would leave it unspecified which ones are still seen.
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) {
        error = ec.value();
        return false;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    error = ec ? ec.value() : 0;
    return !ec;
}

// Bytes of regular files and number of entries below and including the path; links and special
// files count as entries of no size, and link targets are never entered.
void CountTree(const std::string& path, ShellProgress& totals) {
    int error = 0;
    const auto st = LinkStat(path, error);
    if (!st) return;
    ++totals.itemsTotal;
    if (S_ISREG(st->st_mode)) {
        totals.bytesTotal += static_cast<std::uint64_t>(st->st_size);
        return;
    }
    if (!IsRealDirectory(*st)) return;
    std::error_code ec;
    // The iterator starts below the path, which was counted above: a directory with files of 10
    // and 20 bytes gives 3 items and 30 bytes. Directories that cannot be read are skipped, so the
    // totals may fall short; Runner::Report raises them when needed.
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        ++totals.itemsTotal;
        std::error_code sizeError;
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError) totals.bytesTotal += size;
        }
    }
}

// The home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) is made when missing: the trash
// call of the toolkit cannot make it when the data directory itself is missing, and it then
// moves the object below the current directory instead of failing.
void EnsureHomeTrash() {
    std::string data;
    // A relative XDG_DATA_HOME is passed over in favour of HOME. With neither usable, nothing is
    // made.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0)
        data = std::string(home) + "/.local/share";
    if (data.empty()) return;
    std::error_code ec;
    fs::create_directories(data, ec);
    const std::string trash = data + "/Trash";
    // The parent has to come first, or the mkdir of "files" and "info" would fail. EEXIST is no
    // error, and a directory that is already there keeps its own mode.
    for (const auto& part : {trash, trash + "/files", trash + "/info"})
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
}

// Moves the object to the trash. A result outside any absolute trash path is taken back and
// counts as a failure, so nothing lands in an unexpected place.
bool MoveToTrash(const std::string& native) {
    QString inTrash;
    if (!QFile::moveToTrash(QString::fromStdString(native), &inTrash)) return false;
    if (inTrash.startsWith(u'/')) return true;
    // A relative result is resolved against the current directory, which gives the rename a full
    // path from which to bring the object back.
    const std::string misplaced = fs::absolute(inTrash.toStdString()).string();
    ::rename(misplaced.c_str(), native.c_str());
    return false;
}

// Carries out the work for all sources of one operation. The progress, the "to all" answer and the
// stop flag are members so that they carry over from one source to the next. It holds only
// references to the host, the options and the result, which must outlive it, and nothing resets it
// after a stop.
class Runner {
  public:
    Runner(ShellHost& host, const ShellOptions& options, ShellResult& result)
        : host_(host), options_(options), result_(result) {}

    bool Stopped() const { return stopped_; }
    ShellProgress& Progress() { return progress_; }

    void Copy(const Place& source, const Place& target) { CopyEntry(source, target); }
    void Move(const Place& source, const Place& target) { MoveEntry(source, target); }
    void Remove(const Place& object) { RemoveEntry(object); }

    // `target` is null where an operation has no target, as in deleting. An error of 0 stands for
    // a failure without a system error, for which DescribeFailure adds no reason.
    void Fail(ShellFailureKind kind, const Place& source, const Place* target, int error) {
        ShellFailure failure;
        failure.kind = kind;
        failure.path = source.program;
        if (target != nullptr) failure.target = target->program;
        failure.error = error;
        result_.failures.push_back(std::move(failure));
    }

    // Counts one finished entry and polls for cancelling.
    void Advance(std::uint64_t bytes) {
        ++progress_.itemsDone;
        progress_.bytesDone += bytes;
        Report();
    }

    void Report() {
        // The totals were counted before the work began, and the tree may have grown since.
        // Raising them keeps done from passing total: 6 items done of 5 become 6 of 6.
        if (progress_.itemsDone > progress_.itemsTotal) progress_.itemsTotal = progress_.itemsDone;
        if (progress_.bytesDone > progress_.bytesTotal) progress_.bytesTotal = progress_.bytesDone;
        host_.Progress(progress_);
        // Once stopped, the host is not asked again.
        if (!stopped_ && host_.CancelRequested()) Stop();
    }

    void Stop() {
        stopped_ = true;
        result_.cancelled = true;
    }

    // Runs `step` on each entry of the directory in turn; after a stop, the entries left are
    // not reached.
    template <typename Step>
    void EachChild(const Place& parent, const std::vector<std::string>& names, Step step) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Only the direct children left over are listed, not what lies below them. Each
            // directory level further up does the same for its own remaining children as the
            // recursion unwinds.
            if (stopped_) {
                for (std::size_t rest = i; rest < names.size(); ++rest)
                    result_.notDone.push_back(parent.Child(names[rest]).program);
                return;
            }
            step(names[i]);
        }
    }

  private:
    // Whether an existing target of the same sort may be replaced; remembers "to all" answers.
    bool MayReplace(const Place& target) {
        if (replaceAll_) return *replaceAll_;
        switch (host_.ConfirmReplace(target.program)) {
            case ReplaceAnswer::Yes:
                return true;
            case ReplaceAnswer::YesToAll:
                replaceAll_ = true;
                return true;
            case ReplaceAnswer::NoToAll:
                replaceAll_ = false;
                return false;
            case ReplaceAnswer::No:
                return false;
            case ReplaceAnswer::Cancel:
                // The caller gets false for Cancel as for No; Prepare tells the two apart by
                // stopped_.
                Stop();
                return false;
        }
        return false;
    }

    // The checks shared by copy and move before an object goes to its target. Returns false when
    // the object is not to be written (the reason is recorded); `targetStat` is set when the
    // target exists.
    bool Prepare(const Place& source, const Place& target, const struct stat& sourceStat,
                 std::optional<struct stat>& targetStat, bool& replacing) {
        int error = 0;
        targetStat = LinkStat(target.native, error);
        replacing = false;
        if (!targetStat) {
            // ENOENT alone means that the target name is free. After another error, such as a
            // missing search permission, it is unknown whether something is there, so the object
            // is not written.
            if (error == ENOENT) return true;
            Fail(ShellFailureKind::CopyFailed, source, &target, error);
            return false;
        }
        // This comes before the question about replacing, since an object cannot sensibly replace
        // itself. It also catches a target reached by another path or through a hard link.
        if (SameInode(sourceStat, *targetStat)) {
            Fail(ShellFailureKind::SameFile, source, &target, 0);
            return false;
        }
        const bool sourceDirectory = IsRealDirectory(sourceStat);
        const bool targetDirectory = IsRealDirectory(*targetStat);
        // A file or link never takes the place of a directory, nor a directory that of a file. A
        // link to a directory counts as a non-directory on either side.
        if (sourceDirectory != targetDirectory) {
            Fail(ShellFailureKind::InTheWay, source, &target, 0);
            return false;
        }
        if (sourceDirectory) return true;  // merged into the existing directory
        if (!MayReplace(target)) {
            if (stopped_)
                result_.notDone.push_back(source.program);  // the question was cancelled
            else
                result_.kept.push_back(target.program);
            return false;
        }
        replacing = true;
        return true;
    }

    // Sorts an entry by its type: directories go to CopyDirectory, which calls back here for each
    // child, regular files and links go to WriteCopy, and the rest, such as FIFOs and devices, is
    // recorded as NotCopyable.
    void CopyEntry(const Place& source, const Place& target) {
        if (stopped_) return;
        int error = 0;
        const auto st = LinkStat(source.native, error);
        if (!st) {
            Fail(error == ENOENT ? ShellFailureKind::NotFound : ShellFailureKind::CopyFailed,
                 source, &target, error);
            return;
        }
        std::optional<struct stat> targetStat;
        bool replacing = false;
        if (!Prepare(source, target, *st, targetStat, replacing)) return;
        if (IsRealDirectory(*st)) {
            CopyDirectory(source, target, *st, targetStat.has_value());
            return;
        }
        if (S_ISREG(st->st_mode) || S_ISLNK(st->st_mode)) {
            // Only a finished copy is counted. A link adds no bytes, in line with CountTree.
            if (WriteCopy(source, target, *st))
                Advance(S_ISREG(st->st_mode) ? static_cast<std::uint64_t>(st->st_size) : 0);
            return;
        }
        Fail(ShellFailureKind::NotCopyable, source, &target, 0);
    }

    // Makes the target directory (unless it exists) and copies the children into it. True when
    // every child was copied.
    bool CopyDirectory(const Place& source, const Place& target, const struct stat& st,
                       bool targetExists) {
        // Without the owner's rights, a read-only source directory would give a target that
        // refuses its own children: mode 0555 is made as 0755 until they are written. An existing
        // target keeps its mode.
        if (!targetExists && ::mkdir(target.native.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) {
            Fail(ShellFailureKind::CreateFailed, source, &target, errno);
            return false;
        }
        std::vector<std::string> names;
        int error = 0;
        if (!ChildNames(source.native, names, error)) {
            Fail(ShellFailureKind::CopyFailed, source, &target, error);
            return false;
        }
        // Failures and kept targets are added to the shared lists at any depth, so comparing sizes
        // before and after shows whether something below this directory was left out.
        const std::size_t failuresBefore = result_.failures.size();
        const std::size_t keptBefore = result_.kept.size();
        EachChild(source, names, [&](const std::string& name) {
            CopyEntry(source.Child(name), target.Child(name));
        });
        // The owner's rights were widened to write the children; the source's mode comes back.
        if (!targetExists) ::chmod(target.native.c_str(), st.st_mode & 07777);
        // The directory counts as one item without bytes, after its children.
        Advance(0);
        return !stopped_ && result_.failures.size() == failuresBefore &&
               result_.kept.size() == keptBefore;
    }

    // A free temporary name in the target's directory.
    std::optional<std::string> TemporaryFile(const Place& target, int& fd, int& error) {
        // The temporary file must lie beside the target, because rename cannot cross file systems.
        // For "/a/b.txt" the pattern is "/a/.texorel-partial-XXXXXX"; a path without a slash uses
        // the current directory.
        const auto slash = target.native.find_last_of('/');
        std::string pattern =
            (slash == std::string::npos ? std::string() : target.native.substr(0, slash + 1)) +
            ".texorel-partial-XXXXXX";
        // mkstemp creates the file and writes the name it chose over the X characters, so
        // `pattern` holds the real path afterwards.
        fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            error = errno;
            return std::nullopt;
        }
        return pattern;
    }

    // Writes the regular file or link under a temporary name and renames it over the target.
    bool WriteCopy(const Place& source, const Place& target, const struct stat& st) {
        int fd = -1;
        int error = 0;
        const auto temporary = TemporaryFile(target, fd, error);
        if (!temporary) {
            Fail(ShellFailureKind::CopyFailed, source, &target, error);
            return false;
        }
        bool written = false;
        // A link cannot be created under a name that exists, so the file made by mkstemp gives up
        // its name first. The link text is copied unchanged; a relative one resolves from the new
        // directory.
        if (S_ISLNK(st.st_mode)) {
            ::close(fd);
            ::unlink(temporary->c_str());
            std::error_code ec;
            const auto link = fs::read_symlink(source.native, ec);
            if (!ec) fs::create_symlink(link, *temporary, ec);
            error = ec.value();
            written = !ec;
        } else {
            written = CopyContents(source, fd, error);
            // mkstemp gives rights to the owner only, so the source's mode is set here. The times
            // come after the contents, as each write would change the modification time again.
            if (written) {
                ::fchmod(fd, st.st_mode & 07777);
                const struct timespec times[2] = {st.st_atim, st.st_mtim};
                ::futimens(fd, times);
            }
            // close can bring up a write error that was held back until now, so its result decides
            // too. An error from an earlier step is kept and not overwritten.
            if (::close(fd) != 0 && written) {
                error = errno;
                written = false;
            }
        }
        // rename replaces an existing target in one step, so up to here the old file is still
        // whole and a failed copy leaves it as it was.
        if (written && ::rename(temporary->c_str(), target.native.c_str()) != 0) {
            error = errno;
            written = false;
        }
        if (!written) {
            ::unlink(temporary->c_str());
            Fail(ShellFailureKind::CopyFailed, source, &target, error);
        }
        return written;
    }

    // Reads until the end of the file and not up to a size examined earlier, so the copy follows
    // what the file holds now. O_NOFOLLOW makes the open fail if the name has turned into a link
    // in the meantime.
    bool CopyContents(const Place& source, int out, int& error) {
        // O_NONBLOCK: should the file have become a FIFO since it was examined, the open does
        // not wait for a writer.
        const int in =
            ::open(source.native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) {
            error = errno;
            return false;
        }
        struct stat st {};
        // The type is tested again on the open descriptor, because the name may lead to another
        // object than the one LinkStat saw.
        if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = errno != 0 ? errno : EINVAL;
            ::close(in);
            return false;
        }
        std::vector<char> buffer(kChunk);
        // With a file of 2.5 MiB read in full pieces, Report runs after the first two; the last
        // half mebibyte does not fill the buffer and is left to Advance.
        std::uint64_t counted = 0;
        bool ok = true;
        while (ok) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0) {
                // A signal interrupted the call before it read anything, so it is simply repeated.
                if (errno == EINTR) continue;
                error = errno;
                ok = false;
                break;
            }
            if (got == 0) break;
            std::size_t put = 0;
            // write may take fewer bytes than offered: if 400000 of 1048576 go out, the next call
            // starts at offset 400000 with the remaining 648576.
            while (put < static_cast<std::size_t>(got)) {
                const ssize_t wrote =
                    ::write(out, buffer.data() + put, static_cast<std::size_t>(got) - put);
                if (wrote < 0) {
                    if (errno == EINTR) continue;
                    error = errno;
                    ok = false;
                    break;
                }
                put += static_cast<std::size_t>(wrote);
            }
            if (!ok) break;
            progress_.bytesDone += static_cast<std::uint64_t>(got);
            counted += static_cast<std::uint64_t>(got);
            // A cancel asked for here takes effect once this file is complete.
            if (static_cast<std::size_t>(got) == buffer.size()) Report();
        }
        // The pieces counted so far are taken back; Advance counts the whole file once it lands.
        progress_.bytesDone -= counted;
        ::close(in);
        return ok;
    }

    // Tries a plain rename first. Copying and deleting takes over when the options ask for it,
    // when a directory has to be merged into an existing one, or when the target lies on another
    // file system.
    void MoveEntry(const Place& source, const Place& target) {
        if (stopped_) return;
        int error = 0;
        const auto st = LinkStat(source.native, error);
        if (!st) {
            Fail(error == ENOENT ? ShellFailureKind::NotFound : ShellFailureKind::RenameFailed,
                 source, &target, error);
            return;
        }
        std::optional<struct stat> targetStat;
        bool replacing = false;
        if (!Prepare(source, target, *st, targetStat, replacing)) return;
        const bool directory = IsRealDirectory(*st);
        // rename cannot put a directory over one that holds entries, so an existing target
        // directory is filled child by child.
        const bool merging = directory && targetStat.has_value();
        if (!options_.copyThenDelete && !merging) {
            if (::rename(source.native.c_str(), target.native.c_str()) == 0) {
                // One rename moves a whole tree, so its items and bytes are counted at the new
                // place, in a scratch record, and added in one go.
                ShellProgress moved;
                CountTree(target.native, moved);
                progress_.itemsDone += moved.itemsTotal;
                progress_.bytesDone += moved.bytesTotal;
                Report();
                return;
            }
            // EXDEV means that source and target are on different file systems, which copying can
            // overcome. Another error ends this entry.
            if (errno != EXDEV) {
                Fail(ShellFailureKind::RenameFailed, source, &target, errno);
                return;
            }
        }
        if (directory) {
            MoveDirectory(source, target, *st, targetStat.has_value());
            return;
        }
        if (!S_ISREG(st->st_mode) && !S_ISLNK(st->st_mode)) {
            Fail(ShellFailureKind::NotCopyable, source, &target, 0);
            return;
        }
        // Across file systems: the source goes only once its copy is in place.
        if (!WriteCopy(source, target, *st)) return;
        // If the source cannot be removed, both it and the finished copy remain, and the entry is
        // not counted as done.
        if (::unlink(source.native.c_str()) != 0) {
            Fail(ShellFailureKind::RemoveFailed, source, &target, errno);
            return;
        }
        Advance(S_ISREG(st->st_mode) ? static_cast<std::uint64_t>(st->st_size) : 0);
    }

    // Works like CopyDirectory, but hands each child to MoveEntry. A child may therefore still be
    // moved by a plain rename when both directories are on one file system.
    void MoveDirectory(const Place& source, const Place& target, const struct stat& st,
                       bool targetExists) {
        if (!targetExists && ::mkdir(target.native.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) {
            Fail(ShellFailureKind::CreateFailed, source, &target, errno);
            return;
        }
        std::vector<std::string> names;
        int error = 0;
        if (!ChildNames(source.native, names, error)) {
            Fail(ShellFailureKind::RenameFailed, source, &target, error);
            return;
        }
        // An entry that stays behind shows up in one of these three lists, so unchanged sizes mean
        // that the source directory may go.
        const std::size_t failuresBefore = result_.failures.size();
        const std::size_t keptBefore = result_.kept.size();
        const std::size_t notDoneBefore = result_.notDone.size();
        EachChild(source, names, [&](const std::string& name) {
            MoveEntry(source.Child(name), target.Child(name));
        });
        if (!targetExists) ::chmod(target.native.c_str(), st.st_mode & 07777);
        // The source directory goes only when all it held has moved (also when a cancel came
        // during its last entry).
        if (result_.notDone.size() != notDoneBefore || result_.failures.size() != failuresBefore ||
            result_.kept.size() != keptBefore)
            return;
        // rmdir removes only an empty directory: an entry that appeared after the names were read
        // makes it fail, and that entry is not lost.
        if (::rmdir(source.native.c_str()) != 0) {
            Fail(ShellFailureKind::RemoveFailed, source, &target, errno);
            return;
        }
        Advance(0);
    }

    // Deletes for good; a link is removed itself, never what it points to.
    bool RemoveEntry(const Place& object) {
        if (stopped_) return false;
        int error = 0;
        const auto st = LinkStat(object.native, error);
        if (!st) {
            Fail(error == ENOENT ? ShellFailureKind::NotFound : ShellFailureKind::RemoveFailed,
                 object, nullptr, error);
            return false;
        }
        if (IsRealDirectory(*st)) {
            std::vector<std::string> names;
            if (!ChildNames(object.native, names, error)) {
                Fail(ShellFailureKind::RemoveFailed, object, nullptr, error);
                return false;
            }
            bool all = true;
            const std::size_t notDoneBefore = result_.notDone.size();
            EachChild(object, names, [&](const std::string& name) {
                // The call stands to the left of && so that it runs for each child; the other way
                // round, the first failure would skip the deletion of the rest.
                all = RemoveEntry(object.Child(name)) && all;
            });
            // A directory that still holds what could not be deleted, or what a cancel left, is
            // not reported again.
            if (!all || result_.notDone.size() != notDoneBefore) return false;
            if (::rmdir(object.native.c_str()) != 0) {
                Fail(ShellFailureKind::RemoveFailed, object, nullptr, errno);
                return false;
            }
        } else if (::unlink(object.native.c_str()) != 0) {
            Fail(ShellFailureKind::RemoveFailed, object, nullptr, errno);
            return false;
        }
        Advance(0);
        return true;
    }

    ShellHost& host_;
    const ShellOptions& options_;
    ShellResult& result_;
    ShellProgress progress_;
    // Empty until a "to all" answer is given; from then on it settles each further replacement
    // without a question.
    std::optional<bool> replaceAll_;
    bool stopped_ = false;
};

// Works on the text alone, without the file system: "/a/./b/../c/" becomes "/a/c". The last
// character is kept, so "/" stays "/".
std::string Lexical(const std::string& path) {
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Expects paths as Lexical leaves them. The character after the common start must be "/", so
// "/data/ab" is not below "/data/a". The root is treated apart because it already ends in the
// separator.
bool ComponentsBelow(const std::string& inner, const std::string& outer) {
    if (inner == outer) return true;
    if (outer == "/") return !inner.empty() && inner.front() == '/';
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

}  // namespace

bool IsSameOrBelow(const std::string& inner, const std::string& outer) {
    // The text is compared first and settles the plain cases without touching the disk. The
    // resolved paths below also find a destination that reaches the source through a link.
    if (ComponentsBelow(Lexical(inner), Lexical(outer))) return true;
    std::error_code innerError;
    std::error_code outerError;
    // weakly_canonical accepts a path whose last parts do not exist, which matters because the
    // destination may not have been made yet. If either path cannot be resolved, the answer rests
    // on the text comparison.
    const auto realInner = fs::weakly_canonical(inner, innerError);
    const auto realOuter = fs::weakly_canonical(outer, outerError);
    if (innerError || outerError) return false;
    return ComponentsBelow(Lexical(realInner.string()), Lexical(realOuter.string()));
}

// Builds one line from the paths, the table's text and, for a system error, its reason in
// brackets. InTheWay starts with the target, the object that blocks the way, and CreateFailed
// names the target when there is one.
std::string DescribeFailure(const ShellFailure& failure, const texts::StringTable& table) {
    using namespace texts::ids;
    const auto text = [&](int id) -> const std::string& { return table.Text(id); };
    std::string line;
    switch (failure.kind) {
        case ShellFailureKind::BadPath:
            line = failure.path + text(kNoSuchDrive);
            break;
        case ShellFailureKind::NotFound:
            line = failure.path + text(kNotFound);
            break;
        case ShellFailureKind::SameFile:
            line = failure.path + text(kSameFile);
            break;
        case ShellFailureKind::InTheWay:
            line = failure.target + text(kInTheWay) + failure.path;
            break;
        case ShellFailureKind::NotCopyable:
            line = failure.path + text(kNotCopyable);
            break;
        case ShellFailureKind::CopyFailed:
            line = failure.path + text(kNotCopiedTo) + failure.target;
            break;
        case ShellFailureKind::RenameFailed:
            line = failure.path + text(kNotMovedTo) + failure.target;
            break;
        case ShellFailureKind::RemoveFailed:
            line = failure.path + text(kNotDeleted);
            break;
        case ShellFailureKind::TrashFailed:
            line = failure.path + text(kNotTrashed);
            break;
        case ShellFailureKind::CreateFailed:
            line = (failure.target.empty() ? failure.path : failure.target) + text(kNotMade);
            break;
    }
    if (failure.error != 0) line += " (" + texts::ErrnoText(table, failure.error) + ")";
    return line;
}

// Up to the point where `confirmed` is set, nothing in the file system is changed: the questions
// are asked and the sources checked first. After it, every source left in `places` is worked on or
// recorded in the result.
ShellResult RunShellOperation(const std::vector<std::string>& sources,
                              const std::string& destination, ShellKind kind, bool recycle,
                              ShellHost& host, const ShellOptions& options) {
    ShellResult result;
    // An empty destination ends a delete as well, although deleting only passes it on to the
    // questions.
    if (sources.empty() || destination.empty()) return result;
    const bool deleting = kind == ShellKind::Delete;
    // The question for the trash waits until the sources are checked, so it is not asked when none
    // is left.
    if (!deleting || !recycle) {
        const ShellQuestion question = kind == ShellKind::Copy   ? ShellQuestion::Copy
                                       : kind == ShellKind::Move ? ShellQuestion::Move
                                                                 : ShellQuestion::Delete;
        if (!host.Confirm(question, destination)) return result;
    }

    const std::string target = places::WithTrailingSeparator(destination);
    // Objects inside containers are not files of the file system; another performer takes them.
    Place targetDirectory{target, places::HasInnerPart(target)
                                      ? std::string()
                                      : platform::NativePath(target).value_or(std::string())};
    Runner runner(host, options, result);

    // Sources as places; a source that names no drive is reported at once.
    std::vector<Place> places;
    for (const auto& given : sources) {
        // A trailing separator would leave the source without a name of its own and merge its
        // contents straight into the destination.
        std::string source = given;
        // Both kinds of separator are cut, and one character is always left.
        while (source.size() > 1 && (source.back() == '\\' || source.back() == '/'))
            source.pop_back();
        // A source inside a container, or one without a file name, gets no native path and is
        // reported as BadPath along with those whose drive is unknown.
        const auto native = places::HasInnerPart(source) || places::FileNamePart(source).empty()
                                ? std::nullopt
                                : platform::NativePath(source);
        Place place{source, native.value_or(std::string())};
        if (!native) {
            runner.Fail(ShellFailureKind::BadPath, place, nullptr, 0);
            continue;
        }
        // A directory is never copied or moved into itself or below itself.
        if (!deleting && !targetDirectory.native.empty() &&
            IsSameOrBelow(targetDirectory.native, place.native)) {
            // Only this source is refused; the loop goes on with the others.
            result.refused.push_back(source);
            continue;
        }
        places.push_back(std::move(place));
    }
    if (places.empty()) return result;

    if (deleting && recycle && !host.Confirm(ShellQuestion::Recycle, destination)) return result;
    result.confirmed = true;

    // The native path is empty when the destination lies in a container or cannot be mapped. Each
    // source is then reported with the destination as its target.
    if (!deleting && targetDirectory.native.empty()) {
        for (const auto& place : places)
            runner.Fail(ShellFailureKind::BadPath, place, &targetDirectory, 0);
        return result;
    }
    if (!deleting) {
        std::error_code ec;
        // Missing parents are made too, and an existing directory is no error. is_directory
        // follows links, so a link to a directory will do as a destination.
        fs::create_directories(targetDirectory.native, ec);
        if (ec || !fs::is_directory(targetDirectory.native, ec)) {
            for (const auto& place : places)
                runner.Fail(ShellFailureKind::CreateFailed, place, &targetDirectory, ec.value());
            return result;
        }
    }

    if (deleting && recycle) EnsureHomeTrash();
    auto& progress = runner.Progress();
    for (const auto& place : places) {
        // The trash takes an object whole, so it counts as one item whatever it holds, matching
        // the single Advance after it.
        if (deleting && recycle)
            ++progress.itemsTotal;
        else
            CountTree(place.native, progress);
    }
    // The host sees the totals before the first object is touched. A cancel here leaves each
    // source to the loop, which lists them all as not done.
    runner.Report();

    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        if (runner.Stopped()) {
            for (std::size_t rest = i; rest < places.size(); ++rest)
                result.notDone.push_back(places[rest].program);
            break;
        }
        if (!deleting) {
            // The object keeps its own name below the destination; Child extends the program path
            // and the native path alike.
            const Place into = targetDirectory.Child(places::FileNamePart(place.program));
            if (kind == ShellKind::Copy)
                runner.Copy(place, into);
            else
                runner.Move(place, into);
        } else if (!recycle) {
            runner.Remove(place);
        } else {
            int error = 0;
            // MoveToTrash tells only success or failure, so a missing object is looked for
            // beforehand to be reported as NotFound.
            if (!LinkStat(place.native, error)) {
                runner.Fail(ShellFailureKind::NotFound, place, nullptr, error);
                continue;
            }
            if (!MoveToTrash(place.native)) {
                runner.Fail(ShellFailureKind::TrashFailed, place, nullptr, 0);
                continue;
            }
            runner.Advance(0);
        }
    }
    return result;
}

}  // namespace texorel::fileops
