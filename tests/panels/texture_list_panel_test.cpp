// The texture-list export of a panel: the save dialog it asks, the list file it writes, and the
// warnings for nothing to export, a name that cannot be written and a file that cannot be made.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "panels/program_file_dialog.h"
#include "support/modal_watch.h"
#include "support/test_support.h"
#include "texts/string_table.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;

const fs::path kFixtures = TEXOREL_FIXTURES;

// One call of the warning callback. The strings are UTF-8, as toStdString gives them, so the
// Russian texts compare equal to plain literals.
struct Warning {
    std::string caption;
    std::string text;
};

// Each test puts its files on the temporary drives first, then calls Show, which lists the folder
// and marks rows, then runs the export and inspects the recorded requests and warnings. A file
// made after Show would not be among the rows that Show marks.
class TextureListPanel : public ::testing::Test {
  protected:
    static std::string Native(const std::string& program) { return TempDrives::Native(program); }
    // Makes missing parent folders too. The default content is no real image: a directory export
    // picks its rows without needing a valid bitmap, so "x" is enough for stone.bmp.
    static void File(const std::string& program, const std::string& text = "x") {
        fs::create_directories(fs::path(Native(program)).parent_path());
        WriteBytes(Native(program), Bytes(text.begin(), text.end()));
    }
    // Reads raw bytes, so the \r\n line ends and a missing final line end are compared exactly.
    static std::string Read(const std::string& program) {
        const Bytes bytes = ReadBytes(Native(program));
        return std::string(bytes.begin(), bytes.end());
    }

    // The left panel, the current one, shows the place with the named rows marked; its dialogs
    // are the test's: the save dialog answers `answer`.
    FilesPanel& Show(const std::string& place, const std::vector<std::string>& marked,
                     std::optional<std::string> answer) {
        // A second Show in the same test would destroy the first host, and with it the panel
        // reference returned earlier.
        host_.emplace();
        host_->ShowPaths(place, "D:\\");
        FilesPanel& panel = host_->left();
        // Rows are matched by name without extension, so "stone" marks stone.bmp. A name that
        // matches no row is passed over silently, so a misspelt one leaves nothing marked.
        for (std::size_t i = 0; i < panel.rows().size(); ++i)
            for (const std::string& name : marked)
                if (panel.rows()[i].name == name) panel.MarkRow(static_cast<std::int32_t>(i));
        // The answer is captured by value because the panel keeps the callback after Show has
        // returned.
        panel.SetFileDialogs(
            [this, answer](const FilesPanel::SaveFileRequest& request) {
                // Recorded before answering, so a cancelled dialog still counts as one that was
                // asked.
                requests_.push_back(request);
                return answer;
            },
            [this](const QString& caption, const QString& text) {
                warnings_.push_back({caption.toStdString(), text.toStdString()});
            });
        return panel;
    }
    // The first flag of every row in listing order, one letter per row; equal strings before and
    // after an export show that it changed no marks.
    std::string Marks() {
        std::string letters;
        for (const auto& row : host_->left().rows())
            letters += row.flags[0];
        return letters;
    }

    // Declared before the host so that it is destroyed after it: the panels go away while their
    // drives still exist.
    TempDrives drives_;
    std::optional<PanelHost> host_;
    std::vector<FilesPanel::SaveFileRequest> requests_;
    std::vector<Warning> warnings_;
};

