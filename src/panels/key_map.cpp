// The keyboard map of a panel: which key, under which modifier and in which state of the panel,
// runs which command, and which keys are consumed so that they never reach a window.
#include <cstdint>
#include <string>
#include <string_view>

#include <QApplication>
#include <QChar>
#include <QCursor>
#include <QLineEdit>

#include "panels/files_panel.h"
#include "panels/paint_box.h"
#include "places/listing_rows.h"
#include "places/object_size.h"

namespace texorel::panels {
namespace {

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsDelete(int key) {
    return key == Qt::Key_F8 || key == Qt::Key_Delete;
}

bool IsMark(const PanelRow& row) {
    return !row.flags.empty() && row.flags[0] == 'Y';
}

// The Latin letter of the physical key when the layout types another alphabet on it, so that
// the Ctrl letter commands stay on their keys with a Cyrillic or Greek layout. Under X11 the
// native scan code is the X keycode (the evdev code plus 8); any other key, a Latin letter (a
// Latin layout moves the commands with its letters) and an unknown code stay as they are.
int LatinLetterKey(int key, std::uint32_t scanCode) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key <= 0 || key > 0xFFFF || !QChar::isLetter(static_cast<char32_t>(key))) return key;
    struct KeyRow {
        std::uint32_t firstCode;
        std::string_view letters;
    };
    static constexpr KeyRow kRows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
    for (const KeyRow& row : kRows)
        if (scanCode >= row.firstCode && scanCode - row.firstCode < row.letters.size())
            return Qt::Key_A + (row.letters[scanCode - row.firstCode] - 'A');
    return key;
}

}  // namespace

bool FilesPanel::HandleAppMessage(const AppMessage& message, bool& handled) {
    // Nothing is interpreted while a translation runs.
    if (ProgressShowing()) {
        handled = false;
        return false;
    }
    const int key = message.key;
    if (message.kind == AppMessage::Kind::KeyUp) {
        handled = true;
        return false;
    }
    if (message.kind != AppMessage::Kind::KeyDown) {
        handled = false;
        return false;
    }
    // Shift, Ctrl and Alt on their own do nothing. What counts is the state the event of each
    // other key carries, so a release that a menu, a dialog or another program took cannot leave
    // a modifier held.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) {
        handled = true;
        return false;
    }

    const bool shiftDown = message.shiftDown;
    const bool ctrlDown = message.ctrlDown;
    const bool altDown = message.altDown;
    if (!shiftDown && !ctrlDown && !altDown) return PlainKey(message, handled);
    if (shiftDown && !ctrlDown && !altDown) {
        if (cursorShown_) ShiftKey(key, handled);
        return false;
    }
    if (ctrlDown && !shiftDown && !altDown)
        return CtrlKey(LatinLetterKey(key, message.nativeScanCode), handled);
    // Alt, or two or three modifiers: the key goes on to the window.
    handled = false;
    return false;
}

bool FilesPanel::PlainKey(const AppMessage& message, bool& handled) {
    if (renameEditor_ && renameEditor_->hasFocus()) return RenameEditorKey(message, handled);

    const int key = message.key;
    // The keypad's +, - and * mark by a mask, unmark by a mask and invert the marks; the same
    // characters elsewhere on the keyboard are left alone.
    if (message.keypad && cursorShown_ && message.repeatCount < 2 && KeypadMarkKey(key)) {
        handled = true;
        return false;
    }
    const bool hasRows = !rows_.empty();
    if (cursorShown_ && message.repeatCount < 2) {
        switch (key) {
            case Qt::Key_Backspace:
                if (hasRows && rows_[0].name == ".." && rows_[0].type == places::kDirectoryType)
                    OpenRow(0);
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (hasRows) OpenObject();
                break;
            case Qt::Key_Space:
                if (hasRows) SpaceKey();
                break;
            case Qt::Key_PageUp:
                MoveCursorBy(-VisibleRows());
                break;
            case Qt::Key_PageDown:
                MoveCursorBy(VisibleRows());
                break;
            case Qt::Key_End:
                MoveCursorTo(rowCount() - 1);
                break;
            case Qt::Key_Home:
                MoveCursorTo(0);
                break;
            case Qt::Key_Up:
                MoveCursorBy(-1);
                break;
            case Qt::Key_Down:
                MoveCursorBy(1);
                break;
            case Qt::Key_Insert:
                if (hasRows) {
                    if (IsMark(rows_[static_cast<std::size_t>(cursorRow_)]))
                        UnmarkRow(cursorRow_);
                    else
                        MarkRow(cursorRow_);
                    MoveCursorBy(1);
                    RedrawRows();
                }
                break;
            case Qt::Key_F9:
                if (other_) {
                    other_->path_ = path_;
                    context_.forceRelist = true;
                    other_->Refresh(topRow_);
                }
                break;
            default:
                break;
        }
        // The operations on the marked objects are consumed, so no window sees their keys.
        if (hasRows && (key == Qt::Key_F5 || key == Qt::Key_F6 || IsDelete(key))) {
            if (IsDelete(key)) context_.useRecycleBin = true;
            RunOperation(key == Qt::Key_F5 ? OP_COPY : key == Qt::Key_F6 ? OP_MOVE : OP_DELETE);
            handled = true;
            return false;
        }
        if (key == Qt::Key_F7 && context_.activePanel == panelIndex_) NewDirectory();
        // F3 views the object under the cursor of the panel with the focus frame.
        if (key == Qt::Key_F3 && hasRows && context_.activePanel == panelIndex_ &&
            context_.showViewer) {
            context_.showViewer(*this);
            handled = true;
            return false;
        }
        if (key == Qt::Key_F11) SelectAllObjects();
        if (key == Qt::Key_F12) UnselectAll();
    }

    // Tab moves the focus frame to the other panel, once per press although both hooks see it.
    if (key == Qt::Key_Tab) {
        FilesPanel* other = other_;
        if (other) {
            if (context_.activePanel == panelIndex_) {
                Unfocus();
                other->Focus();
            } else {
                other->Unfocus();
                Focus();
            }
        }
        handled = true;
        return true;
    }
    handled = false;
    return false;
}

