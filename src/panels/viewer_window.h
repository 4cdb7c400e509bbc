// The viewer of F3: one window, reused, that shows the object under a panel's cursor, steps
// through the panel's viewable rows in their order and leaves the cursor on the last object
// viewed when it closes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "imaging/view/object_key.h"

namespace texorel::panels {

class FilesPanel;
class PreviewRequester;
class ViewerCanvas;
struct PanelContext;
struct PreviewResult;

class ViewerWindow : public QWidget {
  public:
    explicit ViewerWindow(PanelContext& context, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Shows the object under the panel's cursor; nothing when the cursor is on no viewable row.
    bool Open(FilesPanel& panel);
    // Moves to the next (+1) or previous (-1) viewable row; false at either end.
    bool Step(int direction);

    ViewerCanvas& canvas() const { return *canvas_; }
    QString statusText() const;
    // The panel row shown, -1 for none.
    std::int32_t shownRow() const;
    bool loading() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowCurrent();
    void Arrived(const PreviewResult& result);
    void ShowMask();
    void UpdateTexts();
    void Hovered(std::optional<QPoint> point);
    // Decodes the object again when its file changed since it was shown, and says so when it
    // is gone.
    void CheckFile();
    QString Describe() const;

    PanelContext& context_;
    QPointer<FilesPanel> panel_;
    std::vector<std::int32_t> rows_;  // the panel's viewable rows
    std::size_t current_ = 0;
    std::string shownPath_;
    std::string arrivedPath_;  // the object whose picture the canvas holds
    bool maskPending_ = false;
    ViewerCanvas* canvas_ = nullptr;
    QLabel* status_ = nullptr;
    PreviewRequester* requester_ = nullptr;
    QString pixelText_;
    std::optional<view::ObjectKey> shownKey_;
    QTimer fileCheck_;
    // After a resize, the fitted picture is made again for the new size (from the cache).
    QTimer refit_;
};

}  // namespace texorel::panels
