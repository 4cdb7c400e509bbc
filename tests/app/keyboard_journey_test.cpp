// A journey through the whole program by the keyboard alone, with every window the program makes:
// into an MMP file, two images marked and unpacked to BMP files with F5, the translation question
// confirmed with Enter; then the BMP files packed back into another MMP file at 8 bits with
// Ctrl-F5; the file filter switched by Ctrl-F11 and Ctrl-F12 with the menu following.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMessageBox>

#include "app/form1.h"
#include "app/program_forms.h"
#include "app_fixture.h"
#include "imaging/decode.h"
#include "mmp/reader.h"
#include "panels/dialog_otli.h"
#include "panels/files_panel.h"
#include "panels/progress_transcoding.h"
#include "support/modal_watch.h"
#include "support/widget_app.h"
#include "translate/translation.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;

class KeyboardJourney : public AppTest {
  protected:
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Chord(*forms_->Form1, key, modifiers);
        ProcessEvents();
    }
    // Down (or Home first) until the cursor is on the row of that name.
    void CursorTo(const FilesPanel& panel, const std::string& name) {
        Press(Qt::Key_Home);
        for (int i = 0; i < panel.rowCount() && CursorName(panel) != name; ++i)
            Press(Qt::Key_Down);
        ASSERT_EQ(CursorName(panel), name);
    }
    static std::string CursorName(const FilesPanel& panel) {
        return panel.rows()[static_cast<std::size_t>(panel.cursorRow())].name;
    }
    // Confirms the translation question with Enter when it shows, noting what it asked.
    void ConfirmTranslation() {
        panels::TDialogOTLI& dialog = *forms_->DialogOTLI;
        WhenShown(dialog, [this, &dialog] {
            asked_.push_back(dialog.Label2->text().toStdString());
            Chord(dialog, Qt::Key_Return);
        });
    }

    std::unique_ptr<app::ProgramForms> forms_;
    std::vector<std::string> asked_;
};

TEST_F(KeyboardJourney, UnpackTwoImagesWithF5AndPackThemBackWithCtrlF5) {
    fs::create_directories(TempDrives::Native("C:\\Tex"));
    fs::create_directories(TempDrives::Native("D:\\Out"));
    WriteBytes(TempDrives::Native("C:\\Tex\\Maps.MMP"),
               MmpBytes({{.name = "wall", .kind = 4, .width = 5, .height = 3},
                         {.name = "roof", .kind = 5, .width = 4, .height = 4},
                         {.name = "sky", .kind = 4, .width = 2, .height = 2}}));
    WriteBytes(TempDrives::Native("C:\\Tex\\Back.MMP"), MmpBytes({}));
    WriteSettings(
        "[Window1State]\nPathP1=C:\\Tex\\\nPathP2=D:\\Out\\\nNactP=0\n"
        "[Decodind options]\nTarget coding images=8\n");
    InstallImageFileDecoder();  // as the program's entry does
    forms_ = std::make_unique<app::ProgramForms>();
    forms_->Form1->show();
    ProcessEvents();
    // A problem during a translation would ask Abort, Retry or Ignore: here it is a failure.
    for (FilesPanel* panel : {forms_->Form1->FP1(), forms_->Form1->FP2()})
        panel->SetOperationMessageBox([](const QString&, const QString& text,
                                         QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) {
            ADD_FAILURE() << "asked: " << text.toStdString();
            return QMessageBox::Abort;
        });
    FilesPanel& left = *forms_->Form1->FP1();
    FilesPanel& right = *forms_->Form1->FP2();
    ASSERT_TRUE(left.cursorShown());

    // Into the MMP file; wall and roof marked with Insert; F5 unpacks them to the right panel.
    CursorTo(left, "Maps");
    Press(Qt::Key_Return);
    ASSERT_EQ(left.path(), "C:\\Tex\\Maps.MMP::");
    CursorTo(left, "wall");
    Press(Qt::Key_Insert);
    CursorTo(left, "roof");
    Press(Qt::Key_Insert);
    ConfirmTranslation();
    Press(Qt::Key_F5);
    EXPECT_EQ(asked_, (std::vector<std::string>{"D:\\Out\\"}));
    EXPECT_FALSE(forms_->ProgressTranscoding->isVisible());
    for (const std::string name : {"wall", "roof"}) {
        SCOPED_TRACE(name);
        const QImage written(
            QString::fromStdString(TempDrives::Native("D:\\Out\\" + name + ".bmp")));
        ASSERT_FALSE(written.isNull());
        std::unique_ptr<ImageBuffer> original;
        ASSERT_EQ(translate::DecodeObject("C:\\Tex\\Maps.MMP::" + name, 0, original, nullptr, 0),
                  0);
        ASSERT_EQ(written.size(),
                  QSize(static_cast<int>(original->width), static_cast<int>(original->height)));
        for (std::uint32_t y = 0; y < original->height; ++y)
            for (std::uint32_t x = 0; x < original->width; ++x) {
                const std::uint8_t* p = original->Pixel(x, y);
                const QRgb got = written.pixel(static_cast<int>(x), static_cast<int>(y));
                ASSERT_EQ(qRgb(qRed(got), qGreen(got), qBlue(got)),
                          qRgb(p[kRed], p[kGreen], p[kBlue]))
                    << x << "," << y;
            }
    }
    EXPECT_FALSE(fs::exists(TempDrives::Native("D:\\Out\\sky.bmp")));

    // Out of the MMP file and into the empty one; Tab to the BMP files, both marked; Ctrl-F5
    // packs them into it at the 8 bits of the settings.
    Press(Qt::Key_Backspace);
    ASSERT_EQ(left.path(), "C:\\Tex\\");
    CursorTo(left, "Back");
    Press(Qt::Key_Return);
    ASSERT_EQ(left.path(), "C:\\Tex\\Back.MMP::");
    Press(Qt::Key_Tab);
    ASSERT_TRUE(right.cursorShown());
    CursorTo(right, "wall");
    Press(Qt::Key_Insert);
    CursorTo(right, "roof");
    Press(Qt::Key_Insert);
    ConfirmTranslation();
    Press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(asked_.size(), 2u);
    const MmpDirectoryResult packed = ReadMmpDirectory(TempDrives::Native("C:\\Tex\\Back.MMP"));
    ASSERT_TRUE(packed.ok());
    std::vector<std::string> names;
    for (const MmpEntry& entry : packed.directory) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.kind, 1u) << entry.name;  // the 8-bit palette form
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"roof", "wall"}));
    // Both panels show the result, with nothing left marked.
    EXPECT_EQ(left.rowCount(), 3);  // "..", roof, wall
    for (const auto& row : right.rows())
        EXPECT_EQ(row.flags[0], 'N') << row.name;

    // Ctrl-F11 and Ctrl-F12 move the menu's check mark between the two file filters.
    Press(Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(forms_->Form1->menu().N20->isChecked());
    Press(Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(forms_->Form1->menu().F122->isChecked());
    EXPECT_FALSE(forms_->Form1->menu().N20->isChecked());

    forms_->Form1->close();
    ProcessEvents();
    forms_.reset();
}

}  // namespace
}  // namespace texorel::test
