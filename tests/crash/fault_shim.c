/* Fault injection for the crash harness, loaded with LD_PRELOAD into texorel-cli. It counts the
 * calls that change files below one folder and makes one of them fail, end the process or write
 * short, as the environment says:
 *
 *   TEXOREL_FAULT      count | kill:K | eio:K | enospc:K | short:K
 *   TEXOREL_FAULT_DIR  only files in this folder (absolute, no trailing slash) count
 *   TEXOREL_FAULT_LOG  a file that receives one line per counted call: "N d|m NAME", and
 *                      "N d|m NAME FAULT" for the call that was hit
 *
 * Calls that count: write, pwrite, writev, pwritev, copy_file_range, sendfile ("d", data) and
 * ftruncate, truncate, fallocate, fsync, fdatasync, sync_file_range, rename, renameat,
 * renameat2, link, linkat, unlink, unlinkat, remove, creating opens and mkstemp ("m").
 * kill:K raises SIGKILL before the K-th counted call; eio:K and enospc:K make the K-th counted
 * call fail with that errno; short:K makes the K-th data call move half of its bytes (a call
 * of one byte fails with ENOSPC). Every other call goes through unchanged, so cleanup after a
 * fault behaves as on a real system whose fault has passed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* MODE_OFF is 0 and the active modes are above it, so the test g_mode <= MODE_OFF in Verdict
   covers both "off" and the initial -1. */
enum { MODE_OFF, MODE_COUNT, MODE_KILL, MODE_EIO, MODE_ENOSPC, MODE_SHORT };
enum { VERDICT_PASS, VERDICT_FAIL, VERDICT_SHORT };

static int g_mode = -1;
static long g_target;
/* g_calls numbers data and metadata calls together, and kill, eio and enospc aim at that number.
   g_dataCalls numbers the data calls alone, and short aims at that one. */
static long g_calls, g_dataCalls;
static char g_dir[4096];
static size_t g_dirLength;
static int g_log = -1;

/* Reads the environment once; a g_mode of 0 or more marks it as done. If the fault or folder
   variable is missing, or the folder is not absolute or does not fit g_dir, the mode stays off and
   calls pass through. */
static void Setup(void) {
    if (g_mode >= 0) return;
    const char* fault = getenv("TEXOREL_FAULT");
    const char* dir = getenv("TEXOREL_FAULT_DIR");
    const char* log = getenv("TEXOREL_FAULT_LOG");
    int mode = MODE_OFF;
    if (fault && dir && dir[0] == '/' && strlen(dir) < sizeof g_dir) {
        const char* colon = strchr(fault, ':');
        /* The length of the word is compared as well as its letters. "kill:12" gives length 4 and
           target 12, while "killer:12" gives length 6 and matches no mode. */
        const size_t word = colon ? (size_t)(colon - fault) : strlen(fault);
        if (word == 5 && strncmp(fault, "count", 5) == 0) mode = MODE_COUNT;
        if (word == 4 && strncmp(fault, "kill", 4) == 0) mode = MODE_KILL;
        if (word == 3 && strncmp(fault, "eio", 3) == 0) mode = MODE_EIO;
        if (word == 6 && strncmp(fault, "enospc", 6) == 0) mode = MODE_ENOSPC;
        if (word == 5 && strncmp(fault, "short", 5) == 0) mode = MODE_SHORT;
        /* Without a colon the target is 0. Call numbers start at 1, so such a target is never hit. */
        g_target = colon ? strtol(colon + 1, NULL, 10) : 0;
        strcpy(g_dir, dir);
        g_dirLength = strlen(g_dir);
        /* The log is opened by raw system call because open() is wrapped in this library: the
           wrapper would enter Verdict and Setup again while g_mode is still -1, without end.
           O_APPEND puts the lines of several processes one after another. */
        if (log)
            g_log = (int)syscall(SYS_openat, AT_FDCWD, log,
                                 O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    /* Set last, once the folder, target and log are in place, since this value ends the setup. */
    g_mode = mode;
}

/* The character after the prefix must be a slash or the end: with folder /tmp/a, both /tmp/a and
   /tmp/a/x match, but /tmp/ab does not. The comparison is purely textual, so callers have to pass
   an absolute path. */
static int UnderDir(const char* path) {
    return strncmp(path, g_dir, g_dirLength) == 0 &&
           (path[g_dirLength] == '/' || path[g_dirLength] == '\0');
}

/* Makes a relative path absolute before comparing it, from the working directory or from the
   folder that dirfd refers to. With working directory /tmp/w, "c.tmp" is compared as /tmp/w/c.tmp.
   A path that cannot be resolved or is too long does not count, and its call goes through. */
static int PathCounts(int dirfd, const char* path) {
    if (!path) return 0;
    if (path[0] == '/') return UnderDir(path);
    char full[8192];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(full, sizeof full - 1)) return 0;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t n = readlink(link, full, sizeof full - 1);
        if (n <= 0) return 0;
        /* readlink writes no terminating zero; the buffer size passed to it leaves room for this
           one. */
        full[n] = '\0';
    }
    const size_t used = strlen(full);
    /* The sum covers the slash, and >= keeps one byte for the terminator. */
    if (used + 1 + strlen(path) >= sizeof full) return 0;
    full[used] = '/';
    strcpy(full + used + 1, path);
    return UnderDir(full);
}

