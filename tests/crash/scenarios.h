// The editing operations the crash harness drives through texorel-cli, each with the containers
// it edits, built fresh in a folder, and the command line that runs it there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crash {

struct Sizes {
    std::uint64_t containerBytes = 64ull << 20;  // of the main container
    std::size_t images = 100;                    // in the main container
    std::uint32_t addedSide = 256;               // width and height of the images `add` packs
};

struct Operation {
    std::string name;
    std::vector<std::string> containers;  // file names in the container folder
    std::vector<std::string> arguments;   // after the program; "@" stands for the container folder
    bool moves = false;                   // between two containers: the images may end up in both
};

// Writes the containers and the image files the operations use into `folder` and `sources`,
// and gives the editing operations of the crash and I/O-error tests.
std::vector<Operation> BuildEditScenario(const std::string& folder, const std::string& sources,
                                         const Sizes& sizes, std::uint64_t seed);

struct OperationPair {
    std::string name;
    std::vector<std::string> containers;
    Operation first, second;
};

// The same for the concurrency test: pairs of operations on one container.
std::vector<OperationPair> BuildPairScenario(const std::string& folder, const std::string& sources,
                                             const Sizes& sizes, std::uint64_t seed);

// The command line of an operation run on the containers in `folder`.
std::vector<std::string> CommandLine(const std::string& cli, const Operation& operation,
                                     const std::string& folder);

}  // namespace crash
