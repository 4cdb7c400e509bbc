// The small interface through which the operations without widgets (translation, direct
// transfer, rename) ask their questions and report their progress, so that the window program and
// the command line both drive them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/failure_reason.h"

namespace texorel::translate {

// What went wrong. Each kind names the texts of the string table its message is built from (ids
// in parentheses); the window program renders them from its table, the command line in English.
// Every message ends with the problem's reason in words, when one could be told.
enum class ProblemKind {
    // A source that cannot be found or decoded: id 101, the source path, " !"; the reason on a
    // line of its own (an image beyond the decoder's bound, no frame of that number ...).
    DecodeFailed,
    // A source file that cannot be read: id 102, the source path, " !", the reason on a line of
    // its own; id 101 in place of id 102 when the source's MMP file is malformed.
    SourceUnreadable,
    // A BMP file or an image of the target MMP file that could not be written: id 41, id 14, the
    // path, id 80, ": " and the reason.
    WriteFailed,
    // An output name that is too long for a file name even after its characters were made safe:
    // as WriteFailed (the file is not created).
    NameTooLong,
    // The target MMP file cannot be read at the start; the run ends: id 41, id 14, the file,
    // id 270 and the reason (malformed, locked, permission denied ...); id 41, id 102 and the
    // file when no reason can be told.
    TargetUnreadable,
};

struct Problem {
    ProblemKind kind = ProblemKind::DecodeFailed;
    std::string path;    // the source (for TargetUnreadable, the target MMP file)
    std::string target;  // WriteFailed, NameTooLong: the file or MMP image not written
    int code = 0;        // the result code of the failed call, for the log
    // Why it went wrong, as far as could be told; the messages add it after their texts.
    platform::FailureReason reason;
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

// What went wrong in a direct transfer, a deletion or a rename of objects. Each kind names the
// texts of the string table its message is built from (ids in parentheses).
enum class EditProblemKind {
    // The images of a direct copy or move could not be copied into the destination MMP file (its
    // directory cannot be read, a file cannot be opened or written, or the source and the
    // destination are the same file): id 41, id 14, the destination, id 80, ": " and the
    // destination's reason. A move then deletes nothing from the source.
    CopyFailed,
    // Images could not be deleted from their MMP file (also the deletion step of a move): id 41,
    // id 14, the MMP file, id 102, the reason on a line of its own.
    DeleteFailed,
    // A file, directory or MMP image that could not be renamed; it keeps its old name: id 41,
    // id 14 (id 96 for an MMP image), the old path, id 80.
    RenameFailed,
    // A new name that cannot be given: empty, holding a path separator, "." or "..", a character
    // Windows-1251 cannot hold (MMP images), or naming another folder or MMP file than the old
    // object's: id 41, id 14 (id 96 for an MMP image), the new path, id 80.
    NameRejected,
};

struct EditProblem {
    EditProblemKind kind = EditProblemKind::CopyFailed;
    // CopyFailed, DeleteFailed: the source MMP file; RenameFailed, NameRejected: the old path.
    std::string path;
    // CopyFailed: the destination MMP file; RenameFailed, NameRejected: the new path.
    std::string target;
    // The result code of the failed call, for the log: the engine's code, or the errno of a
    // file-system rename (0 when no call was made).
    int code = 0;
    // Why it went wrong, as far as could be told; the messages add it after their texts.
    platform::FailureReason reason;
};

// The host of the direct transfer and of renaming: the translation's host (a direct copy or move
// may switch to a full translation) plus the questions and reports of editing objects.
class EditHost : public OperationHost {
  public:
    // An object already has the name another object is about to take: true replaces it. The
    // question is id 14 ("The file "; id 96 "The image " when `image`), the path, id 43, a line
    // break, id 51 (id 97 when `image`) and " ?", with No the default.
    virtual bool ConfirmReplace(const std::string& path, bool image) = 0;
    // A failure; the operation has ended without a question.
    virtual void ReportEdit(const EditProblem& problem) = 0;
    // A move without replacing left these images (full paths, "FILE.mmp::name") in the source
    // because the destination already holds their names: for each, id 96, the source image, id
    // 268 and the destination image ("DEST.mmp::name"); then id 269 and the quoted id 143.
    virtual void SetAside(const std::vector<std::string>& sourceImages,
                          const std::string& destination) = 0;
};

}  // namespace texorel::translate
