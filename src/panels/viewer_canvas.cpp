/*
 * Paints a decoded picture, or a message in its place, and turns mouse input into zooming and
 * panning. The view is either fitted, with scale and origin worked out from the widget's size
 * whenever they are needed, or free, with both stored. Scale() and Origin() hide that difference,
 * so painting, zooming and finding the pixel under the mouse share one mapping. Code that leaves
 * the fitted view must read both before it clears fit_, and ClampOrigin must follow each change of
 * the stored origin.
 */
#include "panels/viewer_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/view/area_scaler.h"
#include "imaging/view/buffer_image.h"

namespace texorel::panels {
namespace {

// Must stay ascending: NextZoom takes the first step above the current scale, and ZoomAround uses
// the first and last entries as its limits.
constexpr std::array<double, 11> kZoomSteps = {0.0625, 0.125, 0.25, 0.5, 1, 2, 3, 4, 8, 16, 32};
constexpr int kChecker = 8;

// Two cells of each shade, as a brush that tiles the checkerboard.
QBrush CheckerBrush() {
    QImage tile(2 * kChecker, 2 * kChecker, QImage::Format_RGB32);
    tile.fill(QColor(204, 204, 204));
    QPainter painter(&tile);
    painter.fillRect(kChecker, 0, kChecker, kChecker, QColor(153, 153, 153));
    painter.fillRect(0, kChecker, kChecker, kChecker, QColor(153, 153, 153));
    painter.end();
    return QBrush(tile);
}

// The checkerboard under the image, its cells counted from the image's corner; only the part
// within the widget is filled, however far the image is zoomed.
void PaintChecker(QPainter& painter, const QRectF& area, const QRect& visible) {
    const QRect cells = area.toAlignedRect();
    painter.save();
    // The aligned rectangle is rounded outwards, so the clip cuts the fill back to the exact edges
    // of the image.
    painter.setClipRect(area);
    painter.setBrushOrigin(cells.topLeft());
    painter.fillRect(cells.intersected(visible), CheckerBrush());
    painter.restore();
}

}  // namespace

QImage FittedPicture(const ImageBuffer& image, QSize box) {
    // A default QSize is -1 by -1, which the casts below would turn into huge unsigned sizes.
    if (box.width() <= 0 || box.height() <= 0) return {};
    const std::unique_ptr<ImageBuffer> fitted = view::ScaleToFit(
        image, static_cast<std::uint32_t>(box.width()), static_cast<std::uint32_t>(box.height()));
    return fitted ? view::ToQImage(*fitted) : QImage();
}

ViewerCanvas::ViewerCanvas(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and the pixel readout would
    // stand still.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole widget itself, so Qt need not erase it first; each way through
    // painting has to keep covering it all.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ViewerCanvas::ShowObject(std::shared_ptr<const view::DecodedObject> object, QImage full,
                              QImage fitted, bool keepZoom) {
    // The same size again (a file decoded anew) keeps the view where it was.
    keepZoom = keepZoom || (!fit_ && full.size() == full_.size());
    // The size test above needs the old full_, so the members are replaced only after it.
    object_ = std::move(object);
    full_ = std::move(full);
    fittedImage_ = std::move(fitted);
    mask_ = QImage();
    message_.clear();
    paletteShown_ = paletteShown_ && object_ && object_->palette;
    // A chosen colour channel stays chosen for the next object, so its picture is made anew from
    // the new image.
    channelImage_ = channels_ == view::Channels::All || !object_ || !object_->image
                        ? QImage()
                        : view::ChannelImage(*object_->image, channels_);
    // A mask belongs to the object it was loaded for, so a new object ends the mask view.
    if (channels_ == view::Channels::MaskRed) channels_ = view::Channels::All;
    if (!keepZoom) fit_ = true;
    ClampOrigin();
    update();
}

void ViewerCanvas::ShowMessage(const QString& text) {
    object_.reset();
    // With full_ null the image size is empty, which makes ZoomAround do nothing and ImagePointAt
    // find no pixel.
    full_ = fittedImage_ = channelImage_ = mask_ = QImage();
    message_ = text;
    paletteShown_ = false;
    update();
}

void ViewerCanvas::ShowMask(QImage mask) {
    mask_ = std::move(mask);
    channels_ = mask_.isNull() ? view::Channels::All : view::Channels::MaskRed;
    update();
}

void ViewerCanvas::SetChannels(view::Channels channels) {
    // The same key again goes back to the whole image.
    channels_ = channels == channels_ ? view::Channels::All : channels;
    mask_ = QImage();
    channelImage_ = channels_ == view::Channels::All || !object_ || !object_->image
                        ? QImage()
                        : view::ChannelImage(*object_->image, channels_);
    update();
}

void ViewerCanvas::TogglePalette() {
    // Turns on only when the object has a palette, which PaintPalette relies on, but turns off in
    // any case.
    paletteShown_ = !paletteShown_ && object_ && object_->palette;
    update();
}

QSize ViewerCanvas::ImageSize() const {
    return full_.size();
}

// The fitted scale is the tighter of the two ratios: a 2000 x 1000 image in an 800 x 600 widget
// gives min(1, 0.4, 0.6) = 0.4. An empty image or widget gives 1.0, which avoids dividing by zero.
double ViewerCanvas::Scale() const {
    if (!fit_) return zoom_;
    const QSize size = ImageSize();
    if (size.isEmpty() || width() <= 0 || height() <= 0) return 1.0;
    // Fitting never enlarges: a small image shows pixel for pixel.
    return std::min({1.0, static_cast<double>(width()) / size.width(),
                     static_cast<double>(height()) / size.height()});
}

QPointF ViewerCanvas::Origin() const {
    if (!fit_) return origin_;
    const QSizeF shown = QSizeF(ImageSize()) * Scale();
    // Rounded down to whole pixels, so that an image at scale 1 is not drawn half a pixel off.
    return {std::floor((width() - shown.width()) / 2), std::floor((height() - shown.height()) / 2)};
}

void ViewerCanvas::ClampOrigin() {
    if (fit_) return;
    const QSizeF shown = QSizeF(ImageSize()) * zoom_;
    // An image smaller than the view stays centred; a larger one never leaves a gap at an edge.
    const auto clamp = [](double value, double shownSize, double view) {
        if (shownSize <= view) return std::floor((view - shownSize) / 2);
        // The lower bound is negative here, so the bounds are in order: 1000 shown pixels in a
        // view of 600 allow an origin from -400 to 0.
        return std::clamp(value, view - shownSize, 0.0);
    };
    origin_ = {clamp(origin_.x(), shown.width(), width()),
               clamp(origin_.y(), shown.height(), height())};
}

void ViewerCanvas::Fit() {
    fit_ = true;
    update();
}

void ViewerCanvas::ActualSize() {
    const double before = Scale();
    const QPointF centre(width() / 2.0, height() / 2.0);
    ZoomAround(centre, 1.0 / before);
}

void ViewerCanvas::NextZoom() {
    const double now = Scale();
    // The margin of 0.1 percent keeps a scale that already equals a step, apart from rounding,
    // from choosing that step again. From 0.4 the next is 0.5; past 32 the view returns to fitted.
    const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(),
                                   [now](double step) { return step > now * 1.001; });
    if (next == kZoomSteps.end()) {
        Fit();
        return;
    }
    ZoomAround(QPointF(width() / 2.0, height() / 2.0), *next / now);
}

