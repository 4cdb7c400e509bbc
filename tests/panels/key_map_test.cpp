// The keyboard map of the panels, driven by key events delivered to the window as the window
// system delivers them: the keys without modifier, with Shift and with Ctrl, Tab and Ctrl-U once
// per press, the keys consumed and the keys let through, the translation window refusing keys,
// and the inline editor owning its keys.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "panels/dialog_operation_list_images.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;
using panels::PanelContext;

void PutFile(const std::string& program, const std::string& content = "x") {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    WriteBytes(native, std::vector<std::uint8_t>(content.begin(), content.end()));
}

// Counts the key presses that reach the widget they are meant for (the focus widget of their
// window), by key: a consumed key never does.
class WidgetKeyCounter : public QObject {
  public:
    WidgetKeyCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int Reached(int key) const {
        const auto it = counts_.find(key);
        return it == counts_.end() ? 0 : it->second;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Further deliveries of a key that nobody took go to the widget's parents.
        const QWidget* first = widget->window()->focusWidget();
        if (widget == (first ? first : widget->window()))
            ++counts_[static_cast<QKeyEvent*>(event)->key()];
        return false;
    }

  private:
    std::map<int, int> counts_;
};

class KeyMap : public ::testing::Test {
  protected:
    void SetUp() override {
        WidgetApp();
        host_ = std::make_unique<PanelHost>();
        counter_ = std::make_unique<WidgetKeyCounter>();
        keys_ = counter_.get();
        PanelContext& context = host_->context();
        context.messageBox = [this](const PanelContext::MessageRequest& request) {
            boxes_.push_back(request.text.toStdString());
            return static_cast<int>(QMessageBox::Cancel);
        };
        context.startProgram = [this](const std::string& program, const std::vector<std::string>&,
                                      const std::string&) {
            started_.push_back(program);
            return true;
        };
        context.fileFilterChanged = [this](bool showAll) { filters_.push_back(showAll); };
    }

