// Names for the ids of the interface texts that the program builds its messages and lines from.
#pragma once

namespace texorel::texts::ids {

enum : int {
    kTheFile = 14,         // "The file "
    kTitle = 30,           // the program's title
    kError = 41,           // "ERROR ! "
    kDoesExist = 43,       // " does exist"
    kOverwriteFile = 51,   // "Overwrite file"
    kOnTheDevice = 72,     // "On the device "
    kSpaceOf = 73,         // " of " (free space, progress)
    kKbytes = 74,          // " Kbytes "
    kFree = 75,            // "free"
    kNotCreated = 80,      // " not created"
    kOf = 89,              // " of " (status line)
    kIn = 90,              // " in "
    kFileOne = 91,         // "files" after a count ending in 1
    kFileMany = 92,        // "files"
    kSelected = 93,        // "selected"
    kImageOne = 94,        // "image" after a count ending in 1
    kImageMany = 95,       // "images"
    kTheImage = 96,        // "The image "
    kOverwriteImage = 97,  // "Overwrite image"
    kDecodeError = 101,    // "Error unpacking image "
    kAccessDenied = 102,   // "File access denied !"
    kPacked = 152,         // "images is packed"
    kUnpacked = 153,       // "images is unpacked"
    kCancelTranslation = 154,
    kRenamed = 155,  // " images renamed"

    // Help.
    kHelpPageMissing = 283,  // the help page of the language is not installed
    kHelpNotOpened = 284,    // "The help page could not be opened in a browser: "
};

}  // namespace texorel::texts::ids