void ViewerCanvas::ZoomAround(QPointF anchor, double factor) {
    if (ImageSize().isEmpty()) return;
    const double before = Scale();
    const double after = std::clamp(before * factor, kZoomSteps.front(), kZoomSteps.back());
    const QPointF origin = Origin();
    // The image point under the anchor is kept: with anchor 400, origin 100 and scale 1 it is 300,
    // and at scale 2 the new origin is 400 - 600 = -200. ClampOrigin may still shift the image
    // near its edges.
    const QPointF imagePoint = (anchor - origin) / before;
    fit_ = false;
    zoom_ = after;
    origin_ = anchor - imagePoint * after;
    ClampOrigin();
    update();
}

void ViewerCanvas::PanBy(QPoint delta) {
    if (fit_) {
        // Takes over the fitted placement as the starting point; once fit_ is false, Origin() and
        // Scale() return the stored values instead.
        origin_ = Origin();
        zoom_ = Scale();
        fit_ = false;
    }
    origin_ += delta;
    ClampOrigin();
    update();
}

std::optional<QPoint> ViewerCanvas::ImagePointAt(QPointF point) const {
    if (ImageSize().isEmpty() || paletteShown_) return std::nullopt;
    const QPointF at = (point - Origin()) / Scale();
    // Rounded down before the cast, as a cast alone turns -0.4 into 0 and would report a pixel for
    // a point just outside the image.
    const int x = static_cast<int>(std::floor(at.x()));
    const int y = static_cast<int>(std::floor(at.y()));
    if (x < 0 || y < 0 || x >= ImageSize().width() || y >= ImageSize().height())
        return std::nullopt;
    return QPoint(x, y);
}

