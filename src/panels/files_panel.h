// One of the two file panels of the main window: the listing of one place (a directory, the
// images of an MMP file or the frames of a multi-frame image) as rows, with a cursor, a first
// visible row, marks, the drive it is on and a link to the other panel. It draws itself into the
// controls of its half of the main form and keeps its free-space, path and status lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include "fileops/panel_rows.h"
#include "panels/panel_context.h"
#include "panels/panel_controls.h"

class QDialog;
class QLineEdit;
class QMouseEvent;
class QToolButton;

namespace texorel::platform {
class ChangeWatch;
}

namespace texorel::panels {

class TDialogOperationListImages;
class TDialogOTLI;
class TProgressTranscoding;

inline constexpr int kMaxDriveButtons = 40;

// One row: its name, its type ("<DIR>" for directories and "..", the extension without its dot
// for a file, the bit depth such as "24bit" inside a container), the texts of the Size and A
// columns, and the flag word: three letters "Y"/"N" for marked, several frames, MMP file.
struct PanelRow {
    std::string name;
    std::string type;
    std::string size;
    std::string alpha;
    std::string flags = "NNN";
    bool infoLoaded = false;
};

class FilesPanel : public QObject {
    Q_OBJECT

  public:
    // Registers the panel in context.panelTable and takes the controls of its half. Panels are
    // linked with SetOther once both exist.
    FilesPanel(int panelIndex, const PanelControls& controls, PanelContext& context,
               QObject* owner);
    ~FilesPanel() override;

    void SetOther(FilesPanel* other) { other_ = other; }
    FilesPanel* Other() const { return other_; }

    // --- the model and navigation ---
    void Refresh(std::int32_t top);
    void SetPath(const std::string& text);
    void MakeActive();
    void Focus();
    void Unfocus();
    void MoveCursorBy(std::int32_t delta);
    void MoveCursorTo(std::int32_t row);
    void ScrollBy(std::int32_t delta);
    void MarkRow(std::int32_t row);
    void UnmarkRow(std::int32_t row);
    void SelectAllObjects();
    void SelectAllFilesAndImages();
    void UnselectAll();
    void EnsureMarked();
    std::vector<std::string> MarkedPaths();
    std::string RowPath(std::int32_t row) const;
    std::string RowSuffix(std::int32_t row) const;
    void SwapPaths();
    void SetSortColumn(std::int32_t column);
    void SetColumnWidth(int column, int width);
    void SetColumnCaption(int column, const QString& text);
    int ColumnWidth(int column) const;
    bool OpenRow(std::int32_t row);
    bool EnterContainer(std::int32_t row);
    void RootButtonClick();  // "/"
    void UpButtonClick();    // ".."

    // --- listing ---
    void ReadListing(std::int32_t top);
    void LoadRowInfo(std::int32_t row);
    // One slice of the background information fill (at most 10 rows); false when neither
    // panel has work left.
    bool IdleFill();
    // The place the rows were read from: the object paths of the rows are made from it, so a
    // row always names the object it was listed for.
    const std::string& listedPlace() const { return listedPlace_; }
    // How the panel gets its change watch (tests give one that can watch nothing, as on a
    // system whose watch limit is used up); an empty function restores the real one.
    using ChangeWatchMaker = std::function<std::unique_ptr<platform::ChangeWatch>()>;
    void SetChangeWatchMaker(ChangeWatchMaker make);

    // --- drive bar ---
    void RebuildDriveBar();
    void SelectFirstReadyDrive();

    // --- drawing ---
    void RedrawRows();
    void DrawRow(std::int32_t row);
    QIcon RowIcon(std::int32_t row);
    void UpdateStatusLine();
    std::int64_t RowSize(std::int32_t row) const;
    void UpdateFreeSpace();
    void UpdatePathLine();
    void UpdateSortMarks();

    // --- scrolling, mouse and header ---
    // One step of scrollTimer (50 ms): repeats the held scroll button, pages towards the mouse
    // while the track is held, and scrolls and marks while a marking drag is outside the rows.
    void ScrollTimerTick();
    bool scrollTimerActive() const { return scrollTimer_.isActive(); }
    // The main form tells the panel how to see that the translation progress window is
    // showing; mouse moves over the rows are ignored meanwhile.
    void SetProgressShowing(std::function<bool()> showing) {
        progressShowing_ = std::move(showing);
    }

