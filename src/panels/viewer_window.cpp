/*
 * Walks through the viewable rows of a panel, requests a preview of each object and shows the
 * answer on a canvas above a status line. Open takes the list of rows once, Step moves an index
 * within it, and ShowCurrent sends the request. Objects and alpha masks both come back through
 * Arrived, where maskPending_ tells them apart. Two timers request the same object again, one
 * after its file has changed and one after a resize. UpdateTexts rebuilds the title and status
 * from the current state, so it has to follow whatever changes that state.
 */
#include "panels/viewer_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

#include "panels/files_panel.h"
#include "panels/preview_requester.h"
#include "panels/viewable_rows.h"
#include "panels/viewer_canvas.h"
#include "places/object_path.h"
#include "texts/reason_text.h"
#include "texts/text_ids.h"

namespace texorel::panels {
namespace {

constexpr int kPanStep = 48;

QString Hex(std::uint32_t value) {
    // The longest result, "0x" with eight digits and the closing zero, takes 11 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return QString::fromLatin1(text);
}

}  // namespace

ViewerWindow::ViewerWindow(PanelContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context) {
    setObjectName("ViewerForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The canvas, label and requester are given this window as their parent, and Qt deletes them
    // with it; the pointers here do not own them.
    canvas_ = new ViewerCanvas(this);
    canvas_->setObjectName("ViewerCanvas");
    status_ = new QLabel(this);
    status_->setObjectName("ViewerStatus");
    status_->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(canvas_, 1);
    layout->addWidget(status_);
    canvas_->hovered = [this](std::optional<QPoint> point) { Hovered(point); };
    requester_ = new PreviewRequester(
        context_.settings.typeN_, [this](const PreviewResult& result) { Arrived(result); }, this);
    resize(900, 700);
    fileCheck_.setInterval(1000);
    connect(&fileCheck_, &QTimer::timeout, this, &ViewerWindow::CheckFile);
    // Each resize starts the wait again, so dragging the window's edge leads to one request, 150
    // ms after the last change.
    refit_.setSingleShot(true);
    refit_.setInterval(150);
    connect(&refit_, &QTimer::timeout, this, [this] {
        // Only the fitted view uses the area-averaged picture; a zoomed one is drawn from the full
        // image and needs no new request.
        if (isVisible() && canvas_->object() && canvas_->fitted() && !requester_->busy())
            requester_->Request(shownPath_, canvas_->size());
    });
}

ViewerWindow::~ViewerWindow() = default;

bool ViewerWindow::Open(FilesPanel& panel) {
    panel_ = &panel;
    // These are row numbers as of now; they are not updated when the panel is listed again, only
    // by the next call of Open.
    rows_ = ViewableRows(panel);
    const auto found = std::find(rows_.begin(), rows_.end(), panel.cursorRow());
    if (found == rows_.end()) return false;
    current_ = static_cast<std::size_t>(found - rows_.begin());
    shownPath_.clear();
    ShowCurrent();
    fileCheck_.start();
    show();
    raise();
    activateWindow();
    return true;
}

bool ViewerWindow::Step(int direction) {
    if (rows_.empty()) return false;
    // Both ends are tested before the index moves, because it is unsigned: one step back from 0
    // would wrap round to a huge value.
    if (direction > 0 && current_ + 1 >= rows_.size()) return false;
    if (direction < 0 && current_ == 0) return false;
    current_ = direction > 0 ? current_ + 1 : current_ - 1;
    ShowCurrent();
    return true;
}

std::int32_t ViewerWindow::shownRow() const {
    return current_ < rows_.size() ? rows_[current_] : -1;
}

bool ViewerWindow::loading() const {
    return requester_->busy();
}

void ViewerWindow::ShowCurrent() {
    // panel_ is a QPointer and becomes null when the panel is destroyed, so it is tested before
    // use.
    if (!panel_ || current_ >= rows_.size()) return;
    shownPath_ = panel_->RowPath(rows_[current_]);
    // Taken along with the request, as the state that CheckFile later compares the file with.
    shownKey_ = view::KeyOf(shownPath_);
    // Stepping on gives up the wait for a mask, so that the next result is treated as a picture.
    maskPending_ = false;
    pixelText_.clear();
    // The picture shown stays until the next one arrives, so that stepping does not flicker.
    requester_->Request(shownPath_, canvas_->size());
    UpdateTexts();
}

void ViewerWindow::Arrived(const PreviewResult& result) {
    // Has to come before the path test: a mask is requested under its own path, not shownPath_,
    // and would be dropped there.
    if (maskPending_) {
        maskPending_ = false;
        if (result.object->ok())
            canvas_->ShowMask(view::ChannelImage(*result.object->image, view::Channels::MaskRed));
        else
            pixelText_ = FailureText(context_.texts, *result.object);
        UpdateTexts();
        return;
    }
    // An answer for an object the user has already stepped away from is ignored.
    if (result.path != shownPath_) return;
    if (result.object->ok()) {
        // The same object again (re-read, or fitted anew) keeps the zoom the user chose.
        canvas_->ShowObject(result.object, result.full, result.fitted, result.path == arrivedPath_);
        arrivedPath_ = result.path;
    } else {
        // The canvas holds no picture after a failure, so the next success for this path must not
        // count as the same object and keep the zoom.
        arrivedPath_.clear();
        canvas_->ShowMessage(QString::fromStdString(places::DisplayName(result.path)) + "\n" +
                             FailureText(context_.texts, *result.object));
    }
    UpdateTexts();
}

void ViewerWindow::ShowMask() {
    // The same command switches the mask off again; a null image brings the channels back.
    if (canvas_->channels() == view::Channels::MaskRed) {
        canvas_->ShowMask(QImage());
        UpdateTexts();
        return;
    }
    const fileops::AlphaMaskEntry* entry = context_.alphaMasks.Lookup(shownPath_);
    if (!entry || !canvas_->object()) {
        pixelText_ = QString::fromStdString(context_.texts.Text(texts::ids::kNoAlphaMask));
        UpdateTexts();
        return;
    }
    // Set before the request, so that Arrived finds it however soon the answer comes. No box is
    // given, as only the decoded mask is used and not a fitted picture.
    maskPending_ = true;
    requester_->Request(entry->mask, QSize());
}

QString ViewerWindow::Describe() const {
    const QString name = QString::fromStdString(places::DisplayName(shownPath_));
    const view::DecodedObject* object = canvas_->object();
    // Without a decoded object on the canvas, after a failure for example, the name is all that
    // can be told.
    if (!object || !panel_ || current_ >= rows_.size()) return name;
    const PanelRow& row = panel_->rows()[static_cast<std::size_t>(rows_[current_])];
    QString text =
        name + QStringLiteral("  %1 x %2").arg(object->image->width).arg(object->image->height);
    if (!row.type.empty()) text += QStringLiteral("  ") + QString::fromStdString(row.type);
    if (object->hasInfo) text += QStringLiteral("  ") + Hex(object->info.pixelFormat);
    return text;
}

void ViewerWindow::UpdateTexts() {
    const QString description = Describe();
    setWindowTitle(description + QStringLiteral(" - ") +
                   QString::fromStdString(context_.texts.Text(texts::ids::kViewerCaption)));
    // current_ counts from 0 and is shown from 1: index 2 of 12 rows at scale 0.5 starts with
    // "3/12" and ends with "50%". The decoding note and the pixel text follow when there are any.
    QString status = QStringLiteral("%1/%2  %3  %4%")
                         .arg(current_ + 1)
                         .arg(rows_.size())
                         .arg(description)
                         .arg(std::lround(canvas_->Scale() * 100));
    if (requester_->busy())
        status += QStringLiteral("  ") +
                  QString::fromStdString(context_.texts.Text(texts::ids::kDecoding));
    if (!pixelText_.isEmpty()) status += QStringLiteral("  |  ") + pixelText_;
    status_->setText(status);
}

QString ViewerWindow::statusText() const {
    return status_->text();
}

void ViewerWindow::Hovered(std::optional<QPoint> point) {
    const view::DecodedObject* object = canvas_->object();
    // Cleared first, so the readout disappears when the mouse leaves the image.
    pixelText_.clear();
    if (point && object && object->image) {
        const auto x = static_cast<std::uint32_t>(point->x());
        const auto y = static_cast<std::uint32_t>(point->y());
        const std::uint8_t* p = object->image->Pixel(x, y);
        // Only 32-bit pixels have an alpha byte to read; others are reported as opaque.
        const int alpha = object->image->bitsPerPixel == 32 ? p[kAlpha] : 255;
        pixelText_ = QStringLiteral("x %1, y %2  R %3 G %4 B %5 A %6")
                         .arg(x)
                         .arg(y)
                         .arg(p[kRed])
                         .arg(p[kGreen])
                         .arg(p[kBlue])
                         .arg(alpha);
        // The indices lie row by row: in an image 640 wide, x 5 and y 2 is entry 2 * 640 + 5 =
        // 1285. y is widened first, so that the product cannot overflow 32 bits.
        if (object->palette)
            pixelText_ += QStringLiteral("  ") +
                          QString::fromStdString(context_.texts.Text(texts::ids::kPaletteIndex)) +
                          QStringLiteral(" %1").arg(
                              object->palette->indices[std::size_t{y} * object->image->width + x]);
    }
    UpdateTexts();
}

void ViewerWindow::keyPressEvent(QKeyEvent* event) {
    // Only these three modifiers count; the keypad flag is masked out, so plus and minus on the
    // keypad work as well.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_F3:
            close();
            break;
        case Qt::Key_Space:
        case Qt::Key_PageDown:
            Step(1);
            break;
        case Qt::Key_Backspace:
        case Qt::Key_PageUp:
            Step(-1);
            break;
        case Qt::Key_F:
            canvas_->Fit();
            break;
        case Qt::Key_1:
            canvas_->ActualSize();
            break;
        case Qt::Key_Z:
            canvas_->NextZoom();
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            // 1.25 and 0.8 are reciprocals, so one step in and one step out give the old scale
            // again, unless a zoom limit was reached.
            canvas_->ZoomAround(QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0), 1.25);
            break;
        case Qt::Key_Minus:
            canvas_->ZoomAround(QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0), 0.8);
            break;
        case Qt::Key_Left:
            // The picture moves against the arrow: Left shifts it to the right, which brings its
            // left part into view.
            canvas_->PanBy({kPanStep, 0});
            break;
        case Qt::Key_Right:
            canvas_->PanBy({-kPanStep, 0});
            break;
        case Qt::Key_Up:
            canvas_->PanBy({0, kPanStep});
            break;
        case Qt::Key_Down:
            canvas_->PanBy({0, -kPanStep});
            break;
        case Qt::Key_R:
            canvas_->SetChannels(view::Channels::Red);
            break;
        case Qt::Key_G:
            canvas_->SetChannels(view::Channels::Green);
            break;
        case Qt::Key_B:
            canvas_->SetChannels(view::Channels::Blue);
            break;
        case Qt::Key_A:
            canvas_->SetChannels(view::Channels::Alpha);
            break;
        case Qt::Key_M:
            ShowMask();
            break;
        case Qt::Key_P:
            canvas_->TogglePalette();
            break;
        default:
            // Keys not used here go to the base class, and nothing shown has changed, so the texts
            // are left alone.
            QWidget::keyPressEvent(event);
            return;
    }
    UpdateTexts();
}

