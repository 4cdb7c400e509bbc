// Marking and unmarking a panel's rows by typed masks, inverting the marks, and the keypad's +,
// - and * that run them: files by file masks, directories only by masks with a trailing "\",
// images of an MMP file by their names, ".." never.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;

// The marked rows as "name.type" ("name" for a directory, an image or a file without a type).
std::set<std::string> Marked(const FilesPanel& panel) {
    std::set<std::string> marked;
    for (const panels::PanelRow& row : panel.rows()) {
        if (row.flags[0] != 'Y') continue;
        const bool plain = row.type.empty() || row.type == "<DIR>" || panel.inContainer();
        marked.insert(plain ? row.name : row.name + "." + row.type);
    }
    return marked;
}

int RowOf(const FilesPanel& panel, const std::string& name) {
    for (std::size_t i = 0; i < panel.rows().size(); ++i)
        if (panel.rows()[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << name;
    return 0;
}

// A key as the window system delivers it, with the text it types.
void Key(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (!window.windowHandle()) window.winId();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers, text);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    ProcessEvents();
}

// Counts the presses that reach one widget: a key the panels consume never does.
class PressCounter : public QObject {
  public:
    explicit PressCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++count;
        return false;
    }
};

// C:\Pics\ holds files, directories (one named like an image file) and an MMP file.
class MarkByMask : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name :
             {"photo.png", "Wall_a.PNG", "wall_b.jpg", "readme", "notes.txt", "Текстура.png"})
            TempDrives::Write(std::string("C:\\Pics\\") + name, {'x'});
        for (const char* name : {"Sub", "wallpapers", "Img.png"})
            fs::create_directories(TempDrives::Native(std::string("C:\\Pics\\") + name));
        TempDrives::Write("C:\\Pics\\Maps.mmp",
                          MmpBytes({{.name = "wall"}, {.name = "Wall2"}, {.name = "roof"}}));
        host_ = std::make_unique<PanelHost>();
        host_->context().askMarkMask = [this](bool mark) {
            asked_.push_back(mark);
            return answer_;
        };
        host_->ShowPaths("C:\\Pics\\", "D:\\");
        host_->left().Focus();
    }
    FilesPanel& panel() { return host_->left(); }
    void Press(int key, const QString& text) {
        Key(host_->window(), key, Qt::KeypadModifier, text);
    }

    TempDrives drives_;
    std::unique_ptr<PanelHost> host_;
    std::optional<std::string> answer_;
    std::vector<bool> asked_;
};

TEST_F(MarkByMask, MasksMarkTheMatchingFilesDirectoriesAndImages) {
    struct Case {
        const char* masks;
        std::set<std::string> marked;
    };
    const Case folder[] = {
        {"*.png", {"photo.png", "Wall_a.PNG", "Текстура.png"}},  // not the directory Img.png
        {"WALL*", {"Wall_a.PNG", "wall_b.jpg"}},                 // not the directory wallpapers
        {"*\\", {"Sub", "wallpapers", "Img.png"}},               // not ".."
        {"wall*\\", {"wallpapers"}},
        {"*.jpg;*.TXT", {"wall_b.jpg", "notes.txt"}},
        {"  *.jpg ;  ; sub\\ ", {"wall_b.jpg", "Sub"}},
        {"*.*",
         {"photo.png", "Wall_a.PNG", "wall_b.jpg", "readme", "notes.txt", "Текстура.png",
          "Maps.mmp"}},
        {"ТЕКСТУРА.*", {"Текстура.png"}},
        {"maps.MMP", {"Maps.mmp"}},
        {"*.gif", {}},
        {"", {}},
    };
    for (const Case& c : folder) {
        SCOPED_TRACE(c.masks);
        panel().UnselectAll();
        EXPECT_EQ(panel().MarkByMask(c.masks, true), static_cast<int>(c.marked.size()));
        EXPECT_EQ(Marked(panel()), c.marked);
    }

    ASSERT_TRUE(panel().EnterContainer(RowOf(panel(), "Maps")));
    const Case images[] = {
        {"wall*", {"wall", "Wall2"}},
        {"r?of; *2", {"roof", "Wall2"}},
        {"*", {"wall", "Wall2", "roof"}},
        {"*\\", {}},  // ".." is the only directory here
    };
    for (const Case& c : images) {
        SCOPED_TRACE(c.masks);
        panel().UnselectAll();
        panel().MarkByMask(c.masks, true);
        EXPECT_EQ(Marked(panel()), c.marked);
    }
}

