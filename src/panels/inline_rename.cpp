// Renaming a row in place: the edit box over the cursor row, its delayed opening after a second
// slow click on the cursor row, and the commit that renames the object and refreshes the panels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include "panels/files_panel.h"
#include "panels/operation_host_windows.h"
#include "panels/paint_box.h"
#include "panels/row_style.h"
#include "places/listing_rows.h"
#include "places/object_path.h"
#include "texts/text_ids.h"
#include "translate/rename.h"

namespace texorel::panels {

using namespace texts::ids;

namespace {

// The editor opens after this many steps of renameTimer (50 ms each) following the release.
constexpr std::int32_t kRenameTicks = 13;
// The editor starts this far right of the rows' left edge, past the row icon.
constexpr int kEditorLeft = 18;
// ... and this far below the top of its row in the rows area.
constexpr int kEditorTopOffset = 2;

// The focus changes of the edit box: it selects its text when it takes the focus, and losing the
// focus to another control closes it. Its Enter and Esc are served by the panel's key hook.
class RenameEditorFilter : public QObject {
  public:
    RenameEditorFilter(QLineEdit* editor, std::function<void()> left)
        : QObject(editor), editor_(editor), left_(std::move(left)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // After the edit box's own focus handling, which may place the text cursor.
            QTimer::singleShot(0, editor_, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            // A popup (the edit box's own menu) or another window of the desktop coming to the
            // front leaves the editor open, as it keeps its place in the window.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) left_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QLineEdit* editor_;
    std::function<void()> left_;
};

// The rename's questions and reports, in the panel's texts and through the panel's boxes.
class PanelRenameHost final : public translate::EditHost {
  public:
    using AskFn = std::function<bool(const QString&, const QString&)>;
    using TellFn = std::function<void(const QString&, const QString&)>;

    PanelRenameHost(const texts::StringTable& texts, AskFn ask, TellFn tell)
        : texts_(texts), ask_(std::move(ask)), tell_(std::move(tell)) {}

    // A rename has one object and no progress to show.
    void Started(std::size_t) override {}
    void Advanced(std::size_t, std::size_t, std::size_t) override {}
    bool CancelRequested() override { return false; }
    translate::Answer Ask(const translate::Problem& problem) override {
        Report(problem);
        return translate::Answer::Abort;
    }
    void Report(const translate::Problem& problem) override {
        tell_(Text(kTitle), Text(kError) + Text(kTheFile) + Path(problem.path) + Text(kNotCreated));
    }

    bool ConfirmReplace(const std::string& path, bool image) override {
        const QString text = Text(image ? kTheImage : kTheFile) + Path(path) + Text(kDoesExist) +
                             QStringLiteral("\n") + Text(image ? kOverwriteImage : kOverwriteFile) +
                             QStringLiteral(" ?");
        return ask_(Text(kTitle), text);
    }

    void ReportEdit(const translate::EditProblem& problem) override {
        tell_(Text(kTitle), EditProblemText(texts_, problem));
    }

    // A rename never moves images between files.
    void SetAside(const std::vector<std::string>&, const std::string&) override {}

  private:
    QString Text(int id) const { return QString::fromStdString(texts_.Text(id)); }
    static QString Path(const std::string& path) { return QString::fromStdString(path); }

    const texts::StringTable& texts_;
    AskFn ask_;
    TellFn tell_;
};

}  // namespace

void FilesPanel::BeginInlineRename() {
    if (rows_.empty() || !controls_.rowsArea) return;
    const std::int32_t row = std::clamp(cursorRow_, 0, rowCount() - 1);
    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
    // ".." is the way up, not an object of the place.
    if (item.name == ".." && item.type == places::kDirectoryType) return;

    CloseRenameEditor();
    Unfocus();

    auto* editor = new QLineEdit(controls_.rowsArea);
    editor->setObjectName(QStringLiteral("renameEditor"));
    editor->setFrame(false);
    const bool directory = item.type == places::kDirectoryType;
    const std::int32_t colour =
        directory ? context_.settings.ColorFontPanelObjCat : context_.settings.ColorFontPanelObjFil;
    QPalette colours = editor->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, FromBgr(static_cast<std::uint32_t>(colour)));
    editor->setPalette(colours);
    editor->setFont(RowFont(context_.settings));

    // Over the Name and Type cells: from past the icon to the left edge of the Size column.
    int sizeLeft = 0;
    int sizeRight = 0;
    ColumnEdges(2, sizeLeft, sizeRight);
    sizeLeft += controls_.paintBox->x();
    editor->setGeometry(kEditorLeft, (row - topRow_) * rowHeight_ + kEditorTopOffset,
                        std::max(0, sizeLeft - kEditorLeft), rowHeight_);

