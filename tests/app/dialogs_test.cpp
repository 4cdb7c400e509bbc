// The small dialogs: the new-directory and new-empty-MMP dialogs, the settings dialog, the drive
// chooser and the About box, each driven as a user would: shown, typed into, confirmed with a
// button, Enter or Esc.
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/about_box.h"
#include "app/create_catalog.h"
#include "app/create_empty_mmp.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/program_forms.h"
#include "app/settings_dialog.h"
#include "app/trans_dialog.h"
#include "app_fixture.h"
#include "imaging/decode.h"
#include "panels/files_panel.h"
#include "platform/drive_map.h"
#include "settings/profile_file.h"
#include "support/modal_watch.h"
#include "support/widget_app.h"
#include "texts/string_table.h"

namespace texorel::test {
namespace {

using app::kResultCancel;
using app::kResultConfirmed;

texts::StringTable Table(int language) {
    texts::StringTable table;
    texts::FillStringTable(table);
    // Set after the filling, so the language asked for stands whatever the filling leaves in gv.
    table.gv = static_cast<std::uint8_t>(language);
    return table;
}

// Delivers the press and the release straight to the target, past the event queue, so their
// effects are complete on return and the target need not have the focus. The events carry no text:
// a character key sent this way types nothing into an edit, which is what Type is for.
void Key(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Types the characters as keys, as a user does (so that validators and textEdited see them).
void Type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        // Digits are mapped to their key codes, '4' to Qt::Key_0 + 4 = Qt::Key_4; other characters
        // pass their own code as the key. What an edit inserts is the text of the event, not the
        // key.
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Runs the dialog modally; once it shows, `user` acts on it. A dialog still open after that is
// cancelled, so that a fault cannot hang the test. Returns the modal result.
int RunModal(QDialog& dialog, const std::function<void()>& user) {
    // Has to be registered first: exec() blocks in its own event loop until the dialog closes, so
    // `user` can run only from inside that loop.
    WhenShown(dialog, user);
    return dialog.exec();
}

// Answers the next message box that opens with its default button and returns its text and
// caption through the pointers.
void AnswerNextMessage(QString* text, QString* caption) {
    // Must be called before the action that opens the box, since that action waits for the answer.
    // The pointers are copied into the callback, so both strings have to outlive the box.
    WhenShown<QMessageBox>([text, caption](QMessageBox& box) {
        *text = box.text();
        *caption = box.windowTitle();
        box.done(QMessageBox::Ok);
    });
}

// The two name dialogs share their frame: each case runs on both.
struct NameDialogCase {
    // Also the objectName expected of the dialog, not only a label for traces.
    const char* name;
    // The dialog reads the table again at each showing, so the table passed in has to outlive the
    // dialog.
    std::function<std::unique_ptr<app::NameEntryDialog>(const texts::StringTable&)> make;
    // The global string the dialog leaves the name in. It outlives the dialog, so a value from one
    // run is still there when the next begins.
    std::string* result;
    // Numbers of the texts expected on Label1 and Button1, looked up in the table's current
    // language.
    int labelId;
    int button1Id;
};

std::vector<NameDialogCase> NameDialogs() {
    return {
        {"CreateCatalog",
         [](const texts::StringTable& t) { return std::make_unique<app::TCreateCatalog>(t); },
         &app::TransDialog1, 76, 77},
        {"CreateEmptyMMP",
         [](const texts::StringTable& t) { return std::make_unique<app::TCreateEmptyMMP>(t); },
         &app::TransDialog2, 98, 99},
    };
}

TEST(NameDialogs, CaptionsFollowTheLanguageAtEachShowingAndTheEntryStartsEmpty) {
    WidgetApp();
    for (const NameDialogCase& c : NameDialogs()) {
        SCOPED_TRACE(c.name);
        // Not const: the language is switched below while the dialog keeps using this same table.
        texts::StringTable table = Table(texts::kLanguageEnglish);
        auto dialog = c.make(table);
        EXPECT_EQ(dialog->objectName().toStdString(), c.name);
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(dialog->Button1()->isDefault());
        EXPECT_EQ(dialog->Edit1()->width(), 345);

        // The captions are checked from inside the showing because they are filled in then, not in
        // the constructor's language for good.
        RunModal(*dialog, [&] {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Texorel v.2.1"));
            EXPECT_EQ(dialog->Label1()->text().toStdString(), table.Text(c.labelId));
            EXPECT_EQ(dialog->Button1()->text().toStdString(), table.Text(c.button1Id));
            EXPECT_EQ(dialog->Button2()->text(), QStringLiteral("Cancel"));
            EXPECT_EQ(dialog->focusWidget(), dialog->Edit1());
            dialog->Edit1()->setText(QStringLiteral("Maps"));
            dialog->Button2()->click();
        });
        // "Maps" was typed before Cancel, so an empty result shows that the entry was dropped.
        EXPECT_TRUE(c.result->empty());

        // A language switch reaches the dialog at its next showing; the old entry is gone and
        // so is the previous result.
        *c.result = "left over";
        table.gv = texts::kLanguageRussian;
        RunModal(*dialog, [&] {
            // Checked while the dialog is still open: "left over" has to go at the showing, not
            // only with the Cancel that follows.
            EXPECT_TRUE(c.result->empty());
            EXPECT_TRUE(dialog->Edit1()->text().isEmpty());
            EXPECT_EQ(dialog->Label1()->text().toStdString(), table.Text(c.labelId));
            EXPECT_EQ(dialog->Button2()->text(), QStringLiteral("Отмена"));
            dialog->Button2()->click();
        });
    }
}

TEST(NameDialogs, EscCancelsFromTheWindowTheEditAndTheConfirmButton) {
    WidgetApp();
    texts::StringTable table = Table(texts::kLanguageEnglish);
    for (const NameDialogCase& c : NameDialogs()) {
        auto dialog = c.make(table);
        // One dialog serves all three rounds, so each round also shows that it can be opened again
        // after an Esc.
        for (const char* where : {"window", "edit", "button"}) {
            SCOPED_TRACE(std::string(c.name) + " " + where);
            const int result = RunModal(*dialog, [&] {
                // Without a typed name the empty result below would prove nothing.
                dialog->Edit1()->setText(QStringLiteral("Typed.mmp"));
                // The key goes to a different widget each round. Qt hands a key event that a child
                // ignores on to its parent, so all three must end in the same cancel.
                QWidget* target = dialog.get();
                if (std::string(where) == "edit") target = dialog->Edit1();
                if (std::string(where) == "button") target = dialog->Button1();
                Key(target, Qt::Key_Escape);
            });
            EXPECT_EQ(result, kResultCancel);
            EXPECT_EQ(dialog->result(), kResultCancel);
            EXPECT_TRUE(c.result->empty());
            EXPECT_FALSE(dialog->isVisible());
        }
    }
}

TEST(CreateCatalog, ConfirmsTheTextAsItStandsAlsoWhenEmpty) {
    WidgetApp();
    const texts::StringTable table = Table(texts::kLanguageEnglish);
    app::TCreateCatalog dialog(table);
    int result = RunModal(dialog, [&] {
        dialog.Edit1()->setText(QStringLiteral("Новые текстуры"));
        // Enter in the edit presses the default button.
        Key(dialog.Edit1(), Qt::Key_Return);
    });
    EXPECT_EQ(result, kResultConfirmed);
    // The text arrives as UTF-8, with its space kept and no extension added, unlike in the MMP
    // dialog.
    EXPECT_EQ(app::TransDialog1, "Новые текстуры");

    // Confirmed empty: the dialog closes and the empty result means that nothing is made.
    result = RunModal(dialog, [&] { dialog.Button1()->click(); });
    // Only the modal result tells an empty confirmation from a cancel, since both leave
    // TransDialog1 empty.
    EXPECT_EQ(result, kResultConfirmed);
    EXPECT_EQ(app::TransDialog1, "");
}

TEST(CreateEmptyMMP, TheNameGetsTheMmpExtensionUnlessItHasIt) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"Maps", "Maps.mmp"},
        {"Maps.MMP", "Maps.MMP"},
        {"maps.mMp", "maps.mMp"},  // kept in any letter case
        {"Maps.", "Maps..mmp"},    // after the dot
        {"Maps.bmp", "Maps.bmp.mmp"},
        {"old.mmp.bak", "old.mmp.bak.mmp"},  // only the last dot counts
        {"Текстуры", "Текстуры.mmp"},
    };
    // The extension rule is a plain function, tried here before any application exists. For
    // "old.mmp.bak" the last dot gives ".bak", so ".mmp" is appended; for "Maps.MMP" it gives the
    // extension itself, so the name is returned as typed.
    for (const Case& c : cases)
        EXPECT_EQ(app::WithMmpExtension(c.typed), c.expected) << c.typed;

