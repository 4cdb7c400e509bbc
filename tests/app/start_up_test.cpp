// Start-up and shutdown of the main window: defaults, the settings file written at exit and read
// at the next start, the image-information cache, the splitter and the window's size.
#include <filesystem>
#include <fstream>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>

#include "app/program_directory.h"
#include "app_fixture.h"
#include "imaging/image_info_record.h"
#include "imaging/string_node.h"
#include "panels/files_panel.h"
#include "panels/header_cell.h"
#include "settings/profile_file.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

using app::TForm1;

// Looks for the line together with its line break, so "Language=1" is not found in "Language=10",
// and a last line without a break is not found at all. Only the end is tied down: text before the
// match on the same line does not prevent it.
bool Holds(const std::string& text, const std::string& line) {
    return text.find(line + "\n") != std::string::npos ||
           text.find(line + "\r\n") != std::string::npos;
}

TEST_F(AppTest, FirstStartWithoutSettingsFileTakesEveryDefault) {
    ASSERT_FALSE(std::filesystem::exists(SettingsPath()));
    auto form = Start();
    EXPECT_EQ(form->x(), 339);
    EXPECT_EQ(form->y(), 117);
    EXPECT_EQ(form->width(), 872);
    EXPECT_EQ(form->height(), 647);
    EXPECT_EQ(form->context().settings.ProportionPanel, 50);
    // Whole-number division: (872 * 50 - 2) / 100 is 43598 / 100, so the left half is 435 wide.
    // With the 4 pixels between the halves, 433 remain for the right one.
    EXPECT_EQ(form->Panel1()->width(), (872 * 50 - 2) / 100);
    EXPECT_EQ(form->Panel1()->width() + 4 + form->Panel2()->width(), 872);

    // "NO" names nothing: both panels fall back to the first ready drive.
    EXPECT_EQ(form->FP1()->path(), "C:\\");
    EXPECT_EQ(form->FP2()->path(), "C:\\");
    EXPECT_EQ(form->context().activePanel, 0);
    EXPECT_TRUE(form->FP1()->isActive());
    EXPECT_FALSE(form->FP2()->isActive());
    EXPECT_EQ(form->FP1()->sortColumn(), 1);
    EXPECT_EQ(form->FP2()->sortColumn(), 1);
    const int designWidths[4] = {161, 56, 56, 32};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(form->FP1()->ColumnWidth(column), designWidths[column]);
        EXPECT_EQ(form->FP2()->ColumnWidth(column), designWidths[column]);
    }

    EXPECT_EQ(form->context().texts.gv, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Texorel v.2.1"));
    EXPECT_TRUE(form->menu().N6->isChecked());
    EXPECT_FALSE(form->menu().N7->isChecked());
    EXPECT_EQ(form->FP1()->controls().headers[0]->Caption(), QStringLiteral("Name"));

    // Of the three coding items only the one for 8 may be checked; the other two stand for 24 and
    // 32.
    EXPECT_EQ(form->context().settings.TargetBits, 8);
    EXPECT_TRUE(form->menu().N81->isChecked());
    EXPECT_FALSE(form->menu().N241->isChecked());
    EXPECT_FALSE(form->menu().N321->isChecked());
    EXPECT_TRUE(form->menu().N20->isChecked());
    EXPECT_FALSE(form->menu().F122->isChecked());
    EXPECT_FALSE(form->context().imageMasks.empty());
    EXPECT_EQ(form->context().imageMasks.back(), "*.MMP");

    // The language is in the file from the start on; nothing else is yet.
    const std::string atStart = SettingsText();
    EXPECT_TRUE(Holds(atStart, "[Languages]")) << atStart;
    EXPECT_TRUE(Holds(atStart, "Language=1")) << atStart;
    EXPECT_FALSE(Holds(atStart, "[MainWindowState]")) << atStart;
}