    FilesPanel& Show(const std::string& left, const std::string& right, int active = 0) {
        host_->ShowPaths(left, right, active);
        host_->panel(active).Focus();
        return host_->panel(active);
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Chord(host_->window(), key, modifiers);
        ProcessEvents();
    }
    static int Row(const FilesPanel& panel, const std::string& name) {
        for (std::size_t i = 0; i < panel.rows().size(); ++i)
            if (panel.rows()[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    static bool Marked(const FilesPanel& panel, int row) {
        return panel.rows()[static_cast<std::size_t>(row)].flags[0] == 'Y';
    }
    static int MarkedCount(const FilesPanel& panel) {
        int count = 0;
        for (const auto& row : panel.rows())
            count += row.flags[0] == 'Y' ? 1 : 0;
        return count;
    }

    TempDrives drives_;
    std::unique_ptr<PanelHost> host_;
    std::unique_ptr<WidgetKeyCounter> counter_;
    WidgetKeyCounter* keys_ = nullptr;
    std::vector<std::string> boxes_;
    std::vector<std::string> started_;
    std::vector<bool> filters_;
};

TEST_F(KeyMap, TabMovesTheFocusFrameOncePerPressAndIsConsumed) {
    Show("C:\\", "D:\\");
    FilesPanel& left = host_->left();
    FilesPanel& right = host_->right();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(right.cursorShown());
    EXPECT_FALSE(left.cursorShown());
    EXPECT_EQ(host_->context().activePanel, 1);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(left.cursorShown());
    EXPECT_FALSE(right.cursorShown());
    EXPECT_EQ(host_->context().activePanel, 0);
    EXPECT_EQ(keys_->Reached(Qt::Key_Tab), 0);
}

TEST_F(KeyMap, CtrlUSwapsThePathsOncePerPressWhicheverPanelHasTheFrame) {
    fs::create_directories(TempDrives::Native("C:\\Left"));
    fs::create_directories(TempDrives::Native("D:\\Right"));
    for (int active : {0, 1}) {
        SCOPED_TRACE(active);
        Show("C:\\Left\\", "D:\\Right\\", active);
        Press(Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(host_->left().path(), "D:\\Right\\");
        EXPECT_EQ(host_->right().path(), "C:\\Left\\");
        EXPECT_EQ(keys_->Reached(Qt::Key_U), 0);
    }
}

TEST_F(KeyMap, PlainKeysMoveTheCursorMarkAndNavigate) {
    for (const char* name : {"a", "b", "c", "d", "e"})
        PutFile(std::string("C:\\Work\\") + name + ".png");
    PutFile("C:\\Work\\sub\\one.bin", "12345");
    PutFile("C:\\Work\\sub\\deep\\two.bin", "1234567");
    FilesPanel& panel = Show("C:\\Work\\", "D:\\");
    const int last = panel.rowCount() - 1;  // "..", "sub", five files

    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(panel.cursorRow(), 2);
    Press(Qt::Key_Up);
    EXPECT_EQ(panel.cursorRow(), 1);
    Press(Qt::Key_End);
    EXPECT_EQ(panel.cursorRow(), last);
    Press(Qt::Key_Left);
    Press(Qt::Key_Right);
    EXPECT_EQ(panel.cursorRow(), last);
    Press(Qt::Key_Home);
    EXPECT_EQ(panel.cursorRow(), 0);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(panel.cursorRow(), last);  // one page is more rows than there are
    Press(Qt::Key_PageUp);
    EXPECT_EQ(panel.cursorRow(), 0);

    // Insert marks and moves on; a second Insert on a marked row unmarks it.
    panel.MoveCursorTo(Row(panel, "a"));
    Press(Qt::Key_Insert);
    EXPECT_TRUE(Marked(panel, Row(panel, "a")));
    EXPECT_EQ(panel.cursorRow(), Row(panel, "b"));
    panel.MoveCursorTo(Row(panel, "a"));
    Press(Qt::Key_Insert);
    EXPECT_FALSE(Marked(panel, Row(panel, "a")));

    // Space marks in place and writes a directory's total size into its Size column.
    const int sub = Row(panel, "sub");
    panel.MoveCursorTo(sub);
    Press(Qt::Key_Space);
    EXPECT_TRUE(Marked(panel, sub));
    EXPECT_EQ(panel.cursorRow(), sub);
    EXPECT_EQ(panel.rows()[static_cast<std::size_t>(sub)].size, "12");
    Press(Qt::Key_Space);
    EXPECT_FALSE(Marked(panel, sub));

    Press(Qt::Key_F11);
    EXPECT_EQ(MarkedCount(panel), panel.rowCount() - 1);  // all but ".."
    Press(Qt::Key_F12);
    EXPECT_EQ(MarkedCount(panel), 0);

    // F9 shows this place in the other panel; Backspace goes up.
    Press(Qt::Key_F9);
    EXPECT_EQ(host_->right().path(), "C:\\Work\\");
    Press(Qt::Key_Backspace);
    EXPECT_EQ(panel.path(), "C:\\");
    // None of these keys is consumed.
    EXPECT_EQ(keys_->Reached(Qt::Key_Down), 2);
    EXPECT_EQ(keys_->Reached(Qt::Key_Space), 2);
    EXPECT_EQ(boxes_.size(), 0u);
}

TEST_F(KeyMap, OperationKeysAreConsumedOnlyWhenThePanelHasRows) {
    PutFile("C:\\Work\\a.png");
    // The root of an empty drive has no rows, not even "..".
    FilesPanel& empty = Show("D:\\", "C:\\Work\\");
    ASSERT_EQ(empty.rowCount(), 0);
    Press(Qt::Key_F5);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(keys_->Reached(Qt::Key_F5), 1);

    FilesPanel& panel = Show("C:\\Work\\", "D:\\");
    panel.MoveCursorTo(Row(panel, "a"));
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F8, Qt::Key_Delete}) {
        SCOPED_TRACE(key);
        boxes_.clear();
        Press(key);
        EXPECT_EQ(boxes_.size(), 1u);  // the operation's question, answered Cancel
        EXPECT_EQ(keys_->Reached(key), key == Qt::Key_F5 ? 1 : 0);
        EXPECT_TRUE(host_->context().useRecycleBin);
    }
    EXPECT_TRUE(fs::exists(TempDrives::Native("C:\\Work\\a.png")));

    // Shift-Delete deletes for good: its own question.
    boxes_.clear();
    Press(Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(host_->context().useRecycleBin);
    EXPECT_EQ(keys_->Reached(Qt::Key_Delete), 0);
}

// The modifiers are those each key event carries. A press or release that another window took
// (a menu, a dialog, another program) neither leaves a modifier held nor hides one.
TEST_F(KeyMap, ModifiersComeFromEachKeyEventNotFromEarlierPresses) {
    PutFile("C:\\Work\\a.png");
    struct Case {
        const char* what;
        int lostKey;                         // pressed here, released in another window
        Qt::KeyboardModifiers heldOnTheKey;  // what the key event of Delete says
        bool toTrash;
    };
    const Case cases[] = {
        {"Shift released in a menu", Qt::Key_Shift, Qt::NoModifier, true},
        {"Ctrl released in a dialog", Qt::Key_Control, Qt::NoModifier, true},
        {"Shift pressed in a menu", 0, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilesPanel& panel = Show("C:\\Work\\", "D:\\");
        panel.MoveCursorTo(Row(panel, "a"));
        if (c.lostKey) KeyDown(host_->window(), c.lostKey);
        boxes_.clear();
        host_->context().useRecycleBin = !c.toTrash;
        KeyDown(host_->window(), Qt::Key_Delete, c.heldOnTheKey);
        KeyUp(host_->window(), Qt::Key_Delete, c.heldOnTheKey);
        ProcessEvents();
        ASSERT_EQ(boxes_.size(), 1u);  // the delete question, answered Cancel
        EXPECT_EQ(host_->context().useRecycleBin, c.toTrash);
        // F5 is a copy again, not a Shift- or Ctrl-F5.
        boxes_.clear();
        Press(Qt::Key_F5);
        EXPECT_EQ(boxes_.size(), 1u);
    }
    EXPECT_TRUE(fs::exists(TempDrives::Native("C:\\Work\\a.png")));
}

TEST_F(KeyMap, NoKeyIsInterpretedWhileTheTranslationWindowShows) {
    PutFile("C:\\Work\\a.png");
    FilesPanel& panel = Show("C:\\Work\\", "D:\\");
    panel.MoveCursorTo(Row(panel, "a"));
    bool showing = false;
    for (int i = 0; i < 2; ++i)
        host_->panel(i).SetProgressShowing([&showing] { return showing; });

    KeyDown(host_->window(), Qt::Key_Shift);
    showing = true;
    Press(Qt::Key_F5);
    Press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(keys_->Reached(Qt::Key_F5), 1);
    EXPECT_EQ(keys_->Reached(Qt::Key_Delete), 1);
    // The release of Shift meanwhile went unseen; the next F5 is a plain F5 all the same.
    KeyUp(host_->window(), Qt::Key_Shift, Qt::ShiftModifier);
    showing = false;
    Press(Qt::Key_F5);
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(KeyMap, CtrlKeysRunTheirCommandsAndAltKeysGoToTheWindow) {
    PutFile("C:\\Work\\a.png");
    PutFile("C:\\Work\\notes.txt");
    host_->context().settings.ShowAllFiles = false;
    FilesPanel& panel = Show("C:\\Work\\", "C:\\Work\\");
    const auto lists = [](const FilesPanel& p, const std::string& name) {
        for (const auto& row : p.rows())
            if (row.name == name) return true;
        return false;
    };
    EXPECT_FALSE(lists(panel, "notes"));

    Press(Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(host_->context().settings.ShowAllFiles);
    EXPECT_TRUE(lists(host_->left(), "notes"));
    EXPECT_TRUE(lists(host_->right(), "notes"));
    Press(Qt::Key_F12, Qt::ControlModifier);
    EXPECT_FALSE(lists(host_->right(), "notes"));
    EXPECT_EQ(filters_, (std::vector<bool>{true, false}));

    Press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(panel.sortColumn(), 1);
    Press(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(panel.sortColumn(), 0);
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(MarkedCount(panel), 1);  // the image file; ".." never

    // Ctrl-T starts the editor, whose window may take the releases of T and Ctrl.
    const std::string bin = TempDrives::Native("D:\\bin");
    PutFile("D:\\bin\\gedit", "#!/bin/sh\n");
    fs::permissions(bin + "/gedit", fs::perms::owner_all);
    const ScopedEnv path("PATH", bin);
    KeyDown(host_->window(), Qt::Key_Control);
    KeyDown(host_->window(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0], bin + "/gedit");
    EXPECT_EQ(keys_->Reached(Qt::Key_T), 0);

    // Alt combinations belong to the window and its menu.
    Press(Qt::Key_F5, Qt::AltModifier);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(keys_->Reached(Qt::Key_F5), 1);

    // Without any text editor installed Ctrl-T says so.
    const ScopedEnv nowhere("PATH", TempDrives::Native("D:\\"));
    Press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("No text editor found"), std::string::npos);
}

// Ctrl and a letter key with a layout of another alphabet: the command of the physical key, as
// the X keycode in the event names it.
TEST_F(KeyMap, CtrlLetterCommandsFollowThePhysicalKeyUnderAnyLayout) {
    fs::create_directories(TempDrives::Native("C:\\Left"));
    PutFile("C:\\Left\\a.png");
    fs::create_directories(TempDrives::Native("D:\\Right"));
    const auto ctrlKey = [this](int key, quint32 scanCode) {
        QWindow* window = host_->window().windowHandle();
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, scanCode, 0, 0);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, scanCode, 0, 0);
        QCoreApplication::sendEvent(window, &release);
        ProcessEvents();
    };
    constexpr int kCyrillicGhe = 0x0413;  // on the U key of a Russian layout
    constexpr int kCyrillicEf = 0x0424;   // on the A key
    struct Case {
        const char* what;
        int key;
        quint32 scanCode;
        bool swaps;
    };
    const Case cases[] = {
        {"Cyrillic letter on the U key", kCyrillicGhe, 30, true},
        {"Latin U on another key", Qt::Key_U, 33, true},
        {"Cyrillic letter on the P key", kCyrillicGhe, 33, false},
        {"Cyrillic letter, key unknown", kCyrillicGhe, 0, false},
        {"Cyrillic letter on the Esc key", kCyrillicGhe, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilesPanel& panel = Show("C:\\Left\\", "D:\\Right\\");
        ctrlKey(c.key, c.scanCode);
        EXPECT_EQ(panel.path(), c.swaps ? "D:\\Right\\" : "C:\\Left\\");
    }
    // Ctrl and the A key marks the files.
    FilesPanel& panel = Show("C:\\Left\\", "D:\\Right\\");
    ctrlKey(kCyrillicEf, 38);
    EXPECT_EQ(MarkedCount(panel), 1);
}

// Another window of the program in front keeps every key for its own controls: Tab moves its
// focus, and neither the panels' frame nor their commands react.
TEST_F(KeyMap, KeysOfAnotherWindowOfTheProgramAreLeftToIt) {
    fs::create_directories(TempDrives::Native("C:\\Left"));
    PutFile("C:\\Left\\a.png");
    fs::create_directories(TempDrives::Native("D:\\Right"));
    FilesPanel& panel = Show("C:\\Left\\", "D:\\Right\\");
    panel.MoveCursorTo(Row(panel, "a"));
    QDialog dialog(&host_->window());
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog.show();
    dialog.activateWindow();
    first->setFocus();
    ProcessEvents();

    Chord(dialog, Qt::Key_Tab);
    ProcessEvents();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(keys_->Reached(Qt::Key_Tab), 1);
    for (int key : {Qt::Key_Delete, Qt::Key_F5, Qt::Key_Insert, Qt::Key_Down})
        Chord(dialog, key);
    Chord(dialog, Qt::Key_U, Qt::ControlModifier);
    Chord(dialog, Qt::Key_Delete, Qt::ShiftModifier);
    ProcessEvents();
    EXPECT_EQ(host_->context().activePanel, 0);
    EXPECT_TRUE(panel.cursorShown());
    EXPECT_EQ(panel.cursorRow(), Row(panel, "a"));
    EXPECT_EQ(MarkedCount(panel), 0);
    EXPECT_EQ(panel.path(), "C:\\Left\\");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(keys_->Reached(Qt::Key_Delete), 2);
    EXPECT_EQ(keys_->Reached(Qt::Key_U), 1);

    // Back in the panels' window the keys act again.
    dialog.hide();
    Press(Qt::Key_Tab);
    EXPECT_EQ(host_->context().activePanel, 1);
}

TEST_F(KeyMap, F8OnMmpImagesGoesToTheImageDeletion) {
    fs::create_directories(TempDrives::Native("C:\\Tex"));
    WriteBytes(TempDrives::Native("C:\\Tex\\Maps.MMP"),
               MmpBytes({{.name = "wall"}, {.name = "roof"}}));
    FilesPanel& panel = Show("C:\\Tex\\Maps.MMP::", "D:\\");
    panels::TDialogOperationListImages question(host_->context().texts);
    std::vector<std::string> shown;
    panel.SetOperationWindows({&question, nullptr, nullptr});
    panel.SetModalRunner([&shown](QDialog& dialog) {
        shown.push_back(dialog.metaObject()->className());
        return 2;  // cancelled
    });
    panel.MoveCursorTo(Row(panel, "roof"));
    Press(Qt::Key_F8);
    EXPECT_EQ(shown, (std::vector<std::string>{"texorel::panels::TDialogOperationListImages"}));
    EXPECT_TRUE(boxes_.empty());  // not the shell's delete question
    EXPECT_EQ(panel.rowCount(), 3);
    panel.SetOperationWindows({});
}

TEST_F(KeyMap, TheInlineEditorOwnsEveryKeyButEnterAndEsc) {
    PutFile("C:\\Work\\a.png");
    FilesPanel& panel = Show("C:\\Work\\", "D:\\");
    panel.MoveCursorTo(Row(panel, "a"));
    Press(Qt::Key_F6, Qt::ShiftModifier);
    QLineEdit* editor = panel.renameEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasFocus());

    // F5 and Tab reach the edit box and run nothing of the panels.
    for (int key : {Qt::Key_F5, Qt::Key_Home}) {
        Press(key);
        EXPECT_EQ(panel.renameEditor(), editor);
    }
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(keys_->Reached(Qt::Key_F5), 1);
    EXPECT_EQ(keys_->Reached(Qt::Key_Home), 1);

    // Enter held down (a repeat count of 2) commits nothing; Esc closes without renaming.
    editor->setText("b.png");
    KeyDown(host_->window(), Qt::Key_Return, Qt::NoModifier, 2);
    EXPECT_EQ(panel.renameEditor(), editor);
    Press(Qt::Key_Escape);
    EXPECT_EQ(panel.renameEditor(), nullptr);
    EXPECT_TRUE(fs::exists(TempDrives::Native("C:\\Work\\a.png")));
    EXPECT_TRUE(panel.cursorShown());
}

}  // namespace
}  // namespace texorel::test