    // --- file operations on the rows ---
    // The panel's place, rows, marks and cursor as the file operations take them.
    fileops::PanelRows ToPanelRows() const;
    // Copies the marks of the rows back (rows beyond either list are left alone) and redraws.
    void TakeMarks(const fileops::PanelRows& rows);
    // The alpha-mask commands: this panel holds the masks, the other panel the images.
    void AssignAlphaMasks();
    void ClearSelectedAlphaMasks();
    void ClearAllAlphaMasks();
    // Writes the names of the marked textures of this panel into a list file chosen in a save
    // dialog, with a warning for nothing to export or a file that cannot be written.
    void ExportTextureList();
    // What the save dialog is given: its title, its filter in Qt's form ("description (*.DAT)")
    // and the directory it starts in, a program path.
    struct SaveFileRequest {
        QString title;
        QString filter;
        std::string startDirectory;
    };
    // The chosen file as a program path (a native path where no drive holds it); nothing when
    // the dialog is cancelled.
    using SaveFileDialog = std::function<std::optional<std::string>(const SaveFileRequest&)>;
    // A warning message box owned by the main window: its caption and its text.
    using WarningBox = std::function<void(const QString& caption, const QString& text)>;
    // Replaces the save dialog and the warning box (tests); an empty function restores the real
    // one.
    void SetFileDialogs(SaveFileDialog saveFile, WarningBox warning);

    // --- inline rename ---
    // Opens the editor over the cursor row's Name and Type cells with the row's name (and
    // extension), fully selected; nothing on a panel without rows or on "..".
    void BeginInlineRename();
    // Closes the editor without renaming and shows the cursor frame again; nothing when closed.
    void CancelInlineRename();
    // Enter in the editor: renames the cursor row's object to the edited text (asking before
    // replacing another object), closes the editor and refreshes both panels; true once the
    // editor is closed. A text of a leading dot and no other dot keeps the editor open and
    // renames nothing (false).
    bool CommitInlineRename();
    // One step of renameTimer (50 ms): the editor opens 13 steps after a click on the cursor row
    // was released, unless the mouse left the row, the program lost the focus or a drag entered.
    void RenameTimerTick();
    QLineEdit* renameEditor() const { return renameEditor_; }
    bool renameTimerActive() const { return renameTimer_.isActive(); }
    // The question before a rename replaces an existing object (caption, text): true for Yes.
    // The default asks with a message box owned by the main window, No the default button.
    void SetRenameQuestion(std::function<bool(const QString&, const QString&)> ask) {
        renameQuestion_ = std::move(ask);
    }
    // How a failed rename is told (caption, text). The default is a message box.
    void SetRenameErrorReport(std::function<void(const QString&, const QString&)> tell) {
        renameErrorReport_ = std::move(tell);
    }

    // --- drag and drop ---
    // The data format of a drag of panel rows: the process id and the source panel's index,
    // "<pid> <index>", so that a drop finds its source panel also without Qt's drag source and a
    // drag from another process is refused.
    static constexpr const char* kRowsDragFormat = "application/x-texorel-panel-rows";
    // How a drag that has begun is run: given the QDrag (as its QObject). The default runs
    // QDrag::exec; tests replace it so that no platform drag loop starts.
    using DragRunner = std::function<void(QObject& drag)>;
    void SetDragRunner(DragRunner run) { dragRunner_ = std::move(run); }
    // The drop state of this panel as the receiving one: the paths being dragged, the
    // destination under the mouse, whether a drop there is accepted, and the four corners of
    // the last frame drawn around a target row.
    const std::vector<std::string>& dragList() const { return dragList_; }
    const std::string& dropTarget() const { return dropTarget_; }
    bool dropAccepted() const { return dropAccepted_; }
    const std::array<QPoint, 4>& dropFrame() const { return dropFrame_; }
    // --- end of drag and drop ---

    // --- key map ---
    // A key message as the key hook sees it: a press or a release (anything else is Other), the
    // Qt key code, the repeat count, the modifiers held as the key event itself tells them, and
    // the key's native scan code (the X keycode under X11, 0 when unknown), which names the
    // physical key whatever the keyboard layout.
    struct AppMessage {
        enum class Kind { KeyDown, KeyUp, Other };
        Kind kind = Kind::Other;
        int key = 0;
        int repeatCount = 1;
        bool shiftDown = false;
        bool ctrlDown = false;
        bool altDown = false;
        std::uint32_t nativeScanCode = 0;
        bool keypad = false;  // the key is on the numeric keypad
    };
    // The panel's key hook: interprets one message for this panel by the modifiers it carries and
    // the panel's state, and sets handled when the key must not reach a window.
    // True when the dispatch is cancelled: the other panel's hook does not see the message.
    bool HandleAppMessage(const AppMessage& message, bool& handled);
    // Shows all files (true) or only the objects of translation, from the first row of this panel
    // and then of the other one, and tells context.fileFilterChanged.
    void ShowFiles(bool showAll);
    // --- end of key map ---