TEST_F(AppTest, ExitWritesEverySettingOnceAndNotTheProportion) {
    auto form = Start();
    form->close();
    ProcessEvents();
    // The form object still exists here, so it is close() and not the destructor that has done the
    // shutdown and written the file.
    EXPECT_TRUE(form->shutDown());
    const std::string text = SettingsText();
    // Section and key names are compared letter for letter, because a key written under another
    // spelling would not be found in settings files that already exist.
    for (const char* line : {"[MainWindowState]",
                             "Top=117",
                             "Left=339",
                             "Width=872",
                             "Height=647",
                             "[Window1State]",
                             "W_1_tab_1_P=161",
                             "W_2_tab_1_P=56",
                             "W_3_tab_1_P=56",
                             "W_4_tab_1_P=32",
                             "[SettingsState]",
                             "ShowAllFiles=1",
                             "ShowWH=1",
                             "ShowPriznak=1",
                             "ShowSizeFiles=1",
                             "ShowIcons=1",
                             "typeN_=0",
                             "T_OP_DRAGDROP=2",
                             "accountsubdir=1",
                             "NactP=0",
                             "NactD1P=C:\\",
                             "NactD2P=C:\\",
                             "PathP1=C:\\",
                             "PathP2=C:\\",
                             "NActTab1P=1",
                             "NActTab2P=1",
                             "[FontSettingsPanelObjects]",
                             "NameFontPanelObjCat=MS Sans Serif",
                             "SizeFontPanelObj=8",
                             "ColorFontPanelObjCat=0",
                             "NameFontPanelObjFil=MS Sans Serif",
                             "ColorFontPanelObjFil=0",
                             "[Decodind options]",
                             "Target coding images=8",
                             "[Languages]",
                             "Language=1"})
        EXPECT_TRUE(Holds(text, line)) << line << "\n" << text;
    // Nobody dragged the splitter in this run, and the drag is what writes this key, so it must be
    // missing altogether.
    EXPECT_EQ(text.find("ProportionPanel"), std::string::npos) << text;

    // Destroying the closed window does not run the shutdown a second time.
    WriteSettings("[Marker]\nKept=1\n");
    form.reset();
    // The marker replaced everything close() had written. A second shutdown would put its own
    // sections back into the file, so the unchanged text shows that none ran.
    EXPECT_EQ(SettingsText(), "[Marker]\nKept=1\n");
}

TEST_F(AppTest, DestroyingTheWindowWithoutClosingItStillWritesTheSettings) {
    auto form = Start();
    // Nothing called close(), so the write has to come from the destruction of the form.
    form.reset();
    EXPECT_TRUE(Holds(SettingsText(), "[MainWindowState]")) << SettingsText();
}

TEST_F(AppTest, RestartRestoresWindowPanelsCurrentPanelColumnsAndSortColumns) {
    // Making the files also makes their folders. The stored paths must exist at the restart, since
    // a panel whose path names nothing falls back to a drive root.
    MakeFile("C:\\Work\\a.txt");
    MakeFile("D:\\Other\\b.txt");
    {
        auto form = Start();
        form->move(40, 50);
        form->resize(900, 700);
        form->FP1()->SetPath("C:\\Work\\");
        form->FP2()->SetPath("D:\\Other\\");
        form->FP2()->MakeActive();
        // Widths are changed on the left panel only, while the right one is current, to show below
        // which widths come back.
        form->FP1()->SetColumnWidth(0, 200);
        form->FP1()->SetColumnWidth(3, 40);
        form->FP1()->SetSortColumn(0);
        form->FP2()->SetSortColumn(2);
        ProcessEvents();
        Stop(form);
    }
    auto form = Start();
    EXPECT_EQ(form->x(), 40);
    EXPECT_EQ(form->y(), 50);
    EXPECT_EQ(form->width(), 900);
    EXPECT_EQ(form->height(), 700);
    EXPECT_EQ(form->FP1()->path(), "C:\\Work\\");
    EXPECT_EQ(form->FP2()->path(), "D:\\Other\\");
    EXPECT_EQ(form->FP2()->driveRoot(), "D:\\");
    EXPECT_EQ(form->context().activePanel, 1);
    EXPECT_TRUE(form->FP2()->isActive());
    EXPECT_EQ(form->FP1()->ColumnWidth(0), 200);
    // The right panel comes back with the widths set on the left one.
    EXPECT_EQ(form->FP2()->ColumnWidth(0), 200);
    EXPECT_EQ(form->FP2()->ColumnWidth(3), 40);
    EXPECT_EQ(form->FP1()->sortColumn(), 0);
    EXPECT_EQ(form->FP2()->sortColumn(), 2);
    Stop(form);
    const std::string text = SettingsText();
    // The current panel is counted from 0, so 1 is the right panel, while the keys NactD2P and
    // PathP2 count the panels from 1. The second run changed nothing, so this also shows that
    // restored values survive another exit.
    EXPECT_TRUE(Holds(text, "NactP=1")) << text;
    EXPECT_TRUE(Holds(text, "NactD2P=D:\\")) << text;
}