    WidgetApp();
    const texts::StringTable table = Table(texts::kLanguageEnglish);
    app::TCreateEmptyMMP dialog(table);
    const int result = RunModal(dialog, [&] {
        // Run once through the dialog: "Walls.Mmp" already has the extension in mixed case, so it
        // must come out unchanged and not as "Walls.Mmp.mmp".
        dialog.Edit1()->setText(QStringLiteral("Walls.Mmp"));
        Key(dialog.Edit1(), Qt::Key_Return);
    });
    EXPECT_EQ(result, kResultConfirmed);
    EXPECT_EQ(app::TransDialog2, "Walls.Mmp");
}

TEST(CreateEmptyMMP, AnEmptyNameIsRefusedWithAMessageAndTheDialogStaysOpen) {
    WidgetApp();
    for (int language : {texts::kLanguageRussian, texts::kLanguageEnglish}) {
        const texts::StringTable table = Table(language);
        app::TCreateEmptyMMP dialog(table);
        QString text;
        QString caption;
        const int result = RunModal(dialog, [&] {
            // Armed before the click, because Button1->click() returns only after the message box
            // has been answered.
            AnswerNextMessage(&text, &caption);
            dialog.Button1()->click();
            // The click has returned, so the box is gone and both strings are filled; the name
            // dialog must have survived the refusal.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(text.toStdString(), table.Text(100));
            EXPECT_EQ(caption, QStringLiteral("Texorel v.2.1"));
            EXPECT_TRUE(app::TransDialog2.empty());
            // The user then types a name and confirms.
            dialog.Edit1()->setText(QStringLiteral("Sky"));
            // The second click runs in the same showing, so a refusal must leave the dialog
            // usable: "Sky" is accepted and becomes "Sky.mmp".
            dialog.Button1()->click();
        });
        EXPECT_EQ(result, kResultConfirmed);
        EXPECT_EQ(app::TransDialog2, "Sky.mmp");
    }
}

