// The program directory and the windows the program creates at start-up.
#include <filesystem>
#include <string>

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "app/about_box.h"
#include "app/application.h"
#include "app/create_catalog.h"
#include "app/create_empty_mmp.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/program_directory.h"
#include "app/program_forms.h"
#include "app/settings_dialog.h"
#include "app_fixture.h"
#include "panels/dialog_operation_list_images.h"
#include "panels/dialog_otli.h"
#include "panels/progress_transcoding.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

// TEXOREL_HOME names a directory two levels below home() and ends in a slash. ProgramDirectory has
// to return the path without that slash and have made the directories by the time it returns.
TEST_F(AppTest, ProgramDirectoryIsTexorelHomeCreatedWhenMissing) {
    const std::string nested = home() + "/deeper/still";
    ::setenv("TEXOREL_HOME", (nested + "/").c_str(), 1);
    EXPECT_EQ(app::ProgramDirectory(), nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    // The settings file is named after the running program, so in this test it is test_app.INI
    // inside the new directory.
    EXPECT_EQ(app::SettingsFilePath(), nested + "/" + app::ExecutableName() + ".INI");
    EXPECT_EQ(app::ExecutableName(), "test_app");
}

TEST_F(AppTest, WithoutTexorelHomeAWritableExecutableDirectoryIsTheProgramDirectory) {
    ::unsetenv("TEXOREL_HOME");
    // On Linux this link leads to the running test binary, so the expected directory is right
    // wherever the build puts it. The test needs that directory to be writable.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(app::ProgramDirectory(), executable.parent_path().string());
}

TEST_F(AppTest, StartUpCreatesNineWindowsOfWhichOnlyTheMainOneShows) {
    app::ProgramForms forms;
    forms.Form1->show();
    ProcessEvents();
    EXPECT_EQ(forms.Form1->objectName(), QStringLiteral("Form1"));
    EXPECT_TRUE(forms.Form1->isVisible());
    // This array and names run in parallel: dialogs[i] must carry names[i]. A window added here
    // needs its name at the same place below and a higher bound in the loop.
    const QDialog* dialogs[] = {forms.Form2.get(),
                                forms.CreateCatalog.get(),
                                forms.Settings.get(),
                                forms.CreateEmptyMMP.get(),
                                forms.DialogOperationListImages.get(),
                                forms.AboutBox.get(),
                                forms.DialogOTLI.get(),
                                forms.ProgressTranscoding.get()};
    const char* names[] = {"Form2",
                           "CreateCatalog",
                           "Settings",
                           "CreateEmptyMMP",
                           "DialogOperationListImages",
                           "AboutBox",
                           "DialogOTLI",
                           "ProgressTranscoding"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dialogs[i]->objectName(), QString::fromLatin1(names[i]));
        EXPECT_FALSE(dialogs[i]->isVisible()) << names[i];
        EXPECT_FALSE(dialogs[i]->windowTitle().isEmpty()) << names[i];
    }
    // The meta-object gives the class name with its namespaces; without Q_OBJECT in TSettings it
    // would give the base class's name.
    EXPECT_STREQ(forms.Settings->metaObject()->className(), "texorel::app::TSettings");
    EXPECT_EQ(forms.AboutBox->windowTitle(), QStringLiteral("About"));
}

TEST(ProgramIcon, TheInstalledIconIsBuiltIntoTheProgram) {
    // QPixmap needs a running GUI application, so this comes before the icon is drawn.
    WidgetApp();
    const QIcon icon = app::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(64, 64).toImage();
    // QIcon may return a smaller pixmap than asked for, so the width is checked before a pixel is
    // read at a fixed place.
    ASSERT_EQ(image.width(), 64);
    // The dark frame of the two panels: drawn, not transparent.
    EXPECT_EQ(image.pixelColor(32, 8).alpha(), 255);
}

}  // namespace
}  // namespace texorel::test
