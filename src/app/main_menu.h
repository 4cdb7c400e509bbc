// The main menu of the main window, MainMenu1: every item under its designer name (the QAction
// of an item, and the QMenu of a submenu as well, carry that name as their objectName), in menu
// order. The items have no keyboard shortcuts of their own: the key names in their captions are
// served by the panels' key handling.
#pragma once

#include "texts/string_table.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace texorel::app {

struct MainMenu {
    QMenuBar* MainMenu1 = nullptr;

    // "File"
    QMenu* N1 = nullptr;
    QMenu* N15 = nullptr;  // "Create"
    QAction* MMP2 = nullptr;
    QAction* N16 = nullptr;
    QAction* N27 = nullptr;
    QAction* N17 = nullptr;
    // "Commands"
    QMenu* N2 = nullptr;
    QAction* N9 = nullptr;
    QAction* F61 = nullptr;
    QAction* F81 = nullptr;
    QAction* SHIFTF8SHIFTDEL1 = nullptr;
    QAction* N22 = nullptr;  // separator
    QAction* N10 = nullptr;
    QAction* Alpha2 = nullptr;
    QAction* N23 = nullptr;  // separator
    QAction* Alpha1 = nullptr;
    QAction* N13 = nullptr;
    QAction* N14 = nullptr;
    QAction* N24 = nullptr;  // separator
    QAction* CTRLA1 = nullptr;
    QAction* F111 = nullptr;
    QAction* F121 = nullptr;
    // Marking by masks (Num +), unmarking by masks (Num -), inverting the marks (Num *).
    QAction* SelectMask1 = nullptr;
    QAction* UnselectMask1 = nullptr;
    QAction* InvertMarks1 = nullptr;
    QAction* N25 = nullptr;  // separator
    QAction* CTRLU1 = nullptr;
    QAction* CTRLF31 = nullptr;
    QAction* CTRLF41 = nullptr;
    // The viewer (F3) and the quick view in the other panel (Ctrl-Q).
    QAction* F31 = nullptr;
    QAction* CTRLQ1 = nullptr;
    QAction* N26 = nullptr;  // separator
    QAction* N8 = nullptr;
    // "Configuration"
    QMenu* N3 = nullptr;
    QMenu* N11 = nullptr;  // target coding: N81, N241, N321 form one radio group
    QAction* N81 = nullptr;
    QAction* N241 = nullptr;
    QAction* N321 = nullptr;
    QMenu* N5 = nullptr;  // language: N6, N7 form one radio group
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N4 = nullptr;
    QAction* N21 = nullptr;   // separator
    QAction* F122 = nullptr;  // F122 and N20 form one radio group
    QAction* N20 = nullptr;
    // "?"
    QMenu* N12 = nullptr;
    QAction* N18 = nullptr;
    QAction* N19 = nullptr;

    QActionGroup* targetBitsGroup = nullptr;
    QActionGroup* fileFilterGroup = nullptr;
    QActionGroup* languageGroup = nullptr;
};

// Builds MainMenu1 as the window's menu bar. The captions are empty until ApplyMenuCaptions, but
// for "?" and the separators, which keep their design captions.
MainMenu BuildMainMenu(QMainWindow* window);

// Every caption that follows the language, from the texts of the current language.
void ApplyMenuCaptions(const MainMenu& menu, const texts::StringTable& table);

}  // namespace texorel::app