void ViewerWindow::CheckFile() {
    // While a request is running the check is skipped; the timer asks again a second later.
    if (!isVisible() || shownPath_.empty() || requester_->busy()) return;
    const std::optional<view::ObjectKey> now = view::KeyOf(shownPath_);
    // Two empty keys are equal too, so a file that stays away is requested once and not every
    // second.
    if (now == shownKey_) return;
    shownKey_ = now;
    // A changed file is decoded again; a vanished one gives its reason the same way.
    requester_->Request(shownPath_, canvas_->size());
    UpdateTexts();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides this reused window, so the request and the file check have to be stopped
    // here; Open starts the check again.
    requester_->Cancel();
    fileCheck_.stop();
    // The cursor goes to the object last shown, found by its path: the panel may have been
    // listed again meanwhile.
    if (panel_) {
        for (std::int32_t row = 0; row < panel_->rowCount(); ++row) {
            // If the path is no longer listed, the loop ends without a match and the cursor stays
            // where it is.
            if (panel_->RowPath(row) != shownPath_) continue;
            panel_->MoveCursorTo(row);
            panel_->RedrawRows();
            break;
        }
    }
    event->accept();
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit_.start();
    // In the fitted view the scale follows the window's size, so the percentage has to be written
    // again.
    UpdateTexts();
}

}  // namespace texorel::panels
