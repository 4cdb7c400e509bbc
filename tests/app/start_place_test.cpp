// "texorel PATH": the left panel opens inside the MMP file or folder the program is started with.
#include "app/start_place.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "app_fixture.h"
#include "panels/files_panel.h"

namespace texorel::test {
namespace {

TEST(StartArgument, OptionsAndTheirValuesAreSkipped) {
    EXPECT_EQ(app::StartArgumentOf({"texorel"}), QString());
    EXPECT_EQ(app::StartArgumentOf({"texorel", "--screenshot", "a.png", "--mark", "x",
                                    "--open-settings", "/t/Maps.MMP", "/t/other"}),
              QStringLiteral("/t/Maps.MMP"));
    EXPECT_EQ(app::StartArgumentOf({"texorel", "--screenshot", "a.png"}), QString());
    // After "--" a name that starts with "-" is a file.
    EXPECT_EQ(app::StartArgumentOf({"texorel", "--", "-odd.mmp"}), QStringLiteral("-odd.mmp"));
}

class StartPlaceTest : public AppTest {
  protected:
    StartPlaceTest() {
        TempDrives::Write("C:\\Tex\\Maps.MMP", MmpBytes({{.name = "wall"}, {.name = "roof"}}));
        TempDrives::Write("C:\\Tex\\Broken.mmp", Bytes{0x07, 0x00});
        MakeFile("C:\\Tex\\notes.txt");
    }

    // The left panel's place after a start with the argument, and what went to stderr.
    std::string StartedWith(const QString& argument, std::string* errors = nullptr) {
        // Each start from the defaults, not from the places the last one left.
        std::filesystem::remove(SettingsPath());
        auto form = Start();
        form->FP2()->MakeActive();
        ::testing::internal::CaptureStderr();
        app::OpenStartPlace(*form, {"texorel", argument});
        const std::string written = ::testing::internal::GetCapturedStderr();
        if (errors) *errors = written;
        const std::string path = form->FP1()->path();
        EXPECT_EQ(form->context().activePanel, path == leftBefore_ ? 1 : 0) << path;
        if (path != leftBefore_) {
            const panels::PanelRow& row =
                form->FP1()->rows()[static_cast<std::size_t>(form->FP1()->cursorRow())];
            cursorName_ = row.name;
        }
        Stop(form);
        return path;
    }

    static QString Native(const std::string& programPath) {
        return QString::fromStdString(TempDrives::Native(programPath));
    }

    std::string leftBefore_ = "C:\\";
    std::string cursorName_;
};

TEST_F(StartPlaceTest, AnMmpFileOrAFolderOpensTheLeftPanelInsideIt) {
    EXPECT_EQ(StartedWith(Native("C:\\Tex\\Maps.MMP")), "C:\\Tex\\Maps.MMP::");
    EXPECT_EQ(cursorName_, "..");
    EXPECT_EQ(StartedWith(Native("C:\\Tex")), "C:\\Tex\\");
    EXPECT_EQ(StartedWith(Native("C:\\Tex") + "/"), "C:\\Tex\\");
    // A relative path is taken from the current folder, "." and ".." resolved.
    std::filesystem::current_path(TempDrives::Native("C:\\Tex"));
    EXPECT_EQ(StartedWith(QStringLiteral("../Tex/./Maps.MMP")), "C:\\Tex\\Maps.MMP::");
}

TEST_F(StartPlaceTest, OtherFilesOpenTheirFolderWithTheCursorOnThem) {
    std::string errors;
    EXPECT_EQ(StartedWith(Native("C:\\Tex\\notes.txt"), &errors), "C:\\Tex\\");
    EXPECT_EQ(cursorName_, "notes");
    EXPECT_EQ(errors, "");
    // A damaged MMP file is not entered; it is shown in its folder and the user told why.
    EXPECT_EQ(StartedWith(Native("C:\\Tex\\Broken.mmp"), &errors), "C:\\Tex\\");
    EXPECT_EQ(cursorName_, "Broken");
    EXPECT_NE(errors.find("Cannot open the MMP file"), std::string::npos) << errors;
    // So is a FIFO of that name, without waiting for a writer.
    ASSERT_EQ(::mkfifo(TempDrives::Native("C:\\Tex\\pipe.mmp").c_str(), 0600), 0);
    EXPECT_EQ(StartedWith(Native("C:\\Tex\\pipe.mmp"), &errors), "C:\\Tex\\");
    EXPECT_EQ(cursorName_, "pipe");
    EXPECT_NE(errors.find("Cannot open the MMP file"), std::string::npos) << errors;
}

TEST_F(StartPlaceTest, APathThatNamesNothingOrNoDriveHoldsKeepsTheUsualStart) {
    TempDir outside;
    struct Case {
        QString argument;
        const char* message;
    } const cases[] = {
        {Native("C:\\Tex\\Missing.MMP"), "Not found: "},
        {QString::fromStdString(outside.path()), "No drive holds "},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(StartedWith(c.argument, &errors), leftBefore_) << c.argument.toStdString();
        EXPECT_EQ(errors, "texorel: " + std::string(c.message) + c.argument.toStdString() +
                              "; the panels open as usual\n");
    }
}

}  // namespace
}  // namespace texorel::test
