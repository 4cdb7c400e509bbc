// The dispatcher of the panel operations (copy, move, delete, translate, extract alpha): it hands
// the marked objects to the shell operation, the direct MMP transfer or deletion, or the
// translation, and unmarks and refreshes the panels afterwards. The transfer and the translation
// ask their questions in their dialogs and show the translation's progress window.
#include <algorithm>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>

#include "panels/dialog_operation_list_images.h"
#include "panels/dialog_otli.h"
#include "panels/files_panel.h"
#include "panels/operation_host_windows.h"
#include "panels/progress_transcoding.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "texts/text_ids.h"
#include "translate/transfer.h"
#include "translate/translation.h"

namespace texorel::panels {
namespace {

namespace ids = texts::ids;
// "These objects no longer exist where they were listed and were left out:", and what follows
// the first ones when more are gone.
constexpr int kSourcesGone = 210;
constexpr int kMoreGone = 211;
constexpr std::size_t kGoneShown = 10;

}  // namespace

void FilesPanel::RunOperation(int kind) {
    EnsureMarked();
    const std::vector<std::string> sources = MarkedPaths();
    // Only ".." was marked: nothing to do, and the panels keep their state; the row that
    // MarkedPaths unmarked is drawn unmarked again.
    if (sources.empty()) {
        RedrawRows();
        return;
    }
    DispatchOperation(kind, sources, other_ ? other_->path() : std::string());
}

std::vector<std::string> FilesPanel::ExistingSources(const std::vector<std::string>& sources) {
    std::vector<std::string> existing;
    std::vector<std::string> gone;
    for (const std::string& source : sources)
        (places::ObjectExists(source) ? existing : gone).push_back(source);
    if (gone.empty()) return existing;

    const texts::StringTable& texts = context_.texts;
    std::string text = texts.Text(ids::kError) + "\n" + texts.Text(kSourcesGone);
    const std::size_t shown = std::min(gone.size(), kGoneShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + gone[i];
    if (gone.size() > shown)
        text += "\n" + texts.Text(kMoreGone) + std::to_string(gone.size() - shown);
    AskOperation(QString::fromStdString(texts.Text(ids::kTitle)), QString::fromStdString(text),
                 QMessageBox::Ok, QMessageBox::Ok);
    return existing;
}

void FilesPanel::DispatchOperation(int kind, const std::vector<std::string>& listed,
                                   const std::string& target) {
    // A translation or a file operation is running (its progress window processes events
    // between images or files).
    if (ProgressShowing() || context_.fileOperationRunning) return;
    if (renameEditor_) CancelInlineRename();

    // An object that vanished since it was listed is left out, so that nothing else that took
    // its place or name is acted on; the rest goes ahead.
    const std::vector<std::string> sources = ExistingSources(listed);
    if (!sources.empty()) {
        // Only the first source decides which performer gets the whole list.
        const std::string& first = sources.front();
        const bool firstInner = places::HasInnerPart(first);
        const bool firstMmp = places::NamesMmpObject(first);
        const bool targetInner = places::HasInnerPart(target);
        const bool targetMmp = places::NamesMmpObject(target);
        const bool moveOrCopy = kind == OP_MOVE || kind == OP_COPY;
        const bool translation = moveOrCopy || kind == OP_TRANSLATE || kind == OP_EXTRACT_ALPHA;

        if (moveOrCopy && !firstInner && !targetInner) {
            ShellFileOperation(kind, sources, target);
        } else if (kind == OP_DELETE && !firstMmp) {
            ShellFileOperation(kind, sources, target);
        } else if (moveOrCopy && firstMmp && targetMmp) {
            TransferMmpImages(sources, target, kind);
        } else if (kind == OP_DELETE) {
            TransferMmpImages(sources, target, kind);
        } else if (translation && (!targetInner || targetMmp)) {
            TranslateImages(sources, target, kind == OP_EXTRACT_ALPHA);
        }
        // Any other combination (a target inside a multi-frame file) does nothing.
    }

    UnselectAll();
    Refresh(topRow_);
    if (other_) other_->Refresh(other_->topRow());
}

void FilesPanel::TransferMmpImages(const std::vector<std::string>& sources,
                                   const std::string& target, int kind) {
    TDialogOperationListImages* dialog = operationWindows_.transferQuestion;
    if (!dialog || sources.empty()) return;
    for (const std::string& source : sources)
        if (!places::NamesMmpObject(source)) return;
    translate::TransferKind transfer = translate::TransferKind::Copy;
    if (kind == OP_MOVE)
        transfer = translate::TransferKind::Move;
    else if (kind == OP_DELETE)
        transfer = translate::TransferKind::Delete;
    else if (kind != OP_COPY)
        return;
    if (transfer != translate::TransferKind::Delete && !places::NamesMmpObject(target)) return;

    Unfocus();
    if (other_) other_->Unfocus();
    dialog->Prepare(transfer, sources.size(), target);
    const int result = RunModal(*dialog);
    if (result == TDialogOperationListImages::mrYes &&
        transfer != translate::TransferKind::Delete) {
        // A full translation instead; nothing is deleted from the source, also for a move.
        TranslateImages(sources, target, false);
        return;
    }
    if (result == TDialogOperationListImages::mrIgnore) {
        translate::TransferRequest request;
        request.sources = sources;
        request.target = target;
        request.kind = transfer;
        request.targetBits = context_.settings.TargetBits;
        request.replace = dialog->CheckBox2->isChecked();
        WindowsOperationHost host(
            context_.texts, nullptr, true,
            [this](const QString& caption, const QString& text, QMessageBox::StandardButtons b,
                   QMessageBox::StandardButton d) { return AskOperation(caption, text, b, d); });
        translate::TransferMmpImages(request, host);
    }
    // A cancelled question changes nothing; the cursor frame comes back either way.
    Focus();
}

void FilesPanel::TranslateImages(const std::vector<std::string>& sources, const std::string& target,
                                 bool extractAlpha) {
    TDialogOTLI* dialog = operationWindows_.translateQuestion;
    TProgressTranscoding* progress = operationWindows_.progress;
    if (!dialog || !progress) return;
    // Frames of a multi-frame file are no place to translate to.
    if (places::HasInnerPart(target) && !places::NamesMmpObject(target)) return;

    Unfocus();
    if (other_) other_->Unfocus();
    const bool packing = translate::IsPackingTarget(target);
    dialog->Prepare(packing, target, extractAlpha, context_.settings.TargetBits);
    if (RunModal(*dialog) != TDialogOTLI::mrIgnore) {
        Focus();
        return;
    }
    const std::int32_t bits = dialog->CheckedBits();
    context_.settings.TargetBits = bits;
    if (targetBitsChosen_) targetBitsChosen_(bits);

    translate::TranslateRequest request;
    request.sources = sources;
    request.target = target;
    request.extractAlpha = dialog->CheckBox1->isChecked();
    request.targetBits = bits;
    request.walkDirectories = context_.settings.accountsubdir;
    request.options.showAllFiles = context_.settings.ShowAllFiles;
    request.options.frameDimension = context_.settings.typeN_;
    request.masks = &context_.alphaMasks;
    WindowsOperationHost host(
        context_.texts, progress, packing,
        [this](const QString& caption, const QString& text, QMessageBox::StandardButtons b,
               QMessageBox::StandardButton d) { return AskOperation(caption, text, b, d); });
    translate::TranslateImages(request, host);
    progress->hide();
    Focus();
}

int FilesPanel::RunModal(QDialog& dialog) {
    if (modalRunner_) return modalRunner_(dialog);
    return dialog.exec();
}

QMessageBox::StandardButton FilesPanel::AskOperation(const QString& caption, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton) {
    if (operationMessageBox_) return operationMessageBox_(caption, text, buttons, defaultButton);
    QWidget* owner = controls_.half ? controls_.half->window() : nullptr;
    const QMessageBox::Icon icon =
        buttons == QMessageBox::Ok ? QMessageBox::Warning : QMessageBox::Question;
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace texorel::panels
