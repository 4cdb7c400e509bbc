// Copying and moving images from one MMP file into another on their raw entries, without
// decoding a pixel, and deleting images from their MMP file; a copy or move may instead be run as
// a full translation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "translate/operation_host.h"
#include "translate/translation.h"

namespace texorel::translate {

enum class TransferKind { Copy, Move, Delete };

// What the user confirmed in the question before the run. Its text: for a copy id 134 (id 140
// for a move), the number of images, " " and the count word (CountWordTextId), the destination on
// its own line, the choices id 136 (`translate`) and id 143 (`replace`), the buttons id 138 and
// id 139; for a deletion id 141, the number, " ", the count word and id 142, with no choices.
// The caption is id 30. A cancelled question runs nothing.
struct TransferRequest {
    std::vector<std::string> sources;  // MMP images of one MMP file ("FILE.mmp::name"), in order
    std::string target;                // copy and move: the destination MMP file ("DEST.mmp::")
    TransferKind kind = TransferKind::Copy;
    // Copy and move: run a full translation (decode and pack) instead; nothing is then deleted
    // from the source, also for a move. `replace` does not apply to it.
    bool translate = false;
    std::int32_t targetBits = 8;  // the translation's colour depth
    // Images of the same name in the destination are replaced; otherwise they are left alone and
    // a move keeps those sources where they are (set aside).
    bool replace = false;
};

struct TransferResult {
    bool started = false;     // false: the sources or the target name no MMP images or file
    bool translated = false;  // the full translation ran instead; its outcome is `translation`
    TranslateResult translation;
    bool failed = false;  // an engine call failed; reported through the host
    // Move without replacing: the sources the destination already had a name for; they stay in
    // the source and were reported (EditHost::SetAside).
    std::vector<std::string> setAside;
};

// The count word of the question: id 144 when the last digit of the count is 1, else id 135.
int CountWordTextId(std::size_t count);

// The run. A copy appends the images the destination does not hold (with `replace`, replaces the
// ones it holds, the old versions deleted only after the new ones are in). A move copies, then
// deletes from the source only what was copied; when the copy step fails, nothing is deleted. A
// deletion removes the images from their file. Every failure is reported through the host.
TransferResult TransferMmpImages(const TransferRequest& request, EditHost& host);

}  // namespace texorel::translate