TEST_F(AppTest, SortColumnOutsideZeroToFourLeavesThePanelsColumn) {
    WriteSettings("[Window1State]\nNActTab1P=7\nNActTab2P=4\n");
    auto form = Start();
    // A missing key gives column 1, as at the first start. The 7 is not replaced by that default
    // but ignored, which leaves 0.
    EXPECT_EQ(form->FP1()->sortColumn(), 0);  // as the panel was made
    // 4 is the highest column still accepted.
    EXPECT_EQ(form->FP2()->sortColumn(), 4);
}

TEST_F(AppTest, UnknownTargetCodingChecksNoItemAndIsWrittenBackUnchanged) {
    WriteSettings("[Decodind options]\nTarget coding images=16\n");
    auto form = Start();
    // 16 belongs to none of the three items, yet it is kept as read and not moved to the nearest
    // known value.
    EXPECT_EQ(form->context().settings.TargetBits, 16);
    EXPECT_FALSE(form->menu().N81->isChecked());
    EXPECT_FALSE(form->menu().N241->isChecked());
    EXPECT_FALSE(form->menu().N321->isChecked());
    Stop(form);
    EXPECT_TRUE(Holds(SettingsText(), "Target coding images=16")) << SettingsText();
}

TEST_F(AppTest, TargetCodingItemsChangeTheValueInMemoryUntilExit) {
    WriteSettings("[Decodind options]\nTarget coding images=16\n");
    auto form = Start();
    // The start value 16 has no checked item, so the first trigger goes from none checked to one;
    // the later ones must also uncheck the item before.
    form->menu().N241->trigger();
    EXPECT_EQ(form->context().settings.TargetBits, 24);
    EXPECT_TRUE(form->menu().N241->isChecked());
    form->menu().N321->trigger();
    EXPECT_EQ(form->context().settings.TargetBits, 32);
    EXPECT_TRUE(form->menu().N321->isChecked());
    EXPECT_FALSE(form->menu().N241->isChecked());
    form->menu().N81->trigger();
    EXPECT_EQ(form->context().settings.TargetBits, 8);
    // After three changes the file still holds the 16 it was given; the 8 reaches it only through
    // the exit below.
    EXPECT_TRUE(Holds(SettingsText(), "Target coding images=16"));
    Stop(form);
    EXPECT_TRUE(Holds(SettingsText(), "Target coding images=8")) << SettingsText();
}

TEST_F(AppTest, CacheIsReadFromTheCurrentDirectoryAndSavedInTheProgramDirectory) {
    const std::string record = "5 1 1 1 137224 0 0";
    {
        StringNodeDb db;
        ASSERT_TRUE(StringNodeInsert(db, "C:\\x.bmp", record));
        // The name has no directory, so the file lands in the current one, where the start-up
        // looks for it. Saving and loading return 0 on success.
        ASSERT_EQ(StringNodeSave(db, std::string(kImageInfoCacheFileName)), 0);
    }
    auto form = Start();
    const auto found = StringNodeLookup(form->context().imageInfo, "C:\\x.bmp");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::string(*found), record);
    Stop(form);

    // A fresh database read from the save path shows that the record went from the old file
    // through the program into the new one.
    StringNodeDb saved;
    ASSERT_EQ(StringNodeLoad(saved, app::ImageInfoCacheSavePath()), 0);
    EXPECT_TRUE(StringNodeLookup(saved, "C:\\x.bmp").has_value());
    EXPECT_EQ(app::ImageInfoCacheSavePath(), home() + "/" + std::string(kImageInfoCacheFileName));
}

TEST_F(AppTest, CacheFileOfMoreThanTenMillionBytesIsDeletedAtStartUp) {
    const std::string name(kImageInfoCacheFileName);
    // resize_file needs an existing file. The left side of the comma creates an empty one and its
    // value is dropped; the path on the right is the argument. The stream stays open until the
    // whole statement ends, but it has written nothing that could change the size afterwards.
    std::filesystem::resize_file(
        (std::ofstream(name, std::ios::binary), std::filesystem::path(name)), 10'000'001);
    ASSERT_EQ(std::filesystem::file_size(name), 10'000'001u);
    auto form = Start();
    // 10,000,001 is the smallest size that is deleted; the next test keeps 10,000,000, so the
    // limit itself still passes.
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_TRUE(form->context().imageInfo.Empty());
}

