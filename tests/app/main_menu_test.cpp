// The main menu: its items and their order, the language switch, and the handlers that act on
// the current panel and the settings in memory.
#include <string>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "app_fixture.h"
#include "panels/files_panel.h"
#include "panels/header_cell.h"
#include "settings/profile_file.h"
#include "support/widget_app.h"
#include "texts/string_table.h"

namespace texorel::test {
namespace {

// Object names in the order in which the menu holds its actions. Separators are included, and a
// submenu appears under the name of its own action.
std::vector<std::string> Names(const QList<QAction*>& actions) {
    std::vector<std::string> names;
    for (const QAction* action : actions)
        names.push_back(action->objectName().toStdString());
    return names;
}

// The search goes down through nested menus, so a submenu such as N15 is found from the bar as
// well. An unknown name gives null, which the callers do not check before using it.
QMenu* MenuNamed(const app::TForm1& form, const char* name) {
    return form.menu().MainMenu1->findChild<QMenu*>(QString::fromLatin1(name));
}

TEST_F(AppTest, MenuHoldsEveryItemInOrderWithoutShortcuts) {
    auto form = Start();
    const QMenuBar* bar = form->menu().MainMenu1;
    EXPECT_EQ(bar->objectName(), QStringLiteral("MainMenu1"));
    EXPECT_EQ(form->menuBar(), bar);
    EXPECT_EQ(Names(bar->actions()), (std::vector<std::string>{"N1", "N2", "N3", "N12"}));
    EXPECT_EQ(Names(MenuNamed(*form, "N1")->actions()),
              (std::vector<std::string>{"N15", "N27", "N17"}));
    EXPECT_EQ(Names(MenuNamed(*form, "N15")->actions()), (std::vector<std::string>{"MMP2", "N16"}));
    EXPECT_EQ(Names(MenuNamed(*form, "N2")->actions()),
              (std::vector<std::string>{"N9",
                                        "F61",
                                        "F81",
                                        "SHIFTF8SHIFTDEL1",
                                        "N22",
                                        "N10",
                                        "Alpha2",
                                        "N23",
                                        "Alpha1",
                                        "N13",
                                        "N14",
                                        "N24",
                                        "CTRLA1",
                                        "F111",
                                        "F121",
                                        "SelectMask1",
                                        "UnselectMask1",
                                        "InvertMarks1",
                                        "N25",
                                        "CTRLU1",
                                        "CTRLF31",
                                        "CTRLF41",
                                        "F31",
                                        "CTRLQ1",
                                        "N26",
                                        "N8"}));
    EXPECT_EQ(Names(MenuNamed(*form, "N3")->actions()),
              (std::vector<std::string>{"N11", "N5", "N4", "N21", "F122", "N20"}));
    EXPECT_EQ(Names(MenuNamed(*form, "N11")->actions()),
              (std::vector<std::string>{"N81", "N241", "N321"}));
    EXPECT_EQ(Names(MenuNamed(*form, "N5")->actions()), (std::vector<std::string>{"N6", "N7"}));
    EXPECT_EQ(Names(MenuNamed(*form, "N12")->actions()), (std::vector<std::string>{"N18", "N19"}));
    // The same names stand in the lists above, where a separator looks like any other item; here
    // each is shown to be a line.
    for (const char* name : {"N21", "N22", "N23", "N24", "N25", "N26"}) {
        const QAction* separator = bar->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_TRUE(separator->isSeparator()) << name;
        EXPECT_TRUE(separator->text().isEmpty()) << name;  // a line, no caption drawn
    }

    // findChildren goes through the submenus too, so the two checks cover items at every depth. An
    // ampersand in a caption would make Qt take the next letter as a mnemonic key.
    for (const QAction* action : bar->findChildren<QAction*>()) {
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->objectName().toStdString();
        EXPECT_FALSE(action->text().contains(QLatin1Char('&')))
            << action->objectName().toStdString();
    }
    EXPECT_EQ(MenuNamed(*form, "N12")->title(), QStringLiteral("?"));

    const app::MainMenu& m = form->menu();
    // Items that exclude each other must share one group, or checking one would leave the other
    // checked.
    EXPECT_EQ(m.N81->actionGroup(), m.N321->actionGroup());
    EXPECT_EQ(m.F122->actionGroup(), m.N20->actionGroup());
    EXPECT_EQ(m.N6->actionGroup(), m.N7->actionGroup());
    EXPECT_TRUE(m.N6->actionGroup()->isExclusive());
}

// Every caption that follows the language, by the id of its text.
struct CaptionId {
    // The object name by which the action is looked up, not the caption the user sees.
    const char* name;
    int id;
};
// N12 is left out because its title is "?" in both languages; the tests check it on its own. An
// item whose caption follows the language needs a row here to be covered by ExpectCaptions.
constexpr CaptionId kCaptionIds[] = {
    {"N1", 61},      {"N2", 62},       {"N3", 63},
    {"N4", 64},      {"N5", 65},       {"N6", 66},
    {"N7", 67},      {"N15", 120},     {"MMP2", 121},
    {"N16", 122},    {"N17", 123},     {"N9", 124},
    {"F61", 125},    {"F81", 126},     {"N10", 127},
    {"Alpha2", 128}, {"Alpha1", 129},  {"N13", 130},
    {"N14", 131},    {"N8", 132},      {"N11", 133},
    {"N81", 145},    {"N241", 146},    {"N321", 147},
    {"CTRLA1", 157}, {"F111", 158},    {"F121", 159},
    {"CTRLU1", 160}, {"CTRLF31", 161}, {"CTRLF41", 162},
    {"F122", 163},   {"N20", 164},     {"SHIFTF8SHIFTDEL1", 165},
    {"N18", 166},    {"N19", 167},     {"N27", 168},
    {"F31", 354},    {"CTRLQ1", 355},
};

// Compares the window with a string table filled afresh and set to the given language. The form's
// own table is not used, since a form that had failed to switch would then agree with itself.
void ExpectCaptions(const app::TForm1& form, int language) {
    texts::StringTable table;
    texts::FillStringTable(table);
    table.gv = static_cast<std::uint8_t>(language);
    const QMenuBar* bar = form.menu().MainMenu1;
    for (const CaptionId& item : kCaptionIds) {
        const QAction* action = bar->findChild<QAction*>(QString::fromLatin1(item.name));
        // Leaves only this helper when an item is missing, so the remaining captions and the
        // headers go unchecked for that call.
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text().toStdString(), table.Text(item.id)) << item.name;
    }
    EXPECT_EQ(form.windowTitle().toStdString(), table.Text(30));
    // The five header captions have consecutive ids: column 0 is text 84 and column 4 is text 88.
    // Both panels must show them.
    for (const panels::FilesPanel* panel : {form.FP1(), form.FP2()})
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(panel->controls()
                          .headers[static_cast<std::size_t>(column)]
                          ->Caption()
                          .toStdString(),
                      table.Text(84 + column));
}

TEST_F(AppTest, LanguageSwitchRecaptionsEverythingAndWritesTheLanguageAtOnce) {
    auto form = Start();
    ExpectCaptions(*form, texts::kLanguageEnglish);

    form->menu().N7->trigger();
    EXPECT_EQ(form->context().texts.gv, texts::kLanguageRussian);
    ExpectCaptions(*form, texts::kLanguageRussian);
    EXPECT_EQ(form->menu().N8->text(), QStringLiteral("Блокнот (CTRL - T)"));
    EXPECT_EQ(form->menu().N12->title(), QStringLiteral("?"));
    EXPECT_TRUE(form->menu().N7->isChecked());
    EXPECT_FALSE(form->menu().N6->isChecked());
    {
        // Read while the window is still open, which shows that the language is stored by the
        // switch itself and not at exit. The default of -1 tells a missing key from Russian, which
        // is 0.
        const settings::ProfileFile file(SettingsPath());
        EXPECT_EQ(file.ReadInteger("Languages", "Language", -1), 0);
    }

    // The next start is in Russian.
    Stop(form);
    // The new window reads the settings left by the one just stopped, so the Russian captions can
    // only come from the file.
    form = Start();
    ExpectCaptions(*form, texts::kLanguageRussian);
    EXPECT_TRUE(form->menu().N7->isChecked());

    form->menu().N6->trigger();
    ExpectCaptions(*form, texts::kLanguageEnglish);
    EXPECT_TRUE(form->menu().N6->isChecked());
    const settings::ProfileFile file(SettingsPath());
    EXPECT_EQ(file.ReadInteger("Languages", "Language", -1), 1);
}

// The names as the panel holds them, without the extension: picture.bmp gives "picture". The ".."
// row is included where there is one.
std::vector<std::string> RowNames(const panels::FilesPanel& panel) {
    std::vector<std::string> names;
    for (const panels::PanelRow& row : panel.rows())
        names.push_back(row.name);
    return names;
}

TEST_F(AppTest, FileFilterItemsRelistBothPanelsAndMoveTheCheckMark) {
    MakeFile("C:\\notes.txt");
    MakeFile("C:\\picture.bmp");
    auto form = Start();
    // No settings were written, and both panels start in the root of C:, which has no ".." row.
    // The count is therefore just the two files.
    ASSERT_EQ(RowNames(*form->FP2()).size(), 2u);

    form->menu().F122->trigger();
    EXPECT_FALSE(form->context().settings.ShowAllFiles);
    EXPECT_TRUE(form->menu().F122->isChecked());
    EXPECT_FALSE(form->menu().N20->isChecked());
    EXPECT_EQ(RowNames(*form->FP1()), (std::vector<std::string>{"picture"}));
    EXPECT_EQ(RowNames(*form->FP2()), (std::vector<std::string>{"picture"}));

    form->menu().N20->trigger();
    EXPECT_TRUE(form->context().settings.ShowAllFiles);
    EXPECT_TRUE(form->menu().N20->isChecked());
    EXPECT_EQ(RowNames(*form->FP1()).size(), 2u);
    EXPECT_EQ(RowNames(*form->FP2()).size(), 2u);

    // Only the value in memory changed; it reaches the file at exit.
    form->menu().F122->trigger();
    // The filter is switched off once more before this check, so the value in memory is false
    // while the file still has no such key.
    EXPECT_EQ(SettingsText().find("ShowAllFiles"), std::string::npos);
    Stop(form);
    const settings::ProfileFile file(SettingsPath());
    // The default is true, so a key that was never written would fail here; false has to come from
    // the file.
    EXPECT_FALSE(file.ReadBool("SettingsState", "ShowAllFiles", true));
}

TEST_F(AppTest, SelectionItemsMarkRowsOfTheCurrentPanelOnly) {
    MakeFile("C:\\Dir\\Sub\\x.txt");
    MakeFile("C:\\Dir\\a.txt");
    MakeFile("C:\\Dir\\b.bmp");
    // Both panels show the same directory, so a mark set in the wrong one would be seen. NactP=1
    // makes the right panel the current one.
    WriteSettings("[Window1State]\nPathP1=C:\\Dir\\\nPathP2=C:\\Dir\\\nNactP=1\n");
    auto form = Start();
    panels::FilesPanel& right = *form->FP2();
    // The order fixes what each letter below stands for: the parent row, the directory, then the
    // files by type, with b.bmp before a.txt.
    ASSERT_EQ(RowNames(right), (std::vector<std::string>{"..", "Sub", "b", "a"}));
    // One letter for each row, top to bottom, from its first flag: Y for marked and N for
    // unmarked.
    const auto marks = [](const panels::FilesPanel& panel) {
        std::string letters;
        for (const panels::PanelRow& row : panel.rows())
            letters += row.flags[0];
        return letters;
    };

    form->menu().CTRLA1->trigger();
    // CTRLA1 marks the two files and passes over the directory Sub, so only the last two letters
    // change.
    EXPECT_EQ(marks(right), "NNYY");
    form->menu().F121->trigger();
    EXPECT_EQ(marks(right), "NNNN");
    form->menu().F111->trigger();
    // F111 turns the marks round for the directory as well, unlike CTRLA1. The ".." row stays
    // unmarked even here.
    EXPECT_EQ(marks(right), "NYYY");
    EXPECT_EQ(marks(*form->FP1()), "NNNN");
}

TEST_F(AppTest, SortAndSwapItemsActOnTheCurrentPanel) {
    MakeFile("C:\\Left\\a.txt");
    MakeFile("D:\\Right\\b.txt");
    WriteSettings("[Window1State]\nPathP1=C:\\Left\\\nPathP2=D:\\Right\\\n");
    auto form = Start();
    ASSERT_EQ(form->context().activePanel, 0);

    form->menu().CTRLF31->trigger();
    // Column 0 is Name and column 1 is Type. The right panel keeps the Type order it started with,
    // since the item acts on the current panel only.
    EXPECT_EQ(form->FP1()->sortColumn(), 0);
    EXPECT_EQ(form->FP2()->sortColumn(), 1);
    form->FP2()->MakeActive();
    form->menu().CTRLF31->trigger();
    EXPECT_EQ(form->FP2()->sortColumn(), 0);
    form->menu().CTRLF41->trigger();
    EXPECT_EQ(form->FP2()->sortColumn(), 1);
    // The left panel still has the Name order from the first step, so neither of the later choices
    // reached it.
    EXPECT_EQ(form->FP1()->sortColumn(), 0);

    form->menu().CTRLU1->trigger();
    // The panels keep their places and exchange their directories.
    EXPECT_EQ(form->FP1()->path(), "D:\\Right\\");
    EXPECT_EQ(form->FP2()->path(), "C:\\Left\\");
}

// The viewer opens on the current panel's cursor; the quick view covers the other panel's rows
// until its item is chosen again.
TEST_F(AppTest, ViewAndQuickViewItemsOpenTheViewers) {
    // The length is given because a literal holding zero bytes would be cut at the first of them.
    // The file is 62 bytes long.
    MakeFile("C:\\Left\\a.bmp", std::string("BM") + std::string(60, '\0'));
    WriteSettings("[Window1State]\nPathP1=C:\\Left\\\nPathP2=C:\\Left\\\n");
    auto form = Start();
    form->FP1()->MakeActive();
    // Row 0 is "..", so the picture is on row 1.
    form->FP1()->MoveCursorTo(1);
    form->menu().F31->trigger();
    QWidget* viewer = form->findChild<QWidget*>("ViewerForm");
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    // Closing must only hide the viewer: the same pointer is used again at the end of the test,
    // after F31 has been chosen a second time.
    viewer->close();
    form->menu().CTRLQ1->trigger();
    EXPECT_TRUE(form->findChild<QWidget*>("QuickView"));
    form->menu().CTRLQ1->trigger();
    // The second choice has to remove the quick view altogether. A view that was merely hidden
    // would still be found by its name.
    EXPECT_FALSE(form->findChild<QWidget*>("QuickView"));
    // Left open, both go with the window.
    form->menu().CTRLQ1->trigger();
    EXPECT_TRUE(form->findChild<QWidget*>("QuickView"));
    form->menu().F31->trigger();
    EXPECT_TRUE(viewer->isVisible());
}

// A menu closed by Esc hands the keys back to the panels: the menu bar neither keeps the focus
// nor walks its menus and runs their items with the keys meant for the panels.
TEST_F(AppTest, AMenuClosedByEscLeavesTheKeysToThePanels) {
    // Four files in the root give rows 0 to 3 with no ".." row, so Home and three times Down end
    // on d.txt.
    for (const char* name : {"C:\\a.txt", "C:\\b.txt", "C:\\c.txt", "C:\\d.txt"})
        MakeFile(name);
    auto form = Start();
    QMenuBar* bar = form->menu().MainMenu1;
    QMenu* file = form->menu().N1;
    panels::FilesPanel& left = *form->FP1();
    ASSERT_EQ(form->context().activePanel, 0);
    bool closed = false;
    // The opened menu also holds N17, which closes the window. The flag shows whether a key meant
    // for the panel ran that item.
    QObject::connect(form.get(), &app::TForm1::Closed, [&closed] { closed = true; });
    std::vector<std::string> opened;
    // Keeps Enter from starting a real program and notes the path it was given.
    form->context().openWithDesktop = [&opened](const std::string& nativePath) {
        opened.push_back(nativePath);
        return true;
    };

    bar->setActiveAction(file->menuAction());  // the File menu opens, as by a click
    ProcessEvents();
    ASSERT_TRUE(file->isVisible());
    // The open menu takes the keyboard, so Esc is sent to it and not to the window. Both halves of
    // the key press are sent, as a keyboard would.
    KeyDown(*file, Qt::Key_Escape);
    KeyUp(*file, Qt::Key_Escape);
    ProcessEvents();
    ASSERT_FALSE(file->isVisible());
    // A menu bar that still had an active item would go on taking the arrow keys, even with its
    // menu closed.
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_NE(form->focusWidget(), bar);

    for (int key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down})
        Chord(*form, key);
    ProcessEvents();
    EXPECT_FALSE(file->isVisible());
    // The cursor went from 0 over 1 and 2 to 3, so none of the four keys was taken by the menu
    // bar.
    EXPECT_EQ(left.cursorRow(), 3);
    Chord(*form, Qt::Key_Return);
    ProcessEvents();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(opened.size(), 1u);  // Enter opened the cursor row's file
    EXPECT_EQ(opened[0], TempDrives::Native("C:\\d.txt"));
}

TEST_F(AppTest, ExitItemClosesTheWindowAndRunsTheShutdown) {
    auto form = Start();
    bool closed = false;
    QObject::connect(form.get(), &app::TForm1::Closed, [&closed] { closed = true; });
    form->menu().N17->trigger();
    // Lets the events that follow from the closing run before the results are looked at.
    ProcessEvents();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->shutDown());
    const settings::ProfileFile file(SettingsPath());
    // No settings were written beforehand and the default is -1, so the width can only have been
    // stored while the window was closing.
    EXPECT_EQ(file.ReadInteger("MainWindowState", "Width", -1), 872);
}

}  // namespace
}  // namespace texorel::test
