// What the fuzz targets share: invariant checks (a broken invariant aborts, and libFuzzer keeps
// the input that broke it), a private folder for their files, and writing an input to a file.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace texorel::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

// A folder of the process's own below $TMPDIR (or /tmp), removed when the process ends.
inline const std::string& PrivateFolder(const char* program) {
    static const std::string folder = [program] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base && *base ? base : "/tmp") + "/" + program + ".XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    static const bool removed = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)removed;
    return folder;
}

// Replaces the file's content by the bytes; aborts when that fails.
inline void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Broken("cannot write the input file", __FILE__, __LINE__);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) Broken("cannot write the input file", __FILE__, __LINE__);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace texorel::fuzz

#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) texorel::fuzz::Broken(#condition, __FILE__, __LINE__); \
    } while (0)
