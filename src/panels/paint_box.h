// The rows paint box of a panel. The panel draws into an off-screen canvas whenever it draws
// (never only from a paint event); the widget shows the canvas. The canvas always has the size of
// the widget: when the widget is resized the canvas starts again in white and the panel is asked
// to draw everything once more.
#pragma once

#include <QImage>
#include <QWidget>

class QMouseEvent;

namespace texorel::panels {

class PaintBox : public QWidget {
    Q_OBJECT

  public:
    PaintBox(const QString& objectName, QWidget* parent);

    // The canvas to draw into, as large as the widget; the widget shows it at its next paint.
    QImage& Canvas();
    // The canvas as it stands, without scheduling a repaint (for reading pixels).
    const QImage& CanvasImage() const { return canvas_; }

    // Drawing while the widget cannot be seen is put off until it is shown: a window shown for
    // the first time goes through several sizes, and each would otherwise draw every row. The
    // panel calls this instead of drawing; unless something draws into the canvas once the
    // widget is visible, its first paint then asks for one redraw.
    void PutOffDrawing() { drawingDue_ = true; }

  signals:
    // The widget changed its size (the canvas starts white), or it is painted for the first
    // time since it was shown with drawing put off: the panel must be drawn again.
    void PaintRequested();
    void MousePressed(QMouseEvent* event);
    void MouseMoved(QMouseEvent* event);
    void MouseReleased(QMouseEvent* event);
    void DoubleClicked(QMouseEvent* event);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // Makes the canvas as large as the widget (white) when it is not; true when it was remade.
    bool FitCanvas();

    QImage canvas_;
    bool drawingDue_ = false;
};

}  // namespace texorel::panels
