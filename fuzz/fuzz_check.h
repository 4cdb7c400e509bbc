// Invariant checks of the fuzz targets: a broken invariant aborts, and libFuzzer keeps the input
// that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace texorel::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace texorel::fuzz

#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) texorel::fuzz::Broken(#condition, __FILE__, __LINE__); \
    } while (0)