/* Asks the kernel which file the descriptor refers to, so it works however the descriptor was
   obtained. A pipe or socket reads as something like "pipe:[123]", which does not begin with an
   absolute folder. A deleted file keeps its old path with " (deleted)" added and still matches. */
static int FdCounts(int fd) {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    return UnderDir(target);
}

static void Log(long number, int data, const char* name, int hit) {
    if (g_log < 0) return;
    char line[128];
    const int n = snprintf(line, sizeof line, "%ld %c %s%s\n", number, data ? 'd' : 'm', name,
                           hit ? " FAULT" : "");
    /* A raw system call, because the wrapped write() would come back to Verdict for the log line
       itself. Each line goes out in one write, so lines from different threads do not mix. */
    if (n > 0) syscall(SYS_write, g_log, line, (size_t)n);
}

/* Decides the fate of a call that counts; sets errno for a failure. */
static int Verdict(int counts, int data, const char* name) {
    Setup();
    /* Count mode goes on past this line too: it numbers and logs its calls but matches none of the
       faults below. */
    if (g_mode <= MODE_OFF || !counts) return VERDICT_PASS;
    /* The atomic increment gives each call its own number even across threads, so within a process
       at most one call equals the target and those after it pass again. */
    const long number = __atomic_add_fetch(&g_calls, 1, __ATOMIC_SEQ_CST);
    const long dataNumber = data ? __atomic_add_fetch(&g_dataCalls, 1, __ATOMIC_SEQ_CST) : 0;
    int verdict = VERDICT_PASS;
    if (g_mode == MODE_KILL && number == g_target) {
        /* Logged first, because nothing in this process runs after SIGKILL. The call itself has
           not been made yet, so its change never reaches the file. */
        Log(number, data, name, 1);
        syscall(SYS_kill, getpid(), SIGKILL);
    }
    if ((g_mode == MODE_EIO || g_mode == MODE_ENOSPC) && number == g_target) {
        errno = g_mode == MODE_EIO ? EIO : ENOSPC;
        verdict = VERDICT_FAIL;
    }
    /* For the sequence ftruncate, write, fsync, write, short:2 hits the last call: it is the
       second data call, though the log gives it number 4. */
    if (g_mode == MODE_SHORT && data && dataNumber == g_target) verdict = VERDICT_SHORT;
    Log(number, data, name, verdict != VERDICT_PASS);
    return verdict;
}

/* Finds the next definition after this library, normally the one in libc. Calling the plain name
   inside a wrapper would call the wrapper again. */
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* A short call of fewer than two bytes cannot move half, so it fails as a full disk does. */
#define SHORTEN(length)     \
    do {                    \
        if ((length) < 2) { \
            errno = ENOSPC; \
            return -1;      \
        }                   \
        (length) /= 2;      \
    } while (0)

/* The data wrappers share this pattern. On a failure errno is already set by Verdict and nothing
   is written. On a short call the real function gets half the length, so 4096 bytes become 2048
   and the caller sees an honest short count that it has to continue from. SHORTEN may itself
   return from the wrapper. */
ssize_t write(int fd, const void* data, size_t length) {
    const int v = Verdict(FdCounts(fd), 1, "write");
    if (v == VERDICT_FAIL) return -1;
    if (v == VERDICT_SHORT) SHORTEN(length);
    return REAL(write)(fd, data, length);
}

