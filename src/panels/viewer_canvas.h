// The picture area of the viewer and of the quick view: a decoded object fitted or zoomed,
// panned by dragging, over a checkerboard where it is transparent, one channel at a time or its
// palette as a 16 x 16 grid; or a message (a name and why it cannot be shown).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "imaging/view/channel_image.h"
#include "imaging/view/decoded_object.h"

namespace texorel::panels {

class ViewerCanvas : public QWidget {
  public:
    explicit ViewerCanvas(QWidget* parent = nullptr);

    // A decoded object; `fitted` is its area-averaged picture for the current size (may be
    // null). Keeps the zoom when `keepZoom`, else fits.
    void ShowObject(std::shared_ptr<const view::DecodedObject> object, QImage full, QImage fitted,
                    bool keepZoom = false);
    // No picture: the text alone, centred.
    void ShowMessage(const QString& text);
    // A picture that stands in for the object's channels (the grey of its mask), or to go back
    // to them.
    void ShowMask(QImage mask);

    void SetChannels(view::Channels channels);
    view::Channels channels() const { return channels_; }
    void TogglePalette();
    bool paletteShown() const { return paletteShown_; }

    void Fit();
    void ActualSize();
    void NextZoom();
    // Zooms by `factor` keeping the image point under `anchor` (widget coordinates) in place.
    void ZoomAround(QPointF anchor, double factor);
    void PanBy(QPoint delta);

    bool fitted() const { return fit_; }
    double Scale() const;  // widget pixels per image pixel
    const view::DecodedObject* object() const { return object_.get(); }
    const QString& message() const { return message_; }
    // The area-averaged picture the fitted view draws.
    const QImage& fittedPicture() const { return fittedImage_; }
    // The image pixel under a widget point; nothing outside the image.
    std::optional<QPoint> ImagePointAt(QPointF point) const;
    // Told the pixel under the mouse (nothing when it left the image).
    std::function<void(std::optional<QPoint>)> hovered;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSize ImageSize() const;
    QPointF Origin() const;  // where the image's top-left corner is drawn
    void ClampOrigin();
    const QImage& Shown() const;
    void PaintPalette(class QPainter& painter) const;

    std::shared_ptr<const view::DecodedObject> object_;
    QImage full_;
    QImage fittedImage_;
    QImage channelImage_;
    QImage mask_;
    QString message_;
    view::Channels channels_ = view::Channels::All;
    bool paletteShown_ = false;
    bool fit_ = true;
    double zoom_ = 1.0;
    QPointF origin_;
    std::optional<QPoint> dragFrom_;
};

// The fitted picture for a widget of `box` pixels: area-averaged, off the GUI thread when
// called from the loader.
QImage FittedPicture(const ImageBuffer& image, QSize box);

}  // namespace texorel::panels
