// The texture-list export of a panel: the save dialog that asks for the list file, and the
// warnings for a panel with nothing to export and for a list that cannot be written.
#include <optional>
#include <string>
#include <utility>

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include "fileops/texture_list_export.h"
#include "panels/files_panel.h"
#include "panels/operation_texts.h"
#include "panels/program_file_dialog.h"

namespace texorel::panels {
namespace {

// Doubles as the first words of the message for a list that could not be created, besides being
// the caption of the warnings.
constexpr int kErrorCaptionId = 41;
constexpr int kFileId = 61;
constexpr int kNotCreatedId = 80;
constexpr int kNothingSelectedId = 169;
constexpr int kDialogTitleId = 170;
constexpr int kDialogFilterId = 171;

// A filter of the form "description|mask" in Qt's form "description (mask)".
QString DialogFilter(const QString& text) {
    // Only the first bar splits the text: "Lists|*.txt" has its bar at 5 and becomes "Lists
    // (*.txt)". Qt reads the masks from the parentheses, so a text with the bar left in would not
    // filter by them.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0) return text;
    return text.left(bar) + QStringLiteral(" (") + text.mid(bar + 1) + QLatin1Char(')');
}

// No text of the table says that a name cannot be written, so the message is the program's own.
QString NameNotWritableText(const texts::StringTable& table, const std::string& name) {
    const QString shown = QString::fromStdString(name);
    if (table.gv == texts::kLanguageRussian)
        return QStringLiteral("Имя текстуры \"%1\" не может быть записано в список текстур")
            .arg(shown);
    return QStringLiteral("The texture name \"%1\" cannot be written to a list of textures")
        .arg(shown);
}

}  // namespace

// Replaces the two dialogs of the export. Passing an empty function brings Qt's own dialog back,
// since ChooseSaveFile and ShowWarning test the members on each call.
void FilesPanel::SetFileDialogs(SaveFileDialog saveFile, WarningBox warning) {
    saveFileDialog_ = std::move(saveFile);
    warningBox_ = std::move(warning);
}

// Returns no value when the user cancels or no file name results, so the caller has one case to
// handle for both. A replacement dialog must keep to the same convention.
std::optional<std::string> FilesPanel::ChooseSaveFile(const SaveFileRequest& request) const {
    if (saveFileDialog_) return saveFileDialog_(request);
    QWidget* owner = controls_.half ? controls_.half->window() : nullptr;
    QFileDialog dialog(owner, request.title, QString(), request.filter);
    PrepareSaveDialog(dialog, request.startDirectory, context_.texts);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return ChosenProgramPath(chosen.front());
}

void FilesPanel::ShowWarning(const QString& caption, const QString& text) const {
    if (warningBox_) {
        warningBox_(caption, text);
        return;
    }
    QWidget* owner = controls_.half ? controls_.half->window() : nullptr;
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

// The export itself runs in fileops and knows nothing of windows: it receives the rows and a
// callback, supplies the start directory and asks for the file through it. This method only turns
// the resulting status into a warning or into silence.
void FilesPanel::ExportTextureList() {
    const texts::StringTable& table = context_.texts;
    const fileops::TextureListResult result =
        fileops::ExportTextureList(ToPanelRows(), [&](const std::string& startDirectory) {
            return ChooseSaveFile(SaveFileRequest{TableText(table, kDialogTitleId),
                                                  DialogFilter(TableText(table, kDialogFilterId)),
                                                  startDirectory});
        });
    const QString caption = TableText(table, kErrorCaptionId);
    switch (result.status) {
        case fileops::TextureListStatus::Written:
        // The user who cancelled the dialog knows it, so this ends as quietly as a written list.
        case fileops::TextureListStatus::Cancelled:
            return;
        case fileops::TextureListStatus::NothingToExport:
            ShowWarning(caption, TableText(table, kNothingSelectedId));
            return;
        case fileops::TextureListStatus::CannotCreate:
        // A file that could not be created and one that could not be written to the end get the
        // same message, put together from texts 41, 61 and 80.
        case fileops::TextureListStatus::WriteFailed:
            ShowWarning(caption, caption + QLatin1Char(' ') + TableText(table, kFileId) +
                                     TableText(table, kNotCreatedId));
            return;
        case fileops::TextureListStatus::NameNotWritable:
            // The offending name comes back in the result, so the user can see which texture to
            // rename.
            ShowWarning(caption, NameNotWritableText(table, result.name));
            return;
    }
}

}  // namespace texorel::panels
