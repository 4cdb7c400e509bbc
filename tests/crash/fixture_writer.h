// Containers and image files for the crash harness, written with plain file writes from the
// format's rules alone: entries of all three kinds with sound checksums, and 24-bit BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crash {

struct FixtureImage {
    std::string name;
    std::uint32_t kind = 4;  // 1, 4 or 5
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint64_t seed = 0;  // decides the pixels
};

// `count` images of mixed kinds and name lengths whose entries add up to about `totalBytes`;
// the names are `prefix` followed by a three-digit number and a suffix of 0 to 12 letters.
std::vector<FixtureImage> PlanImages(std::size_t count, std::uint64_t totalBytes,
                                     const std::string& prefix, std::uint64_t seed);

// Writes the container; false when the file cannot be written.
bool WriteContainer(const std::string& path, const std::vector<FixtureImage>& images);

// Writes a 24-bit BMP file of pseudo-random pixels.
bool WriteBmp(const std::string& path, std::uint32_t width, std::uint32_t height,
              std::uint64_t seed);

}  // namespace crash
