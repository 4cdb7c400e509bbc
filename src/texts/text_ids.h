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
    kReplaceImages = 143,  // "Replace images if exists"
    kPacked = 152,         // "images is packed"
    kUnpacked = 153,       // "images is unpacked"
    kCancelTranslation = 154,
    kRenamed = 155,  // " images renamed"
    // The reasons of failures and the messages built with them.
    kPermissionDenied = 240,
    kNoSuchFile = 241,
    kNoSpace = 242,
    kReadOnlyFileSystem = 243,
    kLocked = 244,  // "The file is locked by another program"
    kIsDirectory = 245,
    kNotDirectory = 246,
    kNameTooLong = 247,
    kInputOutput = 248,
    kQuota = 249,
    kNotEmpty = 250,
    kFileExists = 251,
    kSystemError = 252,  // "System error " and the errno
    kMalformedMmp = 253,
    kTooLarge = 254,     // "The image is too large: " W x H
    kPixelsLimit = 255,  // " pixels, the limit is " and the bound in pixels
    kCannotOpenOrRead = 256,
    kApply = 257,
    kNoSuchDrive = 258,  // the failures of copying, moving and deleting, after the path
    kNotFound = 259,
    kSameFile = 260,
    kInTheWay = 261,  // after the target, before the source
    kNotCopyable = 262,
    kNotCopiedTo = 263,
    kNotMovedTo = 264,
    kNotDeleted = 265,
    kNotTrashed = 266,
    kNotMade = 267,
    kStayedInSource = 268,  // after "The image " and the source image, before the destination's
    kToReplaceTick = 269,   // before the quoted text of id 143
    kCannotBeOpened = 270,  // after "The file " and the path, before the reason
    kNoSuchFrame = 271,

    // Help.
    kHelpPageMissing = 283,  // the help page of the language is not installed
    kHelpNotOpened = 284,    // "The help page could not be opened in a browser: "

    kSpecialFile = 300,  // a FIFO, socket or device where a file was expected
    kLinkLoop = 301,
    // The bound on the pixels of a decoded image.
    kMaxPixelsField = 330,  // the settings dialog's label of the bound
    kRaiseTheBound = 331,   // after the bound: where to raise it
    kMaxPixelsHint = 332,   // the tool tip of the bound's field

    // The viewer and the quick view.
    kViewerCaption = 350,
    kPaletteIndex = 351,  // before the palette index of the pixel under the mouse
    kCannotShow = 352,    // before the reason an object cannot be shown
    kFolderShown = 353,   // what the quick view says of a folder or ".."
    kViewMenu = 354,
    kQuickViewMenu = 355,
    kNoAlphaMask = 356,
    kDecoding = 357,
};

}  // namespace texorel::texts::ids