    // The name as the user knows it: with its extension for a file of a directory.
    editor->setText(QString::fromStdString(item.name + RowSuffix(row)));
    renameOldPath_ = RowPath(row);

    // The editor may outlive the panel while the window is taken down: its events then reach
    // no panel.
    const QPointer<FilesPanel> self(this);
    const QPointer<QLineEdit> guard(editor);
    // Looked at once the focus has settled: the focus may come back (a dialog of the program
    // closing), or the editor may already be closed by what took the focus.
    auto left = [self, guard] {
        if (!self) return;
        QTimer::singleShot(0, self, [self, guard] {
            if (self && guard && guard == self->renameEditor_ && !guard->hasFocus())
                self->RenameEditorLeft();
        });
    };
    editor->installEventFilter(new RenameEditorFilter(editor, std::move(left)));

    renameEditor_ = editor;
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

void FilesPanel::CancelInlineRename() {
    if (!renameEditor_) return;
    // The keys go back to the rows once the editor that had them is gone.
    if (renameEditor_->hasFocus()) controls_.rowsArea->setFocus(Qt::OtherFocusReason);
    CloseRenameEditor();
    Focus();
}

void FilesPanel::RenameEditorLeft() {
    if (!renameEditor_ || renameCommitting_) return;
    CloseRenameEditor();
    // The frame comes back only when this panel is still the current one: a click into the
    // other panel made that one current, and it keeps the focus frame.
    if (context_.activePanel == panelIndex_) Focus();
}

bool FilesPanel::CommitInlineRename() {
    if (!renameEditor_ || renameCommitting_) return false;
    const std::string text = renameEditor_->text().toStdString();
    // The object the cursor follows: the renamed one, or the old one when it keeps its name.
    std::string followed = renameOldPath_;
    if (!text.empty()) {
        // A leading dot with no other dot would be an extension without a name.
        if (text.front() == '.' && text.find('.', 1) == std::string::npos) return false;
        const std::string newPath = path_ + text;
        PanelRenameHost host(
            context_.texts,
            [this](const QString& caption, const QString& question) {
                return AskRename(caption, question);
            },
            [this](const QString& caption, const QString& message) {
                ReportRename(caption, message);
            });
        // The question's box takes the focus from the editor, which must stay open meanwhile.
        renameCommitting_ = true;
        if (translate::RenameObject(renameOldPath_, newPath, host) ==
            translate::RenameOutcome::Renamed)
            followed = newPath;
        renameCommitting_ = false;
    }
    if (renameEditor_ && renameEditor_->hasFocus() && controls_.rowsArea)
        controls_.rowsArea->setFocus(Qt::OtherFocusReason);
    CloseRenameEditor();
    Refresh(topRow_);
    if (other_) other_->Refresh(other_->topRow_);
    // The new name may sort elsewhere: the cursor goes with the object, not with the row number.
    for (std::int32_t row = 0; row < rowCount(); ++row) {
        if (RowPath(row) == followed) {
            MoveCursorTo(row);
            break;
        }
    }
    Focus();
    return true;
}

bool FilesPanel::AskRename(const QString& caption, const QString& text) {
    if (renameQuestion_) return renameQuestion_(caption, text);
    QWidget* owner = controls_.half ? controls_.half->window() : nullptr;
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void FilesPanel::ReportRename(const QString& caption, const QString& text) {
    if (renameErrorReport_) {
        renameErrorReport_(caption, text);
        return;
    }
    QWidget* owner = controls_.half ? controls_.half->window() : nullptr;
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void FilesPanel::HookRename() {
    connect(&renameTimer_, &QTimer::timeout, this, &FilesPanel::RenameTimerTick,
            Qt::UniqueConnection);
    if (controls_.paintBox)
        connect(controls_.paintBox, &PaintBox::DoubleClicked, this,
                &FilesPanel::RenameDoubleClicked, Qt::UniqueConnection);
}

void FilesPanel::RenameDoubleClicked() {
    renameArmed_ = false;
    renameTicks_ = 0;
    renameTimer_.stop();
}

void FilesPanel::RenameTimerTick() {
    if (!renameTimer_.isActive()) return;
    // The row under the mouse; above the rows there is none.
    const bool onCursorRow =
        context_.mouseY >= 0 && context_.mouseY / rowHeight_ + topRow_ == cursorRow_;
    const bool appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (!onCursorRow || !appActive || renameCancelled_ || !cursorShown_) {
        renameTicks_ = 0;
        renameCancelled_ = false;
        renameTimer_.stop();
        return;
    }
    if (!renameArmed_) return;
    if (++renameTicks_ < kRenameTicks) return;
    renameArmed_ = false;
    renameTicks_ = 0;
    renameTimer_.stop();
    BeginInlineRename();
}

}  // namespace texorel::panels