TEST_F(TextureListPanel, MarkedImagesOfAnMmpPanelAreWrittenToTheChosenFile) {
    fs::create_directories(Native("D:\\Tex"));
    // "sky" stays unmarked, so its absence from the list shows that only marked images are
    // exported.
    WriteBytes(Native("D:\\Tex\\Maps.MMP"),
               MmpBytes({{.name = "wall"}, {.name = "null"}, {.name = "sky"}}));
    // The target folder has to exist beforehand; the export reports a missing one instead of
    // creating it.
    fs::create_directories(Native("C:\\out"));
    FilesPanel& panel = Show("D:\\Tex\\Maps.MMP::", {"wall", "null"}, "C:\\out\\list");
    const std::string marks = Marks();

    panel.ExportTextureList();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].title.toStdString(), "Export textures list to \"*.DAT\"...");
    EXPECT_EQ(requests_[0].filter.toStdString(), "File with names of the textures (*.DAT)");
    // The dialog starts in the directory that holds the MMP file.
    EXPECT_EQ(requests_[0].startDirectory, "D:\\Tex\\");
    // ".DAT" was added to the chosen "list". After the first line each texture takes two lines,
    // the name with .BMP and the bare name; "null" comes out in capitals while "wall" keeps its
    // case.
    EXPECT_EQ(Read("C:\\out\\list.DAT"), "1\r\nNULL.BMP\r\nNULL\r\nwall.BMP\r\nwall");
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(Marks(), marks);
}

TEST_F(TextureListPanel, ADirectoryPanelExportsItsMarkedBmpFilesOverAnExistingList) {
    File("C:\\Pics\\stone.bmp");
    File("C:\\Pics\\grass.png");
    // Longer than the new list, so that any old bytes left behind the new text would make the
    // comparison fail.
    File("C:\\Pics\\list.dat", "an older list that is longer than the new one");
    FilesPanel& panel = Show("C:\\Pics\\", {"stone", "grass"}, "C:\\Pics\\list.dat");

    panel.ExportTextureList();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].startDirectory, "C:\\Pics\\");
    EXPECT_EQ(Read("C:\\Pics\\list.dat"), "1\r\nstone.BMP\r\nstone");
    // The answer already ends in .dat, and lower case counts as the extension, so no second one is
    // appended.
    EXPECT_FALSE(fs::exists(Native("C:\\Pics\\list.dat.DAT")));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(TextureListPanel, NothingToExportWarnsWithoutOpeningTheDialog) {
    // The bitmap lies inside the marked folder: marking a folder does not export what it holds.
    File("C:\\Pics\\Sub\\stone.bmp");
    File("C:\\Pics\\grass.png");
    FilesPanel& panel = Show("C:\\Pics\\", {"Sub", "grass"}, "C:\\Pics\\list");

    panel.ExportTextureList();
    EXPECT_TRUE(requests_.empty());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0].caption, "ERROR ! ");
    EXPECT_EQ(warnings_[0].text, "No objects selected");
    EXPECT_FALSE(fs::exists(Native("C:\\Pics\\list.DAT")));
}

TEST_F(TextureListPanel, AFileThatCannotBeCreatedIsReported) {
    File("C:\\Pics\\stone.bmp");
    // The marked bitmap gets the export past its selection check, so that the failure comes from
    // the folder missing in the answer.
    FilesPanel& panel = Show("C:\\Pics\\", {"stone"}, "C:\\NoSuchDir\\list");

    panel.ExportTextureList();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0].caption, "ERROR ! ");
    EXPECT_EQ(warnings_[0].text, "ERROR !  File not created");

    // In Russian the message is built from the same texts.
    warnings_.clear();
    // Only the language changes; the same panel and marks are used again, so the text is looked up
    // when the warning is raised.
    host_->context().texts.gv = texts::kLanguageRussian;
    panel.ExportTextureList();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0].caption, "ОШИБКА ! ");
    EXPECT_EQ(warnings_[0].text, "ОШИБКА !  Файл не может быть создан");
}

TEST_F(TextureListPanel, ANameThatCannotBeWrittenIsNamedAndNothingIsAsked) {
    File("C:\\Pics\\stone.bmp");
    File("C:\\Pics\\日本.bmp");
    // "stone" alone could be exported, but one unwritable name stops the whole list, before the
    // dialog opens.
    FilesPanel& panel = Show("C:\\Pics\\", {"stone", "日本"}, "C:\\Pics\\list");

    panel.ExportTextureList();
    EXPECT_TRUE(requests_.empty());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0].caption, "ERROR ! ");
    EXPECT_NE(warnings_[0].text.find("\"日本\""), std::string::npos) << warnings_[0].text;
    EXPECT_FALSE(fs::exists(Native("C:\\Pics\\list.DAT")));
}

