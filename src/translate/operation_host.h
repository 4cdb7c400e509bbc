// The small interface through which the operations without widgets (translation, direct
// transfer, rename) ask their questions and report their progress, so that the window program and
// the command line both drive them.
#pragma once

#include <cstddef>
#include <string>

namespace texorel::translate {

// What went wrong. Each kind names the texts of the string table its message is built from (ids
// in parentheses); the window program renders them from its table, the command line in English.
enum class ProblemKind {
    // A source that cannot be found or decoded: id 101, the source path, " !".
    DecodeFailed,
    // A source file that cannot be read: id 102, the source path, " !".
    SourceUnreadable,
    // A BMP file or an image of the target MMP file that could not be written: id 14, the path,
    // id 80.
    WriteFailed,
    // An output name that is too long for a file name even after its characters were made safe:
    // id 14, the path, id 80 (the file is not created).
    NameTooLong,
    // The target MMP file cannot be read at the start; the run ends: id 102.
    TargetUnreadable,
};

struct Problem {
    ProblemKind kind = ProblemKind::DecodeFailed;
    std::string path;    // the source (for TargetUnreadable, the target MMP file)
    std::string target;  // WriteFailed, NameTooLong: the file or MMP image not written
    int code = 0;        // the result code of the failed call, for the log
};

enum class Answer { Abort, Retry, Ignore };

class OperationHost {
  public:
    virtual ~OperationHost() = default;
    // The run starts with `total` items.
    virtual void Started(std::size_t total) = 0;
    // `done` of `total` items are handled; `renamed` of them were given another name.
    virtual void Advanced(std::size_t done, std::size_t total, std::size_t renamed) = 0;
    // Polled after each item: true stops the run there.
    virtual bool CancelRequested() = 0;
    // A problem with one item: Abort ends the run, Retry tries the item again, Ignore goes on.
    virtual Answer Ask(const Problem& problem) = 0;
    // A problem that ends the run without a question.
    virtual void Report(const Problem& problem) = 0;
};

}  // namespace texorel::translate
