// The controls of one half of the main window that a file panel draws into and listens to. The
// main form owns them; each keeps its designer name as its objectName.
#pragma once

#include <array>

class QLabel;
class QPushButton;
class QWidget;

namespace texorel::panels {

class HeaderCell;
class PaintBox;

struct PanelControls {
    QWidget* half = nullptr;               // Panel1 / Panel2
    QWidget* topBar = nullptr;             // Panel4 / Panel5: drive area and the two buttons
    QWidget* driveArea = nullptr;          // Panel33 / Panel34
    QWidget* buttonHolder = nullptr;       // Panel32 / Panel35
    QPushButton* rootButton = nullptr;     // BitBtn1 / BitBtn3: "/"
    QPushButton* upButton = nullptr;       // BitBtn2 / BitBtn4: ".."
    QWidget* infoBlock = nullptr;          // Panel6 / Panel7
    QLabel* freeSpaceLine = nullptr;       // Label2 / Label4
    QLabel* pathLine = nullptr;            // Label3 / Label5
    QWidget* headerBar = nullptr;          // Panel8 / Panel15
    std::array<HeaderCell*, 5> headers{};  // Panel9..Panel13 / Panel16..Panel20
    QWidget* rowsArea = nullptr;           // Panel14 / Panel21
    PaintBox* paintBox = nullptr;          // PaintBox1 / PaintBox2
    QWidget* scrollTrack = nullptr;        // Panel22 / Panel23
    QWidget* scrollThumb = nullptr;        // Panel24 / Panel27
    QWidget* scrollUp = nullptr;           // Panel25 / Panel28
    QWidget* scrollDown = nullptr;         // Panel26 / Panel29
    QLabel* statusLine = nullptr;          // Panel31 / Panel30
};

// Creates the controls of one half inside `half` (the caller names it Panel1 or Panel2) under
// their designer names, with their fonts, colours and layout: top bar, free-space and path
// block, header of five columns, the rows paint box with its scroll bar at the right, status
// line. panelIndex 0 is the left half, 1 the right.
PanelControls BuildPanelHalf(QWidget* half, int panelIndex);

}  // namespace texorel::panels
