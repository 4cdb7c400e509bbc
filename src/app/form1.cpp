#include "app/form1.h"

#include <algorithm>
#include <string>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QSplitter>
#include <QWheelEvent>
#include <QtGlobal>

#include "app/program_directory.h"
#include "imaging/binding.h"
#include "imaging/decode.h"
#include "imaging/image_info_record.h"
#include "imaging/string_node.h"
#include "panels/files_panel.h"
#include "panels/header_cell.h"
#include "settings/app_settings.h"
#include "texts/string_table.h"

namespace texorel::app {

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      settingsIni_(std::make_unique<settings::ProfileFile>(SettingsFilePath())) {
    setObjectName(QStringLiteral("Form1"));
    move(kDesignLeft, kDesignTop);
    resize(kDesignWidth, kDesignHeight);
    BuildLayout();
    menu_ = BuildMainMenu(this);
    ConnectMenu();
    FormCreate();
    QCoreApplication::instance()->installEventFilter(this);
}

TForm1::~TForm1() {
    try {
        FormDestroy();
    } catch (...) {
        // A destructor cannot report; the settings written so far stay in the file.
    }
    // The panels go before their controls and before the context they share.
    delete panels_[1];
    delete panels_[0];
    panels_ = {};
}

void TForm1::BuildLayout() {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setOpaqueResize(true);
    splitter_->setChildrenCollapsible(false);
    for (int i = 0; i < 2; ++i) {
        auto* half = new QWidget(splitter_);
        half->setObjectName(i == 0 ? QStringLiteral("Panel1") : QStringLiteral("Panel2"));
        splitter_->addWidget(half);
        halves_[static_cast<std::size_t>(i)] = half;
        controls_[static_cast<std::size_t>(i)] = panels::BuildPanelHalf(half, i);
    }
    // The right half takes what the left one leaves when the window changes size.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
}

void TForm1::FormCreate() {
    settings::AppSettings& s = context_.settings;

    // Window placement, each value defaulting to the window's current one, applied at once. The
    // display settings, the proportion, the fonts, the target coding and everything else read at
    // start-up come in the same pass (reading changes nothing).
    settings::CurrentValues current;
    current.top = y();
    current.left = x();
    current.width = width();
    current.height = height();
    for (int column = 0; column < 4; ++column)
        current.columnWidths[column] =
            controls_[0].headers[static_cast<std::size_t>(column)]->ColumnWidth();
    s = settings::ReadAppSettings(*settingsIni_, current);
    static_assert(settings::kDefaultMaxDecodedPixels == kDefaultMaxDecodedPixels,
                  "the setting's default is the decoder's own bound");
    SetMaxDecodedPixels(s.MaxDecodedPixels);
    move(s.Left, s.Top);
    resize(s.Width, s.Height);

    // Check marks of the target coding and of the file filter.
    CheckTargetBits();
    (s.ShowAllFiles ? menu_.N20 : menu_.F122)->setChecked(true);

    // The language, then the texts.
    context_.texts.gv = s.Language;
    texts::FillStringTable(context_.texts);

    // The image readers were found by the program entry; the masks of the files they
    // decode, "*.MMP" last, decide which files the panels offer as images.
    context_.imageMasks = SupportedMasks();

    // The panels, linked to each other.
    for (int i = 0; i < 2; ++i)
        panels_[static_cast<std::size_t>(i)] =
            new panels::FilesPanel(i, controls_[static_cast<std::size_t>(i)], context_, this);
    panels_[0]->SetOther(panels_[1]);
    panels_[1]->SetOther(panels_[0]);

    // The image-information cache, looked up in the current directory.
    LoadImageInfoCache(context_.imageInfo, kImageInfoCacheFileName);

    // Paths; a path that names nothing is corrected by the panel.
    panels_[0]->SetPath(s.PathP1);
    panels_[1]->SetPath(s.PathP2);

    // The current panel: 1 the right one, any other value the left one.
    (s.NactP == 1 ? panels_[1] : panels_[0])->MakeActive();

    // Column widths, set on both panels through the left one.
    const std::int32_t widths[4] = {s.W_1_tab_1_P, s.W_2_tab_1_P, s.W_3_tab_1_P, s.W_4_tab_1_P};
    for (int column = 0; column < 4; ++column)
        panels_[0]->SetColumnWidth(column, widths[column]);

    // Sort columns; a value outside 0..4 leaves the panel's column as it is.
    panels_[0]->SetSortColumn(s.NActTab1P);
    panels_[1]->SetSortColumn(s.NActTab2P);

    // Captions in the language, which is written back, and both panels drawn in it.
    ApplyLanguage();
}

void TForm1::FormDestroy() {
    if (shutDown_) return;
    shutDown_ = true;

    // The image-information cache goes into the program directory.
    const std::string cachePath = ImageInfoCacheSavePath();
    if (StringNodeSave(context_.imageInfo, cachePath) != 0)
        qWarning("texorel: cannot save the image-information cache to %s", cachePath.c_str());
    StringNodeFree(context_.imageInfo);

    // Every setting, from the window and the panels as they are now.
    settings::AppSettings& s = context_.settings;
    s.Top = y();
    s.Left = x();
    s.Width = width();
    s.Height = height();
    if (panels_[0] && panels_[1]) {
        s.W_1_tab_1_P = panels_[0]->ColumnWidth(0);
        s.W_2_tab_1_P = panels_[0]->ColumnWidth(1);
        s.W_3_tab_1_P = panels_[0]->ColumnWidth(2);
        s.W_4_tab_1_P = panels_[0]->ColumnWidth(3);
        s.NactP = context_.activePanel == 1 ? 1 : 0;
        s.NactD1P = panels_[0]->driveRoot();
        s.NactD2P = panels_[1]->driveRoot();
        s.PathP1 = panels_[0]->path();
        s.PathP2 = panels_[1]->path();
        s.NActTab1P = panels_[0]->sortColumn();
        s.NActTab2P = panels_[1]->sortColumn();
    }
    s.Language = context_.texts.gv;
    if (!settings::WriteAppSettingsAtExit(*settingsIni_, s))
        qWarning("texorel: cannot write the settings to %s", settingsIni_->Path().c_str());

    // The settings file is released with the window; the image readers need no release.
}

panels::FilesPanel& TForm1::Current() const {
    return *panels_[context_.activePanel == 1 ? 1 : 0];
}

// --- events of the window ---

void TForm1::FormActivate() {
    Current().Focus();
}

void TForm1::FormDeactivate() {
    Current().Unfocus();
}

void TForm1::FormPaint() {
    if (!panels_[0] || !panels_[1]) return;
    panels_[0]->Refresh(-1);
    panels_[1]->Refresh(-1);
}

void TForm1::RepaintForm() {
    fullPaintDue_ = true;
    update();
}

void TForm1::FormResize() {
    // The left half takes ProportionPanel per cent of the window's width, less a correction of 2
    // before the division. A proportion that would give less than nothing gives the narrowest left
    // half, and one above 100 per cent no more than the splitter holds.
    const int available = std::max(0, splitter_->width() - splitter_->handleWidth());
    const std::int64_t scaled =
        static_cast<std::int64_t>(width()) * context_.settings.ProportionPanel - 2;
    const int left = static_cast<int>(std::clamp<std::int64_t>(scaled / 100, 0, available));
    splitter_->setSizes({left, available - left});
}

void TForm1::Splitter1Moved() {
    const int left = halves_[0]->width();
    const int sum = left + halves_[1]->width();
    // Both halves empty cannot happen while the window has a size; the proportion then stays.
    if (sum <= 0) return;
    context_.settings.ProportionPanel = left * 100 / sum;
    settings::WriteProportion(*settingsIni_, context_.settings.ProportionPanel);
}

bool TForm1::FormMouseWheel(const QPoint& globalPosition, int wheelDelta) {
    bool handled = false;
    for (panels::FilesPanel* panel : panels_) {
        if (!panel) continue;
        QWidget* area = panel->controls().rowsArea;
        if (!area) continue;
        const QPoint origin = area->mapToGlobal(QPoint(0, 0));
        const bool inside =
            globalPosition.x() >= origin.x() && globalPosition.x() <= origin.x() + area->width() &&
            globalPosition.y() >= origin.y() && globalPosition.y() <= origin.y() + area->height();
        if (!inside) continue;
        panel->ScrollBy(-wheelDelta / 40);
        handled = true;
    }
    return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormDestroy();
    event->accept();
    emit Closed();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
    fullPaintDue_ = true;
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !shutDown_ && panels_[0] && panels_[1]) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        fullPaintDue_ = true;
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    fullPaintDue_ = true;
}

void TForm1::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!fullPaintDue_ || shutDown_) return;
    fullPaintDue_ = false;
    FormPaint();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !shutDown_) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (FormMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y())) {
            wheel->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace texorel::app