// --- the settings dialog ---

bool Holds(const std::string& text, const std::string& part) {
    // A plain substring search: the section a line stands in plays no part.
    return text.find(part) != std::string::npos;
}

// Drives one settings dialog against a real main window. A test writes its settings file first,
// then calls StartSettings, then Open as often as it needs; the dialog changes the settings, menu
// and panels of form_, where the tests look for the effects.
class SettingsDialogTest : public AppTest {
  protected:
    // The main window with a settings dialog of its own.
    void StartSettings() {
        // The settings file is read here, so a WriteSettings call has to come before StartSettings
        // to have an effect.
        form_ = Start();
        dialog_ = std::make_unique<app::TSettings>(*form_);
    }
    void TearDown() override {
        // The dialog was built on *form_, so it goes first. TearDown runs before the fixture's
        // destructor, so the closing window still finds TEXOREL_HOME and the test's current
        // directory. A test that never started a window has nothing to stop.
        dialog_.reset();
        if (form_) Stop(form_);
    }
    void Open() {
        // The dialog is shown without waiting, so a test can act on it in plain sequence once the
        // pending events have run.
        dialog_->show();
        ProcessEvents();
    }
    std::string Stored(const char* section, const char* key) {
        // "<absent>" sets a missing key apart from one stored with an empty value. The value comes
        // from the form's own settings object; SettingsText reads the file itself.
        return form_->settingsIni().ReadValue(section, key).value_or("<absent>");
    }

    std::unique_ptr<app::TForm1> form_;
    // Declared after form_, so it is also destroyed before it.
    std::unique_ptr<app::TSettings> dialog_;
};