TEST_F(TextureListPanel, CancellingTheDialogWritesNothing) {
    File("C:\\Pics\\stone.bmp");
    FilesPanel& panel = Show("C:\\Pics\\", {"stone"}, std::nullopt);

    panel.ExportTextureList();
    EXPECT_EQ(requests_.size(), 1u);
    EXPECT_TRUE(warnings_.empty());
    // Listing the whole folder also catches a file written under an unexpected name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Native("C:\\Pics")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"stone.bmp"}));
}

TEST_F(TextureListPanel, TheRealDialogsAskInTheDrivesFolderAndWarnOverTheMainWindow) {
    File("C:\\Pics\\stone.bmp");
    File("C:\\Pics\\chosen.dat", "an older list");
    FilesPanel& panel = Show("C:\\Pics\\", {"stone"}, std::nullopt);
    // Null callbacks replace the ones Show installed and bring back the panel's own dialogs.
    panel.SetFileDialogs(nullptr, nullptr);

    QString shownDirectory;
    QString shownFolder;
    QString saveLabel;
    QStringList shownFilters;
    // Registered before the export, which blocks while its modal dialog is open. Each path through
    // this callback must close the dialog, or the export would not return.
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        shownDirectory = dialog.directory().absolutePath();
        // The folder as the panels write it, though the dialog walks the native one.
        if (auto* folders = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")))
            shownFolder = folders->currentText();
        saveLabel = dialog.labelText(QFileDialog::Accept);
        shownFilters = dialog.nameFilters();
        // Typed into the name box: selectFile leaves the box alone while it has the focus, which
        // it may or may not have yet.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the dialog has no name box";
            dialog.reject();
            return;
        }
        name->setText(QStringLiteral("chosen.dat"));
        // An existing list is replaced without a question (a question would wait for an answer).
        const bool asks = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        EXPECT_FALSE(asks);
        if (asks)
            dialog.reject();
        else
            static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept, which checks the name
    });
    panel.ExportTextureList();
    EXPECT_EQ(shownDirectory.toStdString(), fs::path(Native("C:\\Pics")).string());
    EXPECT_EQ(shownFolder.toStdString(), "C:\\Pics\\");
    EXPECT_EQ(saveLabel.toStdString(), "Save");
    EXPECT_EQ(shownFilters, QStringList{QStringLiteral("File with names of the textures (*.DAT)")});
    EXPECT_EQ(Read("C:\\Pics\\chosen.dat"), "1\r\nstone.BMP\r\nstone");

    // With no mark left, the next export takes the warning path instead of opening the save
    // dialog.
    panel.UnselectAll();
    QString caption;
    QString text;
    QWidget* owner = nullptr;
    // The box is gone once the export returns, so its texts and owner are copied out here, and its
    // icon is checked while it is still open.
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        owner = box.parentWidget();
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        box.accept();
    });
    panel.ExportTextureList();
    EXPECT_EQ(caption.toStdString(), "ERROR ! ");
    EXPECT_EQ(text.toStdString(), "No objects selected");
    EXPECT_EQ(owner, &host_->window());
}

// The dialog's answer is native; the export is given the program path where a drive holds it,
// and a name typed in the program's form is that program path.
TEST_F(TextureListPanel, TheChosenFileIsGivenInTheProgramsPathForm) {
    const std::string pics = fs::path(Native("C:\\Pics")).string();
    // In turn: a native path under drive C gets the drive's form; a program path typed into the
    // dialog arrives joined to the current folder, and that prefix is dropped; a path on no drive
    // stays as it is.
    const struct {
        std::string chosen;
        std::string expected;
    } cases[] = {
        {pics + "/list", "C:\\Pics\\list"},
        {pics + "/C:\\Out\\list", "C:\\Out\\list"},
        {"/nowhere-on-a-drive/list", "/nowhere-on-a-drive/list"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panels::ChosenProgramPath(QString::fromStdString(c.chosen)), c.expected)
            << c.chosen;
}

}  // namespace
}  // namespace texorel::test
