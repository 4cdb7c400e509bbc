// A main window for panel tests: two halves "Panel1" and "Panel2" built as the main form builds
// them, a context with the default settings, the texts and the image masks, and the two panels
// linked to each other, shown at the main window's design size. Make the test's TempDrives
// before the host, so that the panels see the test's drives.
#pragma once

#include <string>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// The controls' classes are complete here, so that tests can use every control of a half.
#include "panels/files_panel.h"
#include "panels/header_cell.h"
#include "panels/paint_box.h"
#include "panels/panel_context.h"
#include "panels/panel_controls.h"

namespace texorel::test {

class PanelHost {
  public:
    static constexpr int kWidth = 872;
    static constexpr int kHeight = 647;

    PanelHost();
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    QWidget& window() { return *window_; }
    panels::PanelContext& context() { return context_; }
    panels::FilesPanel& panel(int index) { return *panels_[index == 1 ? 1 : 0]; }
    panels::FilesPanel& left() { return panel(0); }
    panels::FilesPanel& right() { return panel(1); }
    const panels::PanelControls& controls(int index) { return panel(index).controls(); }

    // What start-up does with the panels: SetPath on the left, then on the right, then
    // MakeActive on the panel of `active`; then the pending events run.
    void ShowPaths(const std::string& leftPath, const std::string& rightPath, int active = 0);

    // The rows canvas of a panel as it stands, and one pixel of it.
    const QImage& Canvas(int index);
    QColor Pixel(int index, int x, int y);

  private:
    panels::PanelContext context_;
    QWidget* window_ = nullptr;
    panels::FilesPanel* panels_[2] = {nullptr, nullptr};
};

}  // namespace texorel::test