ssize_t pwrite(int fd, const void* data, size_t length, off_t offset) {
    const int v = Verdict(FdCounts(fd), 1, "pwrite");
    if (v == VERDICT_FAIL) return -1;
    if (v == VERDICT_SHORT) SHORTEN(length);
    return REAL(pwrite)(fd, data, length, offset);
}

/* Programs built for 64-bit file offsets may call this name instead of pwrite, so it needs its own
   wrapper. */
ssize_t pwrite64(int fd, const void* data, size_t length, off64_t offset) {
    const int v = Verdict(FdCounts(fd), 1, "pwrite64");
    if (v == VERDICT_FAIL) return -1;
    if (v == VERDICT_SHORT) SHORTEN(length);
    return REAL(pwrite64)(fd, data, length, offset);
}

/* The vector writes are cut to the first half of their bytes. */
static int ShortVector(const struct iovec* in, int count, struct iovec* out) {
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += in[i].iov_len;
    /* Segments of 30 and 100 bytes total 130, so 65 may go out: the first stays whole and the
       second is cut to 35. The caller's array is left alone, and used stops at 64, the size of the
       arrays passed as out. */
    size_t left = total / 2;
    int used = 0;
    for (int i = 0; i < count && left > 0 && used < 64; ++i) {
        out[used] = in[i];
        if (out[used].iov_len > left) out[used].iov_len = left;
        left -= out[used].iov_len;
        ++used;
    }
    return used;
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
    const int v = Verdict(FdCounts(fd), 1, "writev");
    if (v == VERDICT_FAIL) return -1;
    if (v == VERDICT_SHORT) {
        struct iovec cut[64];
        const int used = ShortVector(vector, count, cut);
        /* No segment was kept, as happens with a total of 0 or 1 byte, so the call fails the way
           SHORTEN does. */
        if (used == 0) {
            errno = ENOSPC;
            return -1;
        }
        return REAL(writev)(fd, cut, used);
    }
    return REAL(writev)(fd, vector, count);
}

