/*
 * Builds the widgets of one half of the main window and returns plain pointers to them in a
 * PanelControls. BuildPanelHalf picks a set of object names by panel index and stacks the bars,
 * the rows area and the status line in a vertical layout. Inside the rows area no layout is used:
 * RowsArea and ScrollTrack position their children themselves, once when they are handed over and
 * again on every resize. No signals are connected and no row is drawn here; that is left to the
 * holder of the pointers.
 */
#include "panels/panel_controls.h"

#include <algorithm>

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include "panels/header_cell.h"
#include "panels/paint_box.h"

namespace texorel::panels {

namespace {

constexpr int kTopBarHeight = 24;
constexpr int kBarButtonWidth = 16;
constexpr int kLineHeight = 16;
constexpr int kHeaderHeight = 16;
constexpr int kTrackWidth = 20;
constexpr int kScrollButtonSide = 18;

// The designer names of the two halves' controls, left half first.
struct HalfNames {
    const char* topBar;
    const char* driveArea;
    const char* buttonHolder;
    const char* rootButton;
    const char* upButton;
    const char* infoBlock;
    const char* freeSpaceLine;
    const char* pathLine;
    const char* headerBar;
    int firstHeader;  // PanelN of column 0; the others follow
    const char* rowsArea;
    const char* paintBox;
    const char* scrollTrack;
    const char* scrollThumb;
    const char* scrollUp;
    const char* scrollDown;
    const char* statusLine;
};

// The values are matched to the fields of HalfNames by position, and nearly all are strings, so
// two swapped names would still compile. The numbering isn't parallel: the left status line is
// Panel31, the right one Panel30.
constexpr HalfNames kNames[2] = {
    {"Panel4", "Panel33", "Panel32", "BitBtn1", "BitBtn2", "Panel6", "Label2", "Label3", "Panel8",
     9, "Panel14", "PaintBox1", "Panel22", "Panel24", "Panel25", "Panel26", "Panel31"},
    {"Panel5", "Panel34", "Panel35", "BitBtn3", "BitBtn4", "Panel7", "Label4", "Label5", "Panel15",
     16, "Panel21", "PaintBox2", "Panel23", "Panel27", "Panel28", "Panel29", "Panel30"},
};

// Fonts are asked for by the names the program was designed with; where a name is not installed
// the style hint lets the font matcher pick the nearest family without complaint.
QFont NamedFont(const char* family, QFont::StyleHint hint, int pixelSize) {
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(hint);
    // Sized in pixels, not points, so the text keeps its fit in the fixed line heights at any
    // screen resolution.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QLabel* TextLine(const char* name, QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setFixedHeight(kLineHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long path or message is cut at the edge instead of widening the half.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // QLabel guesses the format by default; a file name containing something like "<b>" would be
    // shown as markup instead of as it is spelled.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* BevelPanel(const char* name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    return panel;
}

// A label dressed as a raised button: it has no clicked signal, so a press on it can only be
// noticed as a mouse event.
QLabel* ScrollButton(const char* name, QWidget* parent, const QString& arrow) {
    auto* button = new QLabel(arrow, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFrameStyle(QFrame::Panel | QFrame::Raised);
    button->setLineWidth(1);
    button->setAlignment(Qt::AlignCenter);
    button->setAutoFillBackground(true);
    QFont font = button->font();
    font.setPixelSize(9);
    button->setFont(font);
    return button;
}

// The scroll track keeps its up button at the top and its down button at the bottom; the thumb
// between them is placed by the panel.
class ScrollTrack : public QWidget {
  public:
    ScrollTrack(const char* name, QWidget* parent) : QWidget(parent) {
        setObjectName(QString::fromLatin1(name));
        setAutoFillBackground(true);
        QPalette colours = palette();
        // Child widgets inherit this window colour, so the thumb and the arrows stand out by their
        // raised frames.
        colours.setColor(QPalette::Window, colours.color(QPalette::Midlight));
        setPalette(colours);
    }
    // Both buttons must be children of the track, since they are placed in its coordinates. They
    // are placed at once because a resize that came earlier found no buttons to move.
    void SetButtons(QWidget* up, QWidget* down) {
        up_ = up;
        down_ = down;
        PlaceButtons();
    }

  protected:
    void resizeEvent(QResizeEvent*) override { PlaceButtons(); }

  private:
    void PlaceButtons() {
        if (!up_ || !down_) return;
        // In a track 20 wide and 300 high, x is 1, the up button starts at y 1 and the down button
        // at y 281, leaving one free pixel at either end.
        const int x = (width() - kScrollButtonSide) / 2;
        up_->setGeometry(x, 1, kScrollButtonSide, kScrollButtonSide);
        down_->setGeometry(x, height() - 1 - kScrollButtonSide, kScrollButtonSide,
                           kScrollButtonSide);
    }
    QWidget* up_ = nullptr;
    QWidget* down_ = nullptr;
};

// The rows area holds the paint box one pixel inside its top-left corner and the scroll track
// at its right edge.
class RowsArea : public QWidget {
  public:
    RowsArea(const char* name, QWidget* parent) : QWidget(parent) {
        setObjectName(QString::fromLatin1(name));
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        setPalette(colours);
    }
    void SetParts(QWidget* paintBox, QWidget* track) {
        paintBox_ = paintBox;
        track_ = track;
        PlaceParts();
    }

  protected:
    void resizeEvent(QResizeEvent*) override { PlaceParts(); }

  private:
    void PlaceParts() {
        if (!paintBox_ || !track_) return;
        // For an area of 300 by 200 the track starts at x 279 and the paint box covers x 1 to 278,
        // both 198 high. The lower limits of 1 keep the sizes positive when the area is squeezed.
        const int trackLeft = std::max(1, width() - 1 - kTrackWidth);
        track_->setGeometry(trackLeft, 1, kTrackWidth, std::max(1, height() - 2));
        // A changed size makes the paint box remake its canvas and ask for a redraw, so resizing
        // the half ends in the panel drawing its rows again.
        paintBox_->setGeometry(1, 1, std::max(1, trackLeft - 1), std::max(1, height() - 2));
    }
    QWidget* paintBox_ = nullptr;
    QWidget* track_ = nullptr;
};

QPushButton* BarButton(const char* name, const char* caption, QWidget* parent, int left) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(NamedFont("MS Sans Serif", QFont::SansSerif, 16));
    // A click must not take the keyboard focus away from the rows.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 0, kBarButtonWidth, kTopBarHeight);
    return button;
}

}  // namespace

// Call it once for each half: the new layout can't be installed on a widget that already has one.
// Any index other than 1 gives the left half's names.
PanelControls BuildPanelHalf(QWidget* half, int panelIndex) {
    const HalfNames& names = kNames[panelIndex == 1 ? 1 : 0];
    PanelControls c;
    c.half = half;
    half->setMinimumWidth(30);  // a half is never narrower

    auto* column = new QVBoxLayout(half);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: the drive buttons at the left, "/" and ".." at the right.
    c.topBar = new QWidget(half);
    c.topBar->setObjectName(QString::fromLatin1(names.topBar));
    c.topBar->setFixedHeight(kTopBarHeight);
    auto* topRow = new QHBoxLayout(c.topBar);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    c.driveArea = new QWidget(c.topBar);
    c.driveArea->setObjectName(QString::fromLatin1(names.driveArea));
    // The drive area takes what the two buttons leave, 168 pixels of a half 200 wide, and its
    // contents can't force the half wider.
    c.driveArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    c.buttonHolder = new QWidget(c.topBar);
    c.buttonHolder->setObjectName(QString::fromLatin1(names.buttonHolder));
    c.buttonHolder->setFixedSize(2 * kBarButtonWidth, kTopBarHeight);
    c.rootButton = BarButton(names.rootButton, "/", c.buttonHolder, 0);
    c.upButton = BarButton(names.upButton, "..", c.buttonHolder, kBarButtonWidth);
    topRow->addWidget(c.driveArea, 1);
    topRow->addWidget(c.buttonHolder, 0);
    column->addWidget(c.topBar);

    // Two-line block: free space, then the path.
    c.infoBlock = new QWidget(half);
    c.infoBlock->setObjectName(QString::fromLatin1(names.infoBlock));
    auto* lines = new QVBoxLayout(c.infoBlock);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    c.freeSpaceLine =
        TextLine(names.freeSpaceLine, c.infoBlock, NamedFont("Times New Roman", QFont::Serif, 13));
    QPalette green = c.freeSpaceLine->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    c.freeSpaceLine->setPalette(green);
    c.pathLine =
        TextLine(names.pathLine, c.infoBlock, NamedFont("MS Sans Serif", QFont::SansSerif, 11));
    // Without this a background colour set in the label's palette would not be painted.
    c.pathLine->setAutoFillBackground(true);
    lines->addWidget(c.freeSpaceLine);
    lines->addWidget(c.pathLine);
    c.infoBlock->setFixedHeight(2 * kLineHeight);
    column->addWidget(c.infoBlock);

    // Header of five columns.
    auto* headerBar = new HeaderBar(QString::fromLatin1(names.headerBar), half);
    headerBar->setFixedHeight(kHeaderHeight);
    headerBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    constexpr int kDesignWidths[5] = {161, 56, 56, 32, 0};
    for (int i = 0; i < 5; ++i) {
        const bool centred = i == 2 || i == 3;
        // Column 4 becomes Panel13 on the left (9 + 4) and Panel20 on the right (16 + 4).
        auto* cell = new HeaderCell(QStringLiteral("Panel%1").arg(names.firstHeader + i),
                                    centred ? Qt::AlignHCenter : Qt::AlignLeft, headerBar);
        cell->SetColumnWidth(kDesignWidths[i]);
        headerBar->AddCell(cell);
        c.headers[static_cast<std::size_t>(i)] = cell;
    }
    c.headerBar = headerBar;
    column->addWidget(headerBar);

    // Rows: the paint box with the scroll track at its right.
    auto* rowsArea = new RowsArea(names.rowsArea, half);
    rowsArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    c.paintBox = new PaintBox(QString::fromLatin1(names.paintBox), rowsArea);
    auto* track = new ScrollTrack(names.scrollTrack, rowsArea);
    c.scrollThumb = BevelPanel(names.scrollThumb, track);
    // The up button ends at y 18, so the thumb starts at y 20 with one pixel between them.
    c.scrollThumb->setGeometry(0, kScrollButtonSide + 2, kTrackWidth, 12);
    // Hidden explicitly, it stays hidden when the half is shown, until something shows it.
    c.scrollThumb->hide();
    c.scrollUp = ScrollButton(names.scrollUp, track, QStringLiteral("\u25B2"));
    c.scrollDown = ScrollButton(names.scrollDown, track, QStringLiteral("\u25BC"));
    track->SetButtons(c.scrollUp, c.scrollDown);
    // Only now do the paint box and the track get their geometry, as the rows area has no layout
    // to do it.
    rowsArea->SetParts(c.paintBox, track);
    c.scrollTrack = track;
    c.rowsArea = rowsArea;
    // The only stretch in the column, so all height left over goes to the rows.
    column->addWidget(rowsArea, 1);

    // Status line at the bottom.
    c.statusLine = TextLine(names.statusLine, half, NamedFont("Times New Roman", QFont::Serif, 13));
    column->addWidget(c.statusLine);
    return c;
}

}  // namespace texorel::panels