TEST_F(SettingsDialogTest, CaptionsAndButtonsFollowTheLanguage) {
    StartSettings();
    EXPECT_EQ(dialog_->objectName(), QStringLiteral("Settings"));
    EXPECT_TRUE(dialog_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog_->windowFlags().testFlag(Qt::Tool));
    // 220/255 is about 0.863; the tolerance of 0.01 leaves room for rounding to steps of 1/255.
    EXPECT_NEAR(dialog_->windowOpacity(), 220.0 / 255.0, 0.01);
    EXPECT_EQ(dialog_->size(), QSize(649, 409));
    // A reference to the form's own table, so switching gv below changes both what the dialog
    // shows and what is expected of it.
    const texts::StringTable& table = form_->context().texts;
    struct Case {
        int language;
        const char* cancel;
        const char* apply;
    };
    for (const Case& c : {Case{texts::kLanguageEnglish, "Cancel", "Apply"},
                          Case{texts::kLanguageRussian, "Отмена", "Применить"}}) {
        SCOPED_TRACE(c.language);
        // Set while the dialog is hidden, because the captions take up the language at the next
        // showing.
        form_->context().texts.gv = static_cast<std::uint8_t>(c.language);
        Open();
        EXPECT_EQ(dialog_->windowTitle().toStdString(), table.Text(83));
        EXPECT_EQ(dialog_->GroupBox1->title().toStdString(), table.Text(103));
        EXPECT_EQ(dialog_->RadioButton2->text().toStdString(), table.Text(105));
        EXPECT_EQ(dialog_->Label1->text().toStdString(), table.Text(110));
        // The title holds a "&" ("Drag & drop"), which must show as it stands, not as the mark
        // of a shortcut: it is doubled, and no single "&" is left.
        const QString title = dialog_->GroupBox2->title();
        // Undoing the doubling must give the table's text back: "Drag && drop" becomes "Drag &
        // drop".
        EXPECT_EQ(QString(title).replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString(),
                  table.Text(115));
        EXPECT_FALSE(QString(title).remove(QStringLiteral("&&")).contains(QLatin1Char('&')));
        EXPECT_EQ(dialog_->CheckBox5->text().toStdString(), table.Text(119));
        EXPECT_EQ(dialog_->Button1->text(), QStringLiteral("OK"));
        EXPECT_EQ(dialog_->Button2->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(dialog_->Button3->text(), QString::fromUtf8(c.apply));
        EXPECT_EQ(dialog_->focusWidget(), dialog_->Button1);
        dialog_->Button2->click();
    }
    // The last round was Russian, and the hidden dialog keeps its captions. The literal pins the
    // wording itself, where the checks above only compare with the table.
    EXPECT_EQ(dialog_->GroupBox1->title().toStdString(), "Отображение файлов");
}

TEST_F(SettingsDialogTest, OkWithoutChangesRewritesTheDisplayKeysWithTheSameValues) {
    // ShowWH=7 is neither 0 nor 1: it ticks CheckBox1 and is stored back as 1. ShowSizeFiles is
    // left out so that its default shows and is then written as 1.
    WriteSettings(
        "[SettingsState]\nShowAllFiles=0\nShowWH=7\nShowPriznak=0\nShowIcons=0\n"
        "typeN_=2\nT_OP_DRAGDROP=1\naccountsubdir=0\n");
    StartSettings();
    Open();
    EXPECT_TRUE(dialog_->RadioButton2->isChecked());
    EXPECT_TRUE(dialog_->CheckBox1->isChecked());
    EXPECT_FALSE(dialog_->CheckBox2->isChecked());
    EXPECT_TRUE(dialog_->CheckBox3->isChecked());  // absent: true
    EXPECT_FALSE(dialog_->CheckBox4->isChecked());
    // typeN_=2 picks RadioButton7, and T_OP_DRAGDROP=1 picks RadioButton4 below.
    EXPECT_TRUE(dialog_->RadioButton7->isChecked());
    EXPECT_TRUE(dialog_->RadioButton4->isChecked());
    EXPECT_FALSE(dialog_->CheckBox5->isChecked());
    // Filling the controls changed them from their unset states: Apply is offered.
    EXPECT_TRUE(dialog_->Button3->isEnabled());

    dialog_->Button1->click();
    EXPECT_FALSE(dialog_->isVisible());
    // Read from the file while the main window is still open, so OK itself must have saved the
    // values rather than the shutdown.
    const std::string text = SettingsText();
    for (const char* line : {"ShowAllFiles=0", "ShowWH=1", "ShowPriznak=0", "ShowSizeFiles=1",
                             "ShowIcons=0", "typeN_=2", "T_OP_DRAGDROP=1", "accountsubdir=0"})
        EXPECT_TRUE(Holds(text, line)) << line << "\n" << text;
    // This menu item shows the opposite of ShowAllFiles: checked while the setting is 0.
    EXPECT_TRUE(form_->menu().F122->isChecked());
    // The settings written above had no such section; hiding the dialog added it with the window's
    // position.
    EXPECT_TRUE(Holds(text, "[SettingsWindowState]"));
}

// Rows hold the name without its extension, so the file notes.txt is looked for as "notes".
bool Lists(const panels::FilesPanel& panel, const std::string& name) {
    for (const panels::PanelRow& row : panel.rows())
        if (row.name == name) return true;
    return false;
}

TEST_F(SettingsDialogTest, ApplyTakesTheChoicesAndStaysOpenCancelAndEscDoNot) {
    // Made before the start, so the first listing of both panels already contains it.
    MakeFile("C:\\notes.txt");
    StartSettings();
    ASSERT_EQ(form_->FP1()->path(), "C:\\");
    ASSERT_EQ(form_->FP2()->path(), "C:\\");
    // The starting state for the checks after Apply: the missing row means something only if it
    // was there before.
    ASSERT_TRUE(Lists(*form_->FP1(), "notes"));
    ASSERT_TRUE(Lists(*form_->FP2(), "notes"));
    Open();
    // The second showing of unchanged settings changes no control.
    dialog_->Button2->click();
    Open();
    EXPECT_FALSE(dialog_->Button3->isEnabled());

    dialog_->CheckBox1->setChecked(false);
    // RadioButton2 stands for ShowAllFiles=0 and RadioButton6 for typeN_=1, as the checks after
    // Apply confirm.
    dialog_->RadioButton2->setChecked(true);
    dialog_->RadioButton6->setChecked(true);
    EXPECT_TRUE(dialog_->Button3->isEnabled());
    dialog_->Button3->click();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_FALSE(dialog_->Button3->isEnabled());
    // A reference to the live settings, so the checks in the loop below see later changes without
    // fetching them again.
    const settings::AppSettings& s = form_->context().settings;
    EXPECT_FALSE(s.ShowWH);
    EXPECT_FALSE(s.ShowAllFiles);
    EXPECT_EQ(s.typeN_, 1);
    // Apply stores the values at once and does not leave them to OK or to the closing of the
    // dialog.
    EXPECT_EQ(Stored("SettingsState", "ShowWH"), "0");
    EXPECT_EQ(Stored("SettingsState", "typeN_"), "1");
    EXPECT_TRUE(form_->menu().F122->isChecked());
    // Both panels are listed again: only the files the program can translate remain.
    ProcessEvents();
    EXPECT_FALSE(Lists(*form_->FP1(), "notes"));
    EXPECT_FALSE(Lists(*form_->FP2(), "notes"));

    // Changes then Cancel, changes then Esc: nothing is taken.
    for (const char* how : {"cancel", "esc"}) {
        SCOPED_TRACE(how);
        // Both controls are set against the applied values, so a choice taken by mistake would
        // turn ShowWH or ShowAllFiles true.
        dialog_->CheckBox1->setChecked(true);
        dialog_->RadioButton1->setChecked(true);
        if (std::string(how) == "cancel")
            dialog_->Button2->click();
        else
            Key(dialog_.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog_->isVisible());
        EXPECT_FALSE(s.ShowWH);
        EXPECT_FALSE(s.ShowAllFiles);
        EXPECT_EQ(Stored("SettingsState", "ShowWH"), "0");
        EXPECT_TRUE(form_->menu().F122->isChecked());
        // Opens the dialog for the next round and shows that the controls are filled from the
        // settings again: the tick dropped a moment ago is gone.
        Open();
        EXPECT_FALSE(dialog_->CheckBox1->isChecked());
    }
}

TEST_F(SettingsDialogTest, EnterOnACheckBoxIsOk) {
    StartSettings();
    Open();
    dialog_->CheckBox3->setFocus(Qt::TabFocusReason);
    dialog_->CheckBox3->click();
    // Read after the click instead of assumed, so the test holds whatever the default is. Enter
    // must confirm without toggling the box once more, so the stored value has to equal this one.
    const bool shown = dialog_->CheckBox3->isChecked();
    Key(dialog_->CheckBox3, Qt::Key_Return);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(form_->context().settings.ShowSizeFiles, shown);
    EXPECT_EQ(Stored("SettingsState", "ShowSizeFiles"), shown ? "1" : "0");
}

TEST_F(SettingsDialogTest, AnUnknownFrameNumberingChecksNoButtonAndIsKept) {
    // No button stands for 7 or 5. OK must then write the old value back, not replace it with that
    // of some button.
    WriteSettings("[SettingsState]\ntypeN_=7\nT_OP_DRAGDROP=5\n");
    StartSettings();
    Open();
    for (QRadioButton* r : {dialog_->RadioButton3, dialog_->RadioButton4, dialog_->RadioButton5,
                            dialog_->RadioButton6, dialog_->RadioButton7})
        EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
    dialog_->Button1->click();
    EXPECT_EQ(Stored("SettingsState", "typeN_"), "7");
    EXPECT_EQ(Stored("SettingsState", "T_OP_DRAGDROP"), "5");
    // The buttons still work as one group afterwards.
    Open();
    // Qt lets the checked button of an exclusive group be unchecked only while exclusivity is
    // lifted. If it stayed lifted, RadioButton5 would remain checked beside RadioButton6.
    dialog_->RadioButton5->setChecked(true);
    dialog_->RadioButton6->setChecked(true);
    EXPECT_FALSE(dialog_->RadioButton5->isChecked());
}

TEST_F(SettingsDialogTest, TheDecodeBoundIsReadAtStartShownAndTakenOnlyAsAWholeNumber) {
    // The decode bound belongs to the whole process, so it would carry over into later tests. A
    // destructor puts it back even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { SetMaxDecodedPixels(kDefaultMaxDecodedPixels); }
    } restore;
    // 6000000000 is above 4294967295, the largest 32-bit value, so reading, keeping and showing it
    // all need 64 bits.
    WriteSettings("[SettingsState]\nMaxDecodedPixels=6000000000\n");
    StartSettings();
    // Already in force before the dialog is first opened: the main window applies it at its start.
    EXPECT_EQ(MaxDecodedPixels(), 6'000'000'000u);
    form_->context().texts.gv = texts::kLanguageRussian;
    Open();
    EXPECT_EQ(dialog_->Label3->text().toStdString(), form_->context().texts.Text(330));
    EXPECT_EQ(dialog_->Label3->buddy(), dialog_->Edit1);
    EXPECT_EQ(dialog_->Edit1->text(), QStringLiteral("6000000000"));

    // Neither an empty field nor a leading 0 is a bound: OK and Apply wait for one.
    dialog_->Edit1->setFocus(Qt::TabFocusReason);
    // With everything selected, one Backspace empties the field.
    dialog_->Edit1->selectAll();
    Key(dialog_->Edit1, Qt::Key_Backspace);
    // Typed as a key, because QLineEdit applies its validator to typed input but not to setText.
    // The 0 is turned away and the field stays empty.
    Type(dialog_->Edit1, QStringLiteral("0"));
    EXPECT_EQ(dialog_->Edit1->text(), QString());
    EXPECT_FALSE(dialog_->Button1->isEnabled());
    EXPECT_FALSE(dialog_->Button3->isEnabled());
    // Zeros are refused only at the front: after the 4 they are accepted.
    Type(dialog_->Edit1, QStringLiteral("40000"));
    EXPECT_TRUE(dialog_->Button1->isEnabled());
    ASSERT_TRUE(dialog_->Button3->isEnabled());
    dialog_->Button3->click();
    // Apply has to reach three places: the settings in memory, the stored key and the decoder's
    // own bound.
    EXPECT_EQ(form_->context().settings.MaxDecodedPixels, 40000u);
    EXPECT_EQ(Stored("SettingsState", "MaxDecodedPixels"), "40000");
    EXPECT_EQ(MaxDecodedPixels(), 40000u);

    // Cancel leaves the bound as it was.
    Type(dialog_->Edit1, QStringLiteral("9"));
    dialog_->Button2->click();
    EXPECT_EQ(MaxDecodedPixels(), 40000u);
    Open();
    EXPECT_EQ(dialog_->Edit1->text(), QStringLiteral("40000"));
}

TEST_F(SettingsDialogTest, ThePositionIsWrittenOnEveryHidingAndRestoredAtTheNextShowing) {
    WriteSettings("[SettingsWindowState]\nTop=40\nLeft=70\n");
    StartSettings();
    Open();
    // Left is the x and Top the y coordinate, hence (70, 40) from Top=40 and Left=70.
    EXPECT_EQ(dialog_->pos(), QPoint(70, 40));
    dialog_->move(120, 90);
    Key(dialog_.get(), Qt::Key_Escape);
    EXPECT_EQ(Stored("SettingsWindowState", "Top"), "90");
    EXPECT_EQ(Stored("SettingsWindowState", "Left"), "120");
    // The dialog is hidden now, so this move is not stored; the next showing must use the stored
    // 120 and 90 and not stay at (0, 0).
    dialog_->move(0, 0);
    Open();
    EXPECT_EQ(dialog_->pos(), QPoint(120, 90));
}

TEST_F(AppTest, MenuItemsShowTheSettingsDialogAndTheAboutBoxWithoutWaiting) {
    app::ProgramForms forms;
    forms.Form1->show();
    ProcessEvents();
    panels::FilesPanel& current = *forms.Form1->context().Active();
    // The cursor shows while the panel has the focus, so it is put there first; its disappearance
    // below then shows that the dialog took the focus over.
    current.Focus();
    ASSERT_TRUE(current.cursorShown());
    // The dialog is not modal, so trigger() returns at once and the checks can follow directly,
    // without WhenShown.
    forms.Form1->menu().N4->trigger();
    EXPECT_TRUE(forms.Settings->isVisible());
    EXPECT_FALSE(forms.Settings->isModal());
    EXPECT_FALSE(current.cursorShown());
    forms.Settings->Button1->click();
    EXPECT_FALSE(forms.Settings->isVisible());

    forms.Form1->menu().N19->trigger();
    EXPECT_TRUE(forms.AboutBox->isVisible());
    EXPECT_FALSE(forms.AboutBox->isModal());
    EXPECT_EQ(forms.AboutBox->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(forms.AboutBox->ProductName->text(), QStringLiteral("Texorel"));
    EXPECT_EQ(forms.AboutBox->Version->text(), QStringLiteral("Version 2.1(tm)"));
    EXPECT_TRUE(forms.AboutBox->OKButton->isDefault());
    forms.AboutBox->OKButton->click();
    EXPECT_FALSE(forms.AboutBox->isVisible());
    EXPECT_EQ(forms.AboutBox->result(), app::kResultOk);
    // The window belongs to `forms`, so it is closed here as Stop would do it, with its events run
    // before `forms` goes out of scope.
    forms.Form1->close();
    ProcessEvents();
}

// --- the drive chooser ---

TEST(Form2, ListsTheDrivesAndEndsWithTheChosenLetterOrCancel) {
    WidgetApp();
    // Provides drives C and D, which are the two entries expected in the list.
    TempDrives drives;
    for (int language : {texts::kLanguageRussian, texts::kLanguageEnglish}) {
        SCOPED_TRACE(language);
        const texts::StringTable table = Table(language);
        app::TForm2 dialog(table);
        EXPECT_EQ(dialog.size(), QSize(414, 148));
        EXPECT_NEAR(dialog.windowOpacity(), 220.0 / 255.0, 0.01);
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
        int result = RunModal(dialog, [&] {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Texorel v.2.1"));
            EXPECT_EQ(dialog.Label1->text().toStdString(), table.Text(70));
            EXPECT_EQ(dialog.Label2->text().toStdString(), table.Text(71));
            EXPECT_EQ(dialog.Button1->text(), QStringLiteral("OK"));
            // The same word in both rounds: this caption does not follow the language, unlike the
            // Cancel button of the name dialogs.
            EXPECT_EQ(dialog.Button2->text(), QStringLiteral("Cancel"));
            EXPECT_EQ(dialog.focusWidget(), dialog.Button1);
            ASSERT_EQ(dialog.DriveComboBox1->count(), 2);
            EXPECT_EQ(dialog.DriveComboBox1->itemText(0), QStringLiteral("C:\\"));
            EXPECT_EQ(dialog.DriveComboBox1->itemText(1), QStringLiteral("D:\\"));
            dialog.DriveComboBox1->setCurrentIndex(1);
            dialog.Button1->click();
        });
        // The modal result is the character code of the chosen drive letter: entry 1, "D:\", ends
        // the dialog with 'D', which is 68.
        EXPECT_EQ(result, 'D');
        result = RunModal(dialog, [&] {
            // The previous choice is offered again.
            EXPECT_EQ(dialog.DriveComboBox1->currentText(), QStringLiteral("D:\\"));
            // Esc is sent to the drive list, not to the dialog, and still has to cancel.
            Key(dialog.DriveComboBox1, Qt::Key_Escape);
        });
        EXPECT_EQ(result, kResultCancel);
        result = RunModal(dialog, [&] { dialog.Button2->click(); });
        EXPECT_EQ(result, kResultCancel);
    }
}

TEST(Form2, WithoutAnyDriveOnlyCancelRemains) {
    WidgetApp();
    TempDrives drives;
    ::setenv("TEXOREL_DRIVES", ";", 1);  // set, but naming no drive
    // Has to come before the dialog is built and shown, so that it meets the empty drive list.
    platform::ReloadDrives();
    const texts::StringTable table = Table(texts::kLanguageEnglish);
    app::TForm2 dialog(table);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.DriveComboBox1->count(), 0);
        EXPECT_FALSE(dialog.Button1->isEnabled());
        // A click on a disabled button does nothing. The dialog has no letter to end with, so it
        // must still be open afterwards.
        dialog.Button1->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.Button2->click();
    });
    EXPECT_EQ(result, kResultCancel);
}