ssize_t pwritev(int fd, const struct iovec* vector, int count, off_t offset) {
    const int v = Verdict(FdCounts(fd), 1, "pwritev");
    if (v == VERDICT_FAIL) return -1;
    if (v == VERDICT_SHORT) {
        struct iovec cut[64];
        const int used = ShortVector(vector, count, cut);
        if (used == 0) {
            errno = ENOSPC;
            return -1;
        }
        return REAL(pwritev)(fd, cut, used, offset);
    }
    return REAL(pwritev)(fd, vector, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* vector, int count, off64_t offset) {
    /* Goes through the wrapper above, so the call is numbered once and logged as "pwritev". */
    return pwritev(fd, vector, count, (off_t)offset);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                        unsigned int flags) {
    /* Only the output descriptor is judged: reading from a file in the folder changes nothing
       there. */
    const int v = Verdict(FdCounts(out), 1, "copy_file_range");
    if (v == VERDICT_FAIL) return -1;
    if (v == VERDICT_SHORT) SHORTEN(length);
    return REAL(copy_file_range)(in, inOffset, out, outOffset, length, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    const int v = Verdict(FdCounts(out), 1, "sendfile");
    if (v == VERDICT_FAIL) return -1;
    if (v == VERDICT_SHORT) SHORTEN(count);
    return REAL(sendfile)(out, in, offset, count);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) {
    return sendfile(out, in, (off_t*)offset, count);
}

/* Verdict gives VERDICT_SHORT only to data calls, so with data 0 anything but a pass is a failure
   with errno set. The real call is then skipped entirely: a failed fsync has flushed nothing. */
#define META_FD(call, name, fd, ...)                                   \
    do {                                                               \
        if (Verdict(FdCounts(fd), 0, name) != VERDICT_PASS) return -1; \
        return REAL(call)(__VA_ARGS__);                                \
    } while (0)

int ftruncate(int fd, off_t length) {
    META_FD(ftruncate, "ftruncate", fd, fd, length);
}
int ftruncate64(int fd, off64_t length) {
    META_FD(ftruncate64, "ftruncate64", fd, fd, length);
}
int fsync(int fd) {
    META_FD(fsync, "fsync", fd, fd);
}
int fdatasync(int fd) {
    META_FD(fdatasync, "fdatasync", fd, fd);
}
int fallocate(int fd, int mode, off_t offset, off_t length) {
    META_FD(fallocate, "fallocate", fd, fd, mode, offset, length);
}
int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    META_FD(fallocate64, "fallocate64", fd, fd, mode, offset, length);
}
int sync_file_range(int fd, off64_t offset, off64_t length, unsigned int flags) {
    META_FD(sync_file_range, "sync_file_range", fd, fd, offset, length, flags);
}

/* The caller hands in the finished answer on whether the call counts, because some calls have one
   path to look at and others two. */
#define META_PATH(call, name, counts, ...)                         \
    do {                                                           \
        if (Verdict((counts), 0, name) != VERDICT_PASS) return -1; \
        return REAL(call)(__VA_ARGS__);                            \
    } while (0)

int truncate(const char* path, off_t length) {
    META_PATH(truncate, "truncate", PathCounts(AT_FDCWD, path), path, length);
}
int rename(const char* from, const char* to) {
    /* Either name is enough, since a rename changes the folder it takes a file from as well as the
       one it puts it in. When both lie inside, the || still makes it a single counted call. */
    META_PATH(rename, "rename", PathCounts(AT_FDCWD, from) || PathCounts(AT_FDCWD, to), from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    META_PATH(renameat, "renameat", PathCounts(fromDir, from) || PathCounts(toDir, to), fromDir,
              from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    META_PATH(renameat2, "renameat2", PathCounts(fromDir, from) || PathCounts(toDir, to), fromDir,
              from, toDir, to, flags);
}
int link(const char* from, const char* to) {
    /* Only the new name matters: a link adds an entry there and leaves the old one in place. */
    META_PATH(link, "link", PathCounts(AT_FDCWD, to), from, to);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    META_PATH(linkat, "linkat", PathCounts(toDir, to), fromDir, from, toDir, to, flags);
}
int unlink(const char* path) {
    META_PATH(unlink, "unlink", PathCounts(AT_FDCWD, path), path);
}
int unlinkat(int dir, const char* path, int flags) {
    META_PATH(unlinkat, "unlinkat", PathCounts(dir, path), dir, path, flags);
}
int remove(const char* path) {
    META_PATH(remove, "remove", PathCounts(AT_FDCWD, path), path);
}

/* O_TRUNC counts because it empties an existing file. O_TMPFILE has several bits, O_DIRECTORY
   among them, so the whole mask is compared; testing for any bit would also catch a plain open of
   a directory. */
static int Creates(int flags) {
    return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

/* Callers pass a mode only with O_CREAT or O_TMPFILE, and reading an argument that was not passed
   is undefined. The call argument is expanded inside this block, which is how it can use the local
   variable mode. Opens that create or empty nothing skip Verdict and take no number. */
#define OPEN_CALL(call, name, dir, path, flags)                                                   \
    do {                                                                                          \
        mode_t mode = 0;                                                                          \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                              \
            va_list args;                                                                         \
            va_start(args, flags);                                                                \
            mode = va_arg(args, mode_t);                                                          \
            va_end(args);                                                                         \
        }                                                                                         \
        if (Creates(flags) && Verdict(PathCounts(dir, path), 0, name) != VERDICT_PASS) return -1; \
        return call;                                                                              \
    } while (0)

int open(const char* path, int flags, ...) {
    OPEN_CALL(REAL(open)(path, flags, mode), "open", AT_FDCWD, path, flags);
}
int open64(const char* path, int flags, ...) {
    OPEN_CALL(REAL(open64)(path, flags, mode), "open64", AT_FDCWD, path, flags);
}
int openat(int dir, const char* path, int flags, ...) {
    /* dir is handed on so that a relative path is resolved against that folder and not the working
       directory. */
    OPEN_CALL(REAL(openat)(dir, path, flags, mode), "openat", dir, path, flags);
}
int openat64(int dir, const char* path, int flags, ...) {
    OPEN_CALL(REAL(openat64)(dir, path, flags, mode), "openat64", dir, path, flags);
}
int creat(const char* path, mode_t mode) {
    /* creat always creates or truncates, so it needs no look at flags, and its mode is an ordinary
       parameter. */
    META_PATH(creat, "creat", PathCounts(AT_FDCWD, path), path, mode);
}

int mkstemp(char* pattern) {
    /* The path is judged while it still ends in the X characters; they only affect the file name,
       so the folder is already right. On a fault the pattern stays unfilled. */
    META_PATH(mkstemp, "mkstemp", PathCounts(AT_FDCWD, pattern), pattern);
}
int mkostemp(char* pattern, int flags) {
    META_PATH(mkostemp, "mkostemp", PathCounts(AT_FDCWD, pattern), pattern, flags);
}
