#include "panels/program_file_dialog.h"

#include <optional>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

#include "panels/operation_texts.h"
#include "places/object_path.h"
#include "platform/drive_map.h"
#include "texts/string_table.h"

namespace texorel::panels {
namespace {

constexpr int kCancelId = 139;
constexpr int kLookInId = 285;
constexpr int kFileNameId = 286;
constexpr int kFileTypeId = 287;
constexpr int kSaveId = 288;

// The folder list of the dialog ("look in") shows native folders; each entry that a drive holds
// is written again in program form whenever the dialog fills or changes the list. The entries
// keep the folder they stand for apart from their text, so choosing one still opens it.
class ProgramFolderNames : public QObject {
  public:
    explicit ProgramFolderNames(QComboBox* folders) : QObject(folders), folders_(folders) {
        QAbstractItemModel* model = folders->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &ProgramFolderNames::Rewrite);
        connect(model, &QAbstractItemModel::dataChanged, this, &ProgramFolderNames::Rewrite);
        connect(model, &QAbstractItemModel::modelReset, this, &ProgramFolderNames::Rewrite);
        Rewrite();
    }

  private:
    void Rewrite() {
        for (int i = 0; i < folders_->count(); ++i) {
            const std::string shown = folders_->itemText(i).toStdString();
            if (shown.empty() || shown.front() != '/') continue;  // already rewritten
            if (const std::optional<std::string> program = platform::ProgramPath(shown))
                folders_->setItemText(
                    i, QString::fromStdString(places::WithTrailingSeparator(*program)));
        }
    }

    QComboBox* folders_;
};

}  // namespace

void PrepareSaveDialog(QFileDialog& dialog, const std::string& startDirectory,
                       const texts::StringTable& texts) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (const std::optional<std::string> start = platform::NativePath(startDirectory))
        dialog.setDirectory(QString::fromStdString(*start));
    dialog.setLabelText(QFileDialog::LookIn, TableText(texts, kLookInId));
    dialog.setLabelText(QFileDialog::FileName, TableText(texts, kFileNameId));
    dialog.setLabelText(QFileDialog::FileType, TableText(texts, kFileTypeId));
    dialog.setLabelText(QFileDialog::Accept, TableText(texts, kSaveId));
    dialog.setLabelText(QFileDialog::Reject, TableText(texts, kCancelId));
    // The toolkit's dialog names its folder list so; without it the folders stay native.
    if (auto* folders = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")))
        new ProgramFolderNames(folders);
}

std::string ChosenProgramPath(const QString& nativeChosen) {
    const std::string typed = QFileInfo(nativeChosen).fileName().toStdString();
    if (platform::IsProgramPath(typed)) return typed;
    const std::string native = nativeChosen.toStdString();
    return platform::ProgramPath(native).value_or(native);
}

}  // namespace texorel::panels
