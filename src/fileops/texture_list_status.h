// How an export of a texture list ended, and which message the window program shows for it.
// Every message has the caption text 41 ("ОШИБКА ! " / "ERROR ! ") and the warning icon.
#pragma once

namespace texorel::fileops {

enum class TextureListStatus {
    Written,          // the file holds the list; no message
    Cancelled,        // the save dialog was closed without a name; nothing written, no message
    NothingToExport,  // text 169 ("No objects selected"); no dialog was opened
    CannotCreate,     // text 41 + " " + 61 + 80 ("ERROR !  File not created"); nothing written
    WriteFailed,      // the same text as CannotCreate: the write failed and the partly written
                      // file was removed
    NameNotWritable,  // a marked name cannot be written in code page 1251 or holds a line break;
                      // no text of the table says this: the window program shows caption 41 with
                      // its own text naming TextureListResult::name; no dialog was opened
};

}  // namespace texorel::fileops