bool FilesPanel::RenameEditorKey(const AppMessage& message, bool& handled) {
    const bool once = message.repeatCount < 2;
    if (IsEnter(message.key) && once) {
        if (!CommitInlineRename()) return false;  // the editor stays open
        handled = true;
        return true;
    }
    if (message.key == Qt::Key_Escape && once && !rows_.empty()) {
        CancelInlineRename();
        Refresh(topRow_);
        if (other_) other_->Refresh(other_->topRow_);
        Focus();
        handled = true;
        return true;
    }
    // Every other key belongs to the edit box alone.
    handled = false;
    return true;
}

void FilesPanel::ShiftKey(int key, bool& handled) {
    if (key == Qt::Key_F6) {
        BeginInlineRename();
    } else if (IsDelete(key)) {
        context_.useRecycleBin = false;
        RunOperation(OP_DELETE);
        handled = true;
    }
}

bool FilesPanel::CtrlKey(int key, bool& handled) {
    // Ctrl-U swaps the panels' places, once per press, whichever panel has the frame.
    if (key == Qt::Key_U) {
        SwapPaths();
        handled = true;
        return true;
    }
    if (!cursorShown_) return false;
    switch (key) {
        case Qt::Key_F5:
            RunOperation(OP_TRANSLATE);
            handled = true;
            break;
        case Qt::Key_N:
            NewEmptyMmp();
            handled = true;
            break;
        case Qt::Key_M:
            RunOperation(OP_EXTRACT_ALPHA);
            handled = true;
            break;
        case Qt::Key_R:
            AssignAlphaMasks();
            handled = true;
            break;
        case Qt::Key_W:
            ClearSelectedAlphaMasks();
            handled = true;
            break;
        case Qt::Key_E:
            ClearAllAlphaMasks();
            handled = true;
            break;
        case Qt::Key_T:
            StartNotepad();
            handled = true;
            break;
        case Qt::Key_F11:
            ShowFiles(true);
            break;
        case Qt::Key_F12:
            ShowFiles(false);
            break;
        case Qt::Key_A:
            SelectAllFilesAndImages();
            break;
        case Qt::Key_F3:
            context_.forceRelist = true;
            SetSortColumn(0);
            break;
        case Qt::Key_F4:
            context_.forceRelist = true;
            SetSortColumn(1);
            break;
        case Qt::Key_Q:
            // Once per press, from the panel with the focus frame.
            if (context_.activePanel == panelIndex_ && context_.toggleQuickView)
                context_.toggleQuickView(*this);
            handled = true;
            break;
        default:
            break;
    }
    return false;
}

void FilesPanel::SpaceKey() {
    PanelRow& row = rows_[static_cast<std::size_t>(cursorRow_)];
    if (!IsMark(row)) {
        MarkRow(cursorRow_);
        if (row.type == places::kDirectoryType) {
            // Summing a tree can take a while: the hourglass shows meanwhile. The pending events
            // may re-list the panel, so the row is not held across them.
            const std::string directory = path_ + row.name;
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            QApplication::processEvents();
            const std::uint64_t total = places::DirectoryTreeSize(directory);
            QApplication::restoreOverrideCursor();
            // The row may be gone if the pending events re-listed the panel.
            if (cursorRow_ < rowCount())
                rows_[static_cast<std::size_t>(cursorRow_)].size = std::to_string(total);
        }
    } else {
        UnmarkRow(cursorRow_);
    }
    DrawRow(cursorRow_);
    UpdateStatusLine();
}

void FilesPanel::ShowFiles(bool showAll) {
    context_.settings.ShowAllFiles = showAll;
    context_.forceRelist = true;
    Refresh(0);
    context_.forceRelist = true;
    if (other_) other_->Refresh(0);
    if (context_.fileFilterChanged) context_.fileFilterChanged(showAll);
}

}  // namespace texorel::panels
