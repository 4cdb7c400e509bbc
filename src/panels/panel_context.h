// The data both file panels share for the whole run: the settings they read, the texts, the
// image-information cache, the alpha-mask list, and the process-wide state of the panels. The
// main form owns one and hands it to both panels; each test makes its own.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QSize>
#include <QString>

#include "fileops/alpha_mask_list.h"
#include "imaging/string_node.h"
#include "panels/row_icons.h"
#include "settings/app_settings.h"
#include "texts/string_table.h"

namespace texorel::panels {

class FilesPanel;

struct PanelContext {
    settings::AppSettings settings;
    texts::StringTable texts;
    StringNodeDb imageInfo;  // object path -> ImageInfoRecord text
    fileops::AlphaMaskList alphaMasks;
    RowIconCache icons;
    // The masks of the files the decoders accept ("*.JPG" ...), "*.MMP" last.
    std::vector<std::string> imageMasks;

    int activePanel = 0;
    bool forceRelist = false;
    bool useRecycleBin = true;
    std::array<FilesPanel*, 2> panelTable{};
    int panelCount = 0;
    std::array<std::string, 2> lastListedPath;
    // "C:\=C:\Work\": the last path shown on each drive.
    std::vector<std::string> lastDrivePaths;
    QSize lastPanelSize;
    int mouseX = 0;
    int mouseY = 0;
    std::array<int, 2> infoFillPos{};
    std::array<bool, 2> infoFillActive{};
    // The user was told that no change watch could be had (once a run).
    bool changeWatchMissingTold = false;
    // Asks the user for another drive when the one clicked holds no medium: 2 when the user
    // cancels, otherwise the chosen drive's letter in the low byte. Unset, the click is refused.
    std::function<int()> chooseDrive;

    // --- the key hooks of the panels ---
    // The key event whose dispatch a hook cancelled while letting the key through, and the index
    // of that hook's panel: the hooks that run after it leave that event alone.
    const void* cancelledKeyEvent = nullptr;
    int cancelledKeyBy = -1;
    // Told when a panel switched between all files (true) and the objects of translation; the
    // main form moves its menu check mark.
    std::function<void(bool showAll)> fileFilterChanged;

    // --- the dialogs and desktop calls of the shell commands (tests replace them) ---
    // A message box: caption, text, an optional longer text shown on request, the icon (a
    // QMessageBox::Icon value), the buttons and the default button (QMessageBox::StandardButton
    // values).
    struct MessageRequest {
        QString caption;
        QString text;
        QString details;
        int icon = 0;
        int buttons = 0;
        int defaultButton = 0;
    };
    // Shows the box and returns the button pressed. Unset, a modal QMessageBox is shown.
    std::function<int(const MessageRequest&)> messageBox;
    // How long (ms) a copy, move or deletion of files runs before its progress window shows.
    int fileProgressDelay = 500;
    // A copy, move or deletion of files is running (it serves the window's events between
    // files): no other operation may start meanwhile.
    bool fileOperationRunning = false;
    // The names entered in the new-directory and new-MMP dialogs, empty when cancelled. The main
    // form sets them; unset, the commands make nothing.
    std::function<std::string()> askDirectoryName;
    std::function<std::string()> askMmpName;
    // The masks typed to mark rows (mark true) or to unmark them; nothing when the question was
    // cancelled. The main form sets it; unset, nothing is asked and nothing marked.
    std::function<std::optional<std::string>(bool mark)> askMarkMask;
    // Opens a native file with the desktop's associated application; false when none took it.
    // Unset, QDesktopServices opens it.
    std::function<bool(const std::string& nativePath)> openWithDesktop;
    // Starts a program detached (program, arguments, working directory); false when it could
    // not be started. Unset, QProcess starts it.
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingDirectory)>
        startProgram;
    // The native path of the help page for a language row, "" when there is none. The main form
    // sets it; unset, help opens nothing.
    std::function<std::string(int language)> helpFilePath;
    // Shows a help page (a native path) in the program's own help window. Unset, the page opens
    // with the desktop's associated application.
    std::function<void(const std::string& page)> showHelp;
    // Opens the viewer on the object under the panel's cursor (F3), and switches the quick view
    // of the other panel (Ctrl-Q). The main form sets them; unset, the keys do nothing.
    std::function<void(FilesPanel& panel)> showViewer;
    std::function<void(FilesPanel& panel)> toggleQuickView;

    FilesPanel* Active() const { return panelTable[activePanel == 1 ? 1 : 0]; }
};

}  // namespace texorel::panels