    // --- marking by mask ---
    // Marks (mark true) or unmarks the rows whose names match the masks of the text (as
    // places::ParseNameMasks reads it): files and images by plain masks, directories by masks
    // with a trailing "\"; ".." never. Redraws the rows and the status line; gives the number of
    // rows that matched.
    int MarkByMask(const std::string& masks, bool mark);
    // Asks for the masks (context.askMarkMask) and marks or unmarks by them; nothing when the
    // question is cancelled or the panel has no rows.
    void AskMarkByMask(bool mark);
    // Unmarks every marked row and marks every other one, ".." excepted; redraws.
    void InvertMarks();
    // The keypad's "+", "-" and "*": mark by a mask, unmark by a mask, invert the marks. False
    // for any other key.
    bool KeypadMarkKey(int key);
    // --- end of marking by mask ---

    // --- read access for the main form, the commands and the tests ---
    int panelIndex() const { return panelIndex_; }
    const std::string& path() const { return path_; }
    const std::string& driveRoot() const { return driveRoot_; }
    const std::vector<PanelRow>& rows() const { return rows_; }
    std::int32_t rowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int32_t topRow() const { return topRow_; }
    std::int32_t cursorRow() const { return cursorRow_; }
    bool cursorShown() const { return cursorShown_; }
    bool isActive() const { return isActive_; }
    bool inContainer() const { return inContainer_; }
    std::int32_t sortColumn() const { return sortColumn_; }
    std::int32_t rowHeight() const { return rowHeight_; }
    const std::vector<std::string>& drives() const { return drives_; }
    const PanelControls& controls() const { return controls_; }
    PanelContext& context() const { return context_; }

    // --- operation kinds ---
    static constexpr int OP_MOVE = 1;
    static constexpr int OP_COPY = 2;
    static constexpr int OP_DELETE = 3;
    static constexpr int OP_TRANSLATE = 1000;
    static constexpr int OP_EXTRACT_ALPHA = 1001;

    // --- shell operations ---
    // Copies (OP_COPY), moves (OP_MOVE) or deletes (OP_DELETE; to the trash when
    // context.useRecycleBin) files and directories, asking and reporting as the window program
    // does; the target is a directory path ending in "\" (unused for OP_DELETE).
    void ShellFileOperation(int kind, const std::vector<std::string>& sources,
                            const std::string& target);

    // --- operation dispatch ---
    // The marked rows (the cursor row when none is marked) go to DispatchOperation with the
    // other panel's path as target; nothing happens when only ".." was marked.
    void RunOperation(int kind);
    // Hands the sources to the shell operation, the direct MMP transfer or deletion, or the
    // translation, after the first source, the target and the kind; then unmarks this panel and
    // refreshes both. Refused while the translation's progress window shows.
    void DispatchOperation(int kind, const std::vector<std::string>& sources,
                           const std::string& target);
    // Copies, moves (OP_COPY, OP_MOVE) MMP images into the MMP file `target` ("DEST.mmp::") or
    // deletes them (OP_DELETE) from their file, after the transfer question.
    void TransferMmpImages(const std::vector<std::string>& sources, const std::string& target,
                           int kind);
    // Packs the sources into the MMP file `target`, or unpacks them into the directory `target`,
    // after the translation question, with the progress window up meanwhile.
    void TranslateImages(const std::vector<std::string>& sources, const std::string& target,
                         bool extractAlpha);
    // The windows the operations show; null ones make TransferMmpImages and TranslateImages do
    // nothing.
    struct OperationWindows {
        TDialogOperationListImages* transferQuestion = nullptr;
        TDialogOTLI* translateQuestion = nullptr;
        TProgressTranscoding* progress = nullptr;
    };
    void SetOperationWindows(const OperationWindows& windows) { operationWindows_ = windows; }
    // Shows a dialog modally and gives its result; the default runs exec() (tests replace it).
    using ModalRunner = std::function<int(QDialog&)>;
    void SetModalRunner(ModalRunner run) { modalRunner_ = std::move(run); }
    // A message box of the operations: caption, text, buttons and the default button; gives the
    // button chosen. The default is a message box owned by the main window (tests replace it).
    using OperationMessageBox = std::function<QMessageBox::StandardButton(
        const QString&, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton)>;
    void SetOperationMessageBox(OperationMessageBox box) { operationMessageBox_ = std::move(box); }
    // Told the coding confirmed in the translation question (8, 24 or 32), after it was stored
    // in the settings: the main form writes it to the settings file and checks its menu item.
    void SetTargetBitsChosen(std::function<void(std::int32_t)> chosen) {
        targetBitsChosen_ = std::move(chosen);
    }
    bool ProgressShowing() const { return progressShowing_ && progressShowing_(); }