TEST_F(MarkByMask, UnmarkingAndInvertingLeaveTheOtherRowsAndParentAlone) {
    panel().SelectAllObjects();
    EXPECT_EQ(panel().MarkByMask("*.png; w*\\", false), 4);
    EXPECT_EQ(Marked(panel()), (std::set<std::string>{"Sub", "Img.png", "wall_b.jpg", "readme",
                                                      "notes.txt", "Maps.mmp"}));

    panel().UnselectAll();
    panel().MarkByMask("*.png", true);
    panel().InvertMarks();
    EXPECT_EQ(Marked(panel()), (std::set<std::string>{"Sub", "wallpapers", "Img.png", "wall_b.jpg",
                                                      "readme", "notes.txt", "Maps.mmp"}));
    EXPECT_EQ(panel().rows()[0].flags[0], 'N');  // ".."
    panel().InvertMarks();
    EXPECT_EQ(Marked(panel()), (std::set<std::string>{"photo.png", "Wall_a.PNG", "Текстура.png"}));
    // The status line counts the new marks at once.
    EXPECT_TRUE(panel().controls().statusLine->text().contains(QStringLiteral(" in 3 of 10 ")))
        << panel().controls().statusLine->text().toStdString();
}

TEST_F(MarkByMask, TheKeypadKeysAskMarkUnmarkAndInvertAndAreConsumed) {
    QWidget* focus = host_->window().focusWidget();
    ASSERT_NE(focus, nullptr);
    PressCounter reached(focus);

    answer_ = "*.png";
    Press(Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_EQ(asked_, std::vector<bool>{true});
    EXPECT_EQ(Marked(panel()), (std::set<std::string>{"photo.png", "Wall_a.PNG", "Текстура.png"}));
    EXPECT_TRUE(panel().cursorShown());  // the frame is back after the question

    answer_ = "photo*";
    Press(Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(asked_, (std::vector<bool>{true, false}));
    EXPECT_EQ(Marked(panel()), (std::set<std::string>{"Wall_a.PNG", "Текстура.png"}));

    // A cancelled question marks nothing.
    answer_.reset();
    Press(Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_EQ(asked_.size(), 3u);
    EXPECT_EQ(Marked(panel()), (std::set<std::string>{"Wall_a.PNG", "Текстура.png"}));

    Press(Qt::Key_Asterisk, QStringLiteral("*"));
    EXPECT_EQ(Marked(panel()).size(), 8u);  // the nine rows but "..", less the two
    EXPECT_EQ(asked_.size(), 3u);
    EXPECT_EQ(reached.count, 0);

    // The same characters off the keypad are no commands and reach the widget.
    const std::set<std::string> before = Marked(panel());
    Key(host_->window(), Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    Key(host_->window(), Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    Key(host_->window(), Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    EXPECT_EQ(asked_.size(), 3u);
    EXPECT_EQ(Marked(panel()), before);
    EXPECT_EQ(reached.count, 3);
}

TEST_F(MarkByMask, InTheInlineEditorTheKeypadKeysTypeTheirCharacters) {
    panel().MoveCursorTo(RowOf(panel(), "photo"));
    panel().BeginInlineRename();
    QLineEdit* editor = panel().renameEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasFocus());
    ProcessEvents();  // the editor selects its text once it has the focus
    editor->setText(QString());
    Press(Qt::Key_Plus, QStringLiteral("+"));
    Press(Qt::Key_Asterisk, QStringLiteral("*"));
    Press(Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(editor->text(), QStringLiteral("+*-"));
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(Marked(panel()).empty());
}

}  // namespace
}  // namespace texorel::test
