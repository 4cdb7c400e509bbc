// Marking by masks in the window program: the Commands items in both languages acting on the
// current panel, and the mask dialog that the keypad's + and - bring up, with its remembered
// masks, its default button and its cancelling.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/mark_mask_dialog.h"
#include "app/program_forms.h"
#include "app_fixture.h"
#include "panels/files_panel.h"
#include "support/modal_watch.h"
#include "support/widget_app.h"
#include "texts/string_table.h"

namespace texorel::test {
namespace {

std::string Marks(const panels::FilesPanel& panel) {
    std::string letters;
    for (const panels::PanelRow& row : panel.rows())
        letters += row.flags[0];
    return letters;
}

// C:\Dir\ lists "..", Sub, b.bmp and a.txt.
class MarkItems : public AppTest {
  protected:
    MarkItems() {
        MakeFile("C:\\Dir\\Sub\\x.txt");
        MakeFile("C:\\Dir\\a.txt");
        MakeFile("C:\\Dir\\b.bmp");
    }
};

TEST_F(MarkItems, MarkItemsStandUnderCommandsInBothLanguagesAndActOnTheCurrentPanel) {
    WriteSettings("[Window1State]\nPathP1=C:\\Dir\\\nPathP2=C:\\Dir\\\nNactP=1\n");
    auto form = Start();
    const app::MainMenu& menu = form->menu();
    struct Caption {
        QAction* item;
        const char* russian;
        const char* english;
    };
    const Caption captions[] = {
        {menu.SelectMask1, "Выделить по маске... (Num +)", "Select by mask... (Num +)"},
        {menu.UnselectMask1, "Снять выделение по маске... (Num -)", "Unselect by mask... (Num -)"},
        {menu.InvertMarks1, "Обратить выделение (Num *)", "Invert selection (Num *)"},
    };
    for (const Caption& c : captions) {
        ASSERT_NE(c.item, nullptr);
        EXPECT_TRUE(menu.N2->actions().contains(c.item));
        EXPECT_EQ(c.item->text(), QString::fromUtf8(c.english));
    }
    menu.N7->trigger();
    for (const Caption& c : captions)
        EXPECT_EQ(c.item->text(), QString::fromUtf8(c.russian));

    std::vector<bool> asked;
    std::optional<std::string> answer = "*.TXT; sub\\";
    form->context().askMarkMask = [&](bool mark) {
        asked.push_back(mark);
        return answer;
    };
    panels::FilesPanel& right = *form->FP2();
    ASSERT_EQ(Marks(right), "NNNN");  // "..", Sub, b.bmp, a.txt
    menu.SelectMask1->trigger();
    EXPECT_EQ(Marks(right), "NYNY");
    answer = "sub\\";
    menu.UnselectMask1->trigger();
    EXPECT_EQ(Marks(right), "NNNY");
    menu.InvertMarks1->trigger();
    EXPECT_EQ(Marks(right), "NYYN");
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_EQ(Marks(*form->FP1()), "NNNN");
}

// Answers the mask dialog the next key brings up; a dialog left open is closed with a failure,
// so that a fault cannot hang the test.
void AnswerMaskDialog(const std::function<void(app::TMarkMask&)>& user) {
    WhenShown<app::TMarkMask>(user);
}

void Type(QWidget* target, int key) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

TEST_F(MarkItems, TheKeypadBringsUpTheMaskDialogWhichRemembersTheMasksOfTheRun) {
    WriteSettings("[Window1State]\nPathP1=C:\\Dir\\\nPathP2=C:\\\nNactP=0\n");
    app::ProgramForms forms;
    forms.Form1->show();
    ProcessEvents();
    panels::FilesPanel& left = *forms.Form1->FP1();
    left.Focus();
    ASSERT_EQ(Marks(left), "NNNN");  // "..", Sub, b.bmp, a.txt
    const texts::StringTable& table = forms.Form1->context().texts;
    const auto press = [&](int key) {
        KeyDown(*forms.Form1, key, Qt::KeypadModifier);
        KeyUp(*forms.Form1, key, Qt::KeypadModifier);
        ProcessEvents();
    };

    // The first showing offers every object; Enter confirms what was typed.
    AnswerMaskDialog([&](app::TMarkMask& dialog) {
        EXPECT_EQ(dialog.Label1()->text().toStdString(), table.Text(293));
        EXPECT_EQ(dialog.Button1()->text(), QStringLiteral("OK"));
        EXPECT_TRUE(dialog.Button1()->isDefault());
        EXPECT_EQ(dialog.Edit1()->text(), QStringLiteral("*.*"));
        EXPECT_EQ(dialog.Edit1()->selectedText(), QStringLiteral("*.*"));
        EXPECT_EQ(dialog.focusWidget(), dialog.Edit1());
        EXPECT_FALSE(left.cursorShown());  // the panels leave the dialog's keys alone
        dialog.Edit1()->setText(QStringLiteral("*.txt;*.bmp"));
        Type(dialog.Edit1(), Qt::Key_Return);
    });
    press(Qt::Key_Plus);
    EXPECT_EQ(Marks(left), "NNYY");
    EXPECT_TRUE(left.cursorShown());

    // Unmarking offers the masks last confirmed; Esc and Cancel change nothing.
    for (const bool byButton : {false, true}) {
        AnswerMaskDialog([&](app::TMarkMask& dialog) {
            EXPECT_EQ(dialog.Label1()->text().toStdString(), table.Text(294));
            EXPECT_EQ(dialog.Edit1()->text(), QStringLiteral("*.txt;*.bmp"));
            dialog.Edit1()->setText(QStringLiteral("*"));
            if (byButton)
                dialog.Button2()->click();
            else
                Type(dialog.Edit1(), Qt::Key_Escape);
        });
        press(Qt::Key_Minus);
        EXPECT_EQ(Marks(left), "NNYY");
    }
    EXPECT_EQ(forms.MarkMask->lastMasks(), "*.txt;*.bmp");

    AnswerMaskDialog([&](app::TMarkMask& dialog) {
        dialog.Edit1()->setText(QStringLiteral("b*"));
        dialog.Button1()->click();
    });
    press(Qt::Key_Minus);
    EXPECT_EQ(Marks(left), "NNNY");
    EXPECT_EQ(forms.MarkMask->lastMasks(), "b*");

    press(Qt::Key_Asterisk);
    EXPECT_EQ(Marks(left), "NYYN");
}

}  // namespace
}  // namespace texorel::test