    // --- shell commands ---
    // Opens the cursor row: a directory or ".." in the panel, a container as a virtual
    // directory, an executable program by starting it, any other file with the desktop's
    // associated application (a message box when that fails). Inside a container only ".."
    // opens.
    void OpenObject();
    // Asks for a name (context.askDirectoryName) and makes that directory in the panel's
    // directory, with the cursor on it; an existing name or a failure is reported.
    void NewDirectory();
    // Asks for a name (context.askMmpName) and writes an MMP file without images there, with the
    // cursor on it; asks before an existing file is overwritten and reports a failure.
    void NewEmptyMmp();
    // Starts the desktop's text editor without a file.
    void StartNotepad();
    // Shows the help page of the current language (context.showHelp, else the desktop's
    // browser); a page that is not installed or cannot be opened is reported.
    void OpenHelp();

  signals:
    // The cursor moved to another row (by MoveCursorBy or MoveCursorTo).
    void cursorMoved();

  private:
    // The error box of an MMP file that cannot be entered: the file and why.
    void ReportUnopenableMmp(const std::string& path);
    // Operation dispatch helpers.
    int RunModal(QDialog& dialog);
    QMessageBox::StandardButton AskOperation(const QString& caption, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton);
    OperationWindows operationWindows_;
    ModalRunner modalRunner_;
    OperationMessageBox operationMessageBox_;
    std::function<void(std::int32_t)> targetBitsChosen_;

    // Drawing helpers.
    void DrawCursorFrame(bool dotted);
    void HalfResized();
    void PlaceThumb();
    // Left and right edge (exclusive) of a header column in rows-canvas pixels.
    void ColumnEdges(int column, int& left, int& right) const;
    // A refresh started by the drawing (a path or drive that vanished) is under way: a drawing
    // step inside it does not start another, so a place that stays invalid cannot recurse.
    bool refreshingFromDrawing_ = false;

    // Listing helpers.
    void OpenChangeWatch();
    bool ChangeWatchFired();
    std::string listedPlace_;
    ChangeWatchMaker makeChangeWatch_;
    // Refresh is settling the drive and the path: the listing that ends it follows.
    int refreshDepth_ = 0;
    // The place the panel showed has vanished and the drive bar moved it elsewhere: the rows
    // are read there anew from the top, with the cursor on the first row.
    bool placeVanished_ = false;
    void LeaveVanishedPlace();
    // The sources that still exist; the others are reported in one message and left out.
    std::vector<std::string> ExistingSources(const std::vector<std::string>& sources);
    // Closes the inline rename editor without renaming, when it is open, and stops renameTimer.
    void CloseRenameEditor();
    // The zero-interval idle timer: one slice of the fill, stopping once this panel has no work.
    void IdleTick();
    // Remembers the path as the last one shown on the panel's drive.
    void RememberDrivePath();

    // Drive-bar helpers.
    void PlaceDriveButtons();
    void DriveClick(int index);
    void DriveTimerTick();
    QToolButton* MakeDriveButton(int index);
    // Puts the button of the slot down (raising the others); nothing for an empty slot.
    void PutDriveButtonDown(int index);
    // SelectFirstReadyDrive is under way: the refresh it runs does not start another one.
    bool selectingDrive_ = false;