const QImage& ViewerCanvas::Shown() const {
    if (channels_ == view::Channels::MaskRed && !mask_.isNull()) return mask_;
    if (channels_ != view::Channels::All && !channelImage_.isNull()) return channelImage_;
    return full_;
}

void ViewerCanvas::PaintPalette(QPainter& painter) const {
    // An 800 x 600 widget gives cells of 600 / 16 = 37 pixels, a grid of 592 and a corner at (104,
    // 4).
    const int cell = std::max(4, std::min(width(), height()) / 16);
    const QPoint corner((width() - cell * 16) / 2, (height() - cell * 16) / 2);
    for (int i = 0; i < 256; ++i) {
        const QRect box(corner + QPoint((i % 16) * cell, (i / 16) * cell), QSize(cell, cell));
        painter.fillRect(box,
                         QColor::fromRgb(object_->palette->colours[static_cast<std::size_t>(i)]));
        painter.setPen(QColor(64, 64, 64));
        // An outline one pixel wide reaches one pixel past the rectangle's size, so it is shrunk
        // to stay within its cell.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

void ViewerCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 48));
    if (!message_.isEmpty() || full_.isNull()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         message_);
        return;
    }
    if (paletteShown_) {
        PaintPalette(painter);
        return;
    }
    const double scale = Scale();
    const QRectF target(Origin(), QSizeF(ImageSize()) * scale);
    const QImage& shown = Shown();
    if (shown.hasAlphaChannel()) PaintChecker(painter, target, rect());
    // The area-averaged picture is drawn as it is when it matches the fitted size.
    if (fit_ && channels_ == view::Channels::All && !fittedImage_.isNull() &&
        std::abs(fittedImage_.width() - target.width()) <= 1 &&
        std::abs(fittedImage_.height() - target.height()) <= 1) {
        painter.drawImage(target.topLeft(), fittedImage_);
        return;
    }
    // Smoothing is for reduced pictures only; enlarged pixels keep their hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    painter.drawImage(target, shown);
}

void ViewerCanvas::wheelEvent(QWheelEvent* event) {
    // A common wheel notch is 120 units: one up zooms by 1.25, one down by 0.8, and finer devices
    // give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) ZoomAround(event->position(), std::pow(1.25, steps));
    event->accept();
}

void ViewerCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragFrom_ = event->position().toPoint();
}

void ViewerCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
        PanBy(at - *dragFrom_);
        // Moved along with the mouse, so each event pans only by the distance since the last one.
        dragFrom_ = at;
    }
    // Called after the pan, so the point is looked up with the new origin.
    if (hovered) hovered(ImagePointAt(event->position()));
}

void ViewerCanvas::mouseReleaseEvent(QMouseEvent*) {
    dragFrom_.reset();
}

void ViewerCanvas::resizeEvent(QResizeEvent*) {
    ClampOrigin();
}

}  // namespace texorel::panels
