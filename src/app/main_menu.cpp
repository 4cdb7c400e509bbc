#include "app/main_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/captions.h"

namespace texorel::app {
namespace {

QAction* AddItem(QMenu* menu, const char* name, QActionGroup* group = nullptr) {
    auto* action = new QAction(menu);
    action->setObjectName(QString::fromLatin1(name));
    if (group) {
        action->setCheckable(true);
        group->addAction(action);
    }
    menu->addAction(action);
    return action;
}

// A plain line: a separator with a text would be drawn as a section heading showing it.
QAction* AddSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

QMenu* Named(QMenu* menu, const char* name) {
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Qt leaves the menu bar in its keyboard mode when a menu of it closes by Esc: the bar keeps the
// focus and an invisible current item, so the next Down would open that menu and Enter run an
// item while the keys are meant for the panels. Once a menu of the bar has closed and no other
// has opened in its place, the bar leaves that mode and gives the focus back.
void LeaveKeyboardModeWhenClosed(QMenuBar* bar, QMenu* menu) {
    QObject::connect(
        menu, &QMenu::aboutToHide, bar,
        [bar] {
            if (QApplication::activePopupWidget()) return;  // another menu took over
            if (!bar->activeAction() && bar->window()->focusWidget() != bar) return;
            // Esc is how the bar itself leaves its keyboard mode and restores the focus.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &escape);
        },
        Qt::QueuedConnection);
}

QMenu* AddMenu(QMenuBar* bar, const char* name) {
    QMenu* menu = Named(bar->addMenu(QString()), name);
    LeaveKeyboardModeWhenClosed(bar, menu);
    return menu;
}

QMenu* AddSubmenu(QMenu* parent, const char* name) {
    return Named(parent->addMenu(QString()), name);
}

QActionGroup* RadioGroup(QObject* owner) {
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    return group;
}

// The captions that follow the language, by the id of their text.
struct Caption {
    QMenu* MainMenu::*menu = nullptr;
    QAction* MainMenu::*action = nullptr;
    int id = 0;
};

constexpr Caption kCaptions[] = {
    {&MainMenu::N1, nullptr, 61},
    {&MainMenu::N2, nullptr, 62},
    {&MainMenu::N3, nullptr, 63},
    {nullptr, &MainMenu::N4, 64},
    {&MainMenu::N5, nullptr, 65},
    {nullptr, &MainMenu::N6, 66},
    {nullptr, &MainMenu::N7, 67},
    {&MainMenu::N15, nullptr, 120},
    {nullptr, &MainMenu::MMP2, 121},
    {nullptr, &MainMenu::N16, 122},
    {nullptr, &MainMenu::N17, 123},
    {nullptr, &MainMenu::N9, 124},
    {nullptr, &MainMenu::F61, 125},
    {nullptr, &MainMenu::F81, 126},
    {nullptr, &MainMenu::N10, 127},
    {nullptr, &MainMenu::Alpha2, 128},
    {nullptr, &MainMenu::Alpha1, 129},
    {nullptr, &MainMenu::N13, 130},
    {nullptr, &MainMenu::N14, 131},
    {nullptr, &MainMenu::N8, 132},
    {&MainMenu::N11, nullptr, 133},
    {nullptr, &MainMenu::N81, 145},
    {nullptr, &MainMenu::N241, 146},
    {nullptr, &MainMenu::N321, 147},
    {nullptr, &MainMenu::CTRLA1, 157},
    {nullptr, &MainMenu::F111, 158},
    {nullptr, &MainMenu::F121, 159},
    {nullptr, &MainMenu::CTRLU1, 160},
    {nullptr, &MainMenu::CTRLF31, 161},
    {nullptr, &MainMenu::CTRLF41, 162},
    {nullptr, &MainMenu::F122, 163},
    {nullptr, &MainMenu::N20, 164},
    {nullptr, &MainMenu::SHIFTF8SHIFTDEL1, 165},
    {nullptr, &MainMenu::N18, 166},
    {nullptr, &MainMenu::N19, 167},
    {nullptr, &MainMenu::N27, 168},
    {nullptr, &MainMenu::SelectMask1, 290},
    {nullptr, &MainMenu::UnselectMask1, 291},
    {nullptr, &MainMenu::InvertMarks1, 292},
    {nullptr, &MainMenu::F31, 354},
    {nullptr, &MainMenu::CTRLQ1, 355},
};

}  // namespace

MainMenu BuildMainMenu(QMainWindow* window) {
    MainMenu m;
    m.MainMenu1 = new QMenuBar(window);
    m.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    window->setMenuBar(m.MainMenu1);
    m.targetBitsGroup = RadioGroup(m.MainMenu1);
    m.fileFilterGroup = RadioGroup(m.MainMenu1);
    m.languageGroup = RadioGroup(m.MainMenu1);

    m.N1 = AddMenu(m.MainMenu1, "N1");
    m.N15 = AddSubmenu(m.N1, "N15");
    m.MMP2 = AddItem(m.N15, "MMP2");
    m.N16 = AddItem(m.N15, "N16");
    m.N27 = AddItem(m.N1, "N27");
    m.N17 = AddItem(m.N1, "N17");

    m.N2 = AddMenu(m.MainMenu1, "N2");
    m.N9 = AddItem(m.N2, "N9");
    m.F61 = AddItem(m.N2, "F61");
    m.F81 = AddItem(m.N2, "F81");
    m.SHIFTF8SHIFTDEL1 = AddItem(m.N2, "SHIFTF8SHIFTDEL1");
    m.N22 = AddSeparator(m.N2, "N22");
    m.N10 = AddItem(m.N2, "N10");
    m.Alpha2 = AddItem(m.N2, "Alpha2");
    m.N23 = AddSeparator(m.N2, "N23");
    m.Alpha1 = AddItem(m.N2, "Alpha1");
    m.N13 = AddItem(m.N2, "N13");
    m.N14 = AddItem(m.N2, "N14");
    m.N24 = AddSeparator(m.N2, "N24");
    m.CTRLA1 = AddItem(m.N2, "CTRLA1");
    m.F111 = AddItem(m.N2, "F111");
    m.F121 = AddItem(m.N2, "F121");
    m.SelectMask1 = AddItem(m.N2, "SelectMask1");
    m.UnselectMask1 = AddItem(m.N2, "UnselectMask1");
    m.InvertMarks1 = AddItem(m.N2, "InvertMarks1");
    m.N25 = AddSeparator(m.N2, "N25");
    m.CTRLU1 = AddItem(m.N2, "CTRLU1");
    m.CTRLF31 = AddItem(m.N2, "CTRLF31");
    m.CTRLF41 = AddItem(m.N2, "CTRLF41");
    m.F31 = AddItem(m.N2, "F31");
    m.CTRLQ1 = AddItem(m.N2, "CTRLQ1");
    m.N26 = AddSeparator(m.N2, "N26");
    m.N8 = AddItem(m.N2, "N8");

    m.N3 = AddMenu(m.MainMenu1, "N3");
    m.N11 = AddSubmenu(m.N3, "N11");
    m.N81 = AddItem(m.N11, "N81", m.targetBitsGroup);
    m.N241 = AddItem(m.N11, "N241", m.targetBitsGroup);
    m.N321 = AddItem(m.N11, "N321", m.targetBitsGroup);
    m.N5 = AddSubmenu(m.N3, "N5");
    m.N6 = AddItem(m.N5, "N6", m.languageGroup);
    m.N7 = AddItem(m.N5, "N7", m.languageGroup);
    m.N4 = AddItem(m.N3, "N4");
    m.N21 = AddSeparator(m.N3, "N21");
    m.F122 = AddItem(m.N3, "F122", m.fileFilterGroup);
    m.N20 = AddItem(m.N3, "N20", m.fileFilterGroup);

    m.N12 = AddMenu(m.MainMenu1, "N12");
    m.N12->setTitle(QStringLiteral("?"));
    m.N18 = AddItem(m.N12, "N18");
    m.N19 = AddItem(m.N12, "N19");
    return m;
}

void ApplyMenuCaptions(const MainMenu& menu, const texts::StringTable& table) {
    for (const Caption& caption : kCaptions) {
        const QString text = AsCaption(table.Text(caption.id));
        if (caption.menu)
            (menu.*caption.menu)->setTitle(text);
        else
            (menu.*caption.action)->setText(text);
    }
}

}  // namespace texorel::app