QToolButton* DriveButton(panels::FilesPanel& panel, const char* root) {
    // Hidden buttons are passed over, since a user could not click them. A miss is recorded as a
    // failure of the test and gives null.
    for (QToolButton* b : panel.controls().driveArea->findChildren<QToolButton*>())
        if (b->isVisible() && b->text() == QString::fromLatin1(root)) return b;
    ADD_FAILURE() << "no button " << root;
    return nullptr;
}

// The main window's drive bar asks through the drive chooser: Esc keeps the panel where it is,
// a ready drive chosen moves the panel there.
TEST_F(AppTest, ADriveWithoutMediaShowsTheDriveChooserModally) {
    // C and D keep their directories; E points to a directory that is never created, which makes
    // it a drive without media.
    const std::string drives = "C=" + TempDrives::Native("C:\\") +
                               ";D=" + TempDrives::Native("D:\\") + ";E=" + workDir() + "/no-card";
    ::setenv("TEXOREL_DRIVES", drives.c_str(), 1);
    platform::ReloadDrives();
    MakeFile("C:\\Work\\a.txt");
    // Starts the left panel in a subdirectory, so that staying after Esc can be told from a jump
    // to the root of C.
    WriteSettings("[Window1State]\nPathP1=C:\\Work\\\nPathP2=C:\\\n");
    {
        app::ProgramForms forms;
        forms.Form1->show();
        ProcessEvents();
        panels::FilesPanel& left = *forms.Form1->FP1();
        ASSERT_EQ(left.path(), "C:\\Work\\");

        int shown = 0;
        // Arms one answer for the next showing of the chooser. `user` is captured by value because
        // the callback runs after this call has returned; the counter proves that the chooser
        // really opened.
        const auto answer = [&](const std::function<void()>& user) {
            WhenShown(*forms.Form2, [&, user] {
                ++shown;
                user();
            });
        };
        // Armed before the click, which does not return while the modal chooser is open.
        answer([&] { Key(forms.Form2.get(), Qt::Key_Escape); });
        DriveButton(left, "E:\\")->click();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(left.path(), "C:\\Work\\");

        answer([&] {
            // The entries are in letter order, so index 1 is D.
            forms.Form2->DriveComboBox1->setCurrentIndex(1);
            forms.Form2->Button1->click();
        });
        DriveButton(left, "E:\\")->click();
        EXPECT_EQ(shown, 2);
        // The button clicked was E, but the panel follows the drive chosen in the dialog.
        EXPECT_EQ(left.path(), "D:\\");
        forms.Form1->close();
        ProcessEvents();
    }
}

}  // namespace
}  // namespace texorel::test