    // Scrolling, mouse and header helpers.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Attaches the mouse handlers to the scroll bar, the rows area, the paint box and the
    // headers, and scrollTimer to its tick.
    void HookMouse();
    bool ThumbMouse(QEvent::Type type, const QMouseEvent& event);
    bool TrackMouse(QEvent::Type type, const QMouseEvent& event);
    bool ScrollButtonMouse(bool up, QEvent::Type type);
    void RowsMouseDown(int x, int y, Qt::MouseButton button, bool shift);
    void RowsMouseMove(int x, int y, Qt::MouseButtons buttons, bool shift);
    void RowsMouseUp(int x, int y, bool shift);
    void RowsDoubleClick();
    void HeaderMouseDown(int index, const QMouseEvent& event);
    void HeaderMouseMove(int index, const QMouseEvent& event);
    void HeaderMouseUp(int index);
    std::int32_t VisibleRows() const;
    // The delayed inline rename that a click on the cursor row starts.
    void RenameClickPressed(bool onCursorRow);
    void RenameClickReleased();
    // --- drag and drop (private) ---
    // The drag of the marked rows, which a move with the left button held starts once the
    // mouse is 7 pixels away from the press.
    void BeginRowsDrag();
    // A press on the rows: a left press is where a drag may start from.
    void RememberDragPress(int x, int y, Qt::MouseButton button);
    // Drag enter, move and leave and the drop on the rows paint box; false for other events.
    bool RowsDragEvent(QEvent& event);
    // Enter (enter true) or move at height y of the paint box: the drop target and the frame.
    void RowsDragOver(bool enter, FilesPanel* source, int y);
    // The white lines over the last frame drawn.
    void EraseDropFrame();
    // What a drop does, after the platform's drag has ended.
    void FinishDrop(bool accepted, const std::vector<std::string>& sources,
                    const std::string& target);
    // The panel of panelTable that the drag data names; null for data of another process or
    // data that is no drag of panel rows.
    FilesPanel* DragSourcePanel(const QEvent& event) const;
    DragRunner dragRunner_;
    int dragPressX_ = 0;
    int dragPressY_ = 0;
    bool dragPressArmed_ = false;
    std::vector<std::string> dragList_;
    std::string dropTarget_;
    bool dropAccepted_ = false;
    std::array<QPoint, 4> dropFrame_{};
    // --- end of drag and drop (private) ---

    bool upHeld_ = false;
    bool downHeld_ = false;
    bool trackHeld_ = false;
    bool trackBelow_ = false;
    bool rightSelecting_ = false;
    bool markMode_ = false;
    bool autoScrolling_ = false;
    bool autoScrollShift_ = false;
    bool headerResizeLeft_ = false;
    bool headerResizeRight_ = false;
    bool lastShift_ = false;
    std::function<bool()> progressShowing_;

    PanelContext& context_;
    PanelControls controls_;
    FilesPanel* other_ = nullptr;

    std::vector<PanelRow> rows_;
    std::array<QToolButton*, kMaxDriveButtons> driveButtons_{};
    QLineEdit* renameEditor_ = nullptr;
    QTimer scrollTimer_;
    QTimer driveTimer_;
    QTimer renameTimer_;
    QTimer idleTimer_;  // zero-interval: runs the background information fill while work remains
    std::int32_t renameTicks_ = 0;
    std::string path_;
    std::int32_t topRow_ = 0;
    std::int32_t cursorRow_ = 0;
    std::int32_t cursorScreenRow_ = 0;
    bool cursorShown_ = false;
    std::int32_t sortColumn_ = 0;
    std::string driveRoot_;
    std::int32_t rowHeight_ = 16;
    bool painting_ = false;
    bool thumbDragging_ = false;
    bool inContainer_ = false;
    QColor cursorColor_ = Qt::red;
    std::unique_ptr<platform::ChangeWatch> changeWatch_;
    std::int32_t ellipsisWidth_ = 0;
    std::vector<std::int32_t> topRowStack_;
    std::vector<std::string> drives_;
    int panelIndex_ = 0;
    bool isActive_ = false;
    bool restartInfoFill_ = true;
    int driveIndex_ = 1;

    // File operations on the rows: the dialogs they show (empty: the real ones).
    std::optional<std::string> ChooseSaveFile(const SaveFileRequest& request) const;
    void ShowWarning(const QString& caption, const QString& text) const;
    SaveFileDialog saveFileDialog_;
    WarningBox warningBox_;

    // Key map helpers: the groups of keys without a modifier, with Shift alone and with Ctrl
    // alone (each gives whether the dispatch is cancelled), Space on the cursor row, and the
    // application-wide event filter that feeds HandleAppMessage.
    bool PlainKey(const AppMessage& message, bool& handled);
    bool RenameEditorKey(const AppMessage& message, bool& handled);
    void ShiftKey(int key, bool& handled);
    bool CtrlKey(int key, bool& handled);
    void SpaceKey();
    void InstallKeyHook();

    // Inline rename helpers.
    // Attaches renameTimer to its step and the double click of the rows to the rename (once).
    void HookRename();
    // A double click is no slow second click: the pending opening is dropped.
    void RenameDoubleClicked();
    // The editor lost the keyboard focus to another control: it closes without renaming.
    void RenameEditorLeft();
    bool AskRename(const QString& caption, const QString& text);
    void ReportRename(const QString& caption, const QString& text);
    bool renameArmed_ = false;
    bool renameCancelled_ = false;  // a drag entered the panel: the pending opening is dropped
    bool renameCommitting_ = false;
    std::string renameOldPath_;  // the object the open editor renames
    std::function<bool(const QString&, const QString&)> renameQuestion_;
    std::function<void(const QString&, const QString&)> renameErrorReport_;
};

}  // namespace texorel::panels