TEST_F(AppTest, CacheFileOfExactlyTenMillionBytesIsKept) {
    const std::string name(kImageInfoCacheFileName);
    std::filesystem::resize_file(
        (std::ofstream(name, std::ios::binary), std::filesystem::path(name)), 10'000'000);
    auto form = Start();
    // The file is all zero bytes, so only its survival is checked and not what was read from it.
    EXPECT_TRUE(std::filesystem::exists(name));
}

TEST_F(AppTest, DraggingTheSplitterWritesTheProportionAtOnce) {
    auto form = Start();
    // QSplitter keeps handle 0 hidden; the handle between the first and second widget has index 1.
    QSplitterHandle* handle = form->Splitter1()->handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint local(1, 20);
    const QPoint global = handle->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    const QPoint to = global + QPoint(-135, 0);
    // A move event names no button of its own, but the left one must be given as held, or the
    // splitter does not take the move for a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFromGlobal(to)), QPointF(to),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    // The local position is worked out anew, because the handle itself has moved since the event
    // before.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(handle->mapFromGlobal(to)), QPointF(to),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);

    const int left = form->Panel1()->width();
    ASSERT_EQ(left, 435 - 135);
    // The share is taken of the two halves without the 4 pixels between them: 300 * 100 / (300 +
    // 568) gives 34, rounded down.
    const int expected = left * 100 / (left + form->Panel2()->width());
    EXPECT_EQ(form->context().settings.ProportionPanel, expected);
    {
        const settings::ProfileFile file(SettingsPath());
        // The file is read while the window is still open, so the value cannot come from the exit.
        // The default -1 makes a missing key fail the check.
        EXPECT_EQ(file.ReadInteger("Window1State", "ProportionPanel", -1), expected);
    }

    // A later resize keeps the new proportion.
    form->resize(1000, 600);
    ProcessEvents();
    // With 34 percent this is (34000 - 2) / 100, so 339 and not 340: the 2 taken off matters when
    // the product is a full hundred.
    EXPECT_EQ(form->Panel1()->width(), (1000 * expected - 2) / 100);

    // The proportion is not written again at exit.
    WriteSettings("");
    Stop(form);
    EXPECT_EQ(SettingsText().find("ProportionPanel"), std::string::npos);
}

TEST_F(AppTest, ResizingKeepsTheLeftHalfAtTheStoredProportion) {
    WriteSettings("[Window1State]\nProportionPanel=30\n");
    auto form = Start();
    EXPECT_EQ(form->Panel1()->width(), (872 * 30 - 2) / 100);
    form->resize(1001, 600);
    ProcessEvents();
    // 1001 at 30 percent gives 30028 / 100, so 300 on the left and 697 on the right.
    EXPECT_EQ(form->Panel1()->width(), (1001 * 30 - 2) / 100);
    EXPECT_EQ(form->Panel1()->width() + 4 + form->Panel2()->width(), 1001);
}

TEST_F(AppTest, ProportionsOutsideZeroToHundredKeepBothHalvesOnTheWindow) {
    // The plain formula would give -174 pixels for -20 and 2179 for 250, both off a window 872
    // wide. The checks ask only that neither half is negative and that the sum still fills the
    // window, not for exact widths.
    for (const char* value : {"0", "-20", "250"}) {
        SCOPED_TRACE(value);
        WriteSettings(std::string("[Window1State]\nProportionPanel=") + value + "\n");
        auto form = Start();
        EXPECT_GE(form->Panel1()->width(), 0);
        EXPECT_GE(form->Panel2()->width(), 0);
        EXPECT_EQ(form->Panel1()->width() + 4 + form->Panel2()->width(), 872);
        Stop(form);
    }
}

TEST_F(AppTest, ShowingTheWindowRefreshesBothPanels) {
    // The form is made directly and not through Start(), so that it can be looked at before it is
    // shown.
    auto form = std::make_unique<TForm1>();
    MakeFile("C:\\late.txt");
    // The file was made after the form, and the list is still empty: the panels are filled by the
    // showing.
    ASSERT_TRUE(form->FP1()->rows().empty());
    form->show();
    ProcessEvents();
    for (panels::FilesPanel* panel : {form->FP1(), form->FP2()}) {
        // A drive root has no ".." row, so the file is the only one, and its row name leaves out
        // the extension.
        ASSERT_EQ(panel->rowCount(), 1);
        EXPECT_EQ(panel->rows()[0].name, "late");
    }
}

}  // namespace
}  // namespace texorel::test
