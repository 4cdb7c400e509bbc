#include "panels/quick_view.h"

#include <QEvent>
#include <QVBoxLayout>

#include "panels/files_panel.h"
#include "panels/preview_requester.h"
#include "panels/viewer_canvas.h"
#include "places/listing_rows.h"
#include "places/object_path.h"
#include "texts/text_ids.h"

namespace texorel::panels {
namespace {

// How often the cursor of the source is looked at besides its moves, for the changes that are
// not moves of the cursor.
constexpr int kFollowMs = 40;

}  // namespace

QuickView::QuickView(PanelContext& context, QObject* parent) : QObject(parent), context_(context) {
    follow_.setInterval(kFollowMs);
    connect(&follow_, &QTimer::timeout, this, &QuickView::Follow);
}

QuickView::~QuickView() {
    Close(false);
}

bool QuickView::loading() const {
    return requester_ && requester_->busy();
}

void QuickView::Toggle(FilesPanel& source) {
    if (shown()) {
        Close();
        return;
    }
    FilesPanel* other = source.Other();
    if (!other || !other->controls().rowsArea) return;
    source_ = &source;
    area_ = other->controls().rowsArea;
    frame_ = new QWidget(area_);
    frame_->setObjectName("QuickView");
    frame_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption_ = new QLabel(frame_);
    caption_->setObjectName("QuickViewCaption");
    caption_->setContentsMargins(4, 2, 4, 2);
    canvas_ = new ViewerCanvas(frame_);
    layout->addWidget(caption_);
    layout->addWidget(canvas_, 1);
    frame_->setGeometry(area_->rect());
    frame_->show();
    frame_->raise();
    area_->installEventFilter(this);
    requester_ = new PreviewRequester(
        context_.settings.typeN_, [this](const PreviewResult& result) { Arrived(result); }, this);
    shownPath_.clear();
    requests_ = 0;
    // While a decode runs, the moves only change the cursor: a burst of them asks for one decode.
    cursorMoved_ = connect(&source, &FilesPanel::cursorMoved, this, [this] {
        if (!loading()) Follow();
    });
    Follow();
    follow_.start();
}

void QuickView::Close(bool redraw) {
    follow_.stop();
    disconnect(cursorMoved_);
    if (area_) area_->removeEventFilter(this);
    delete requester_;  // stops its thread: nothing arrives after this
    requester_ = nullptr;
    delete frame_.data();
    shownPath_.clear();
    // The rows the view covered are drawn again.
    if (redraw && source_ && source_->Other()) source_->Other()->RedrawRows();
}

void QuickView::Follow() {
    if (!shown()) return;
    if (!source_ || !area_ || !canvas_ || !caption_) {
        Close();
        return;
    }
    if (frame_->geometry() != area_->rect()) frame_->setGeometry(area_->rect());
    const std::int32_t row = source_->cursorRow();
    const std::string path = source_->RowPath(row);
    if (path == shownPath_) return;
    shownPath_ = path;
    if (path.empty()) {
        requester_->Cancel();
        caption_->clear();
        canvas_->ShowMessage(QString());
        return;
    }
    const PanelRow& item = source_->rows()[static_cast<std::size_t>(row)];
    const QString name = QString::fromStdString(places::DisplayName(path));
    caption_->setText(name);
    if (item.name == ".." || item.type == places::kDirectoryType) {
        requester_->Cancel();
        canvas_->ShowMessage(name + "\n" +
                             QString::fromStdString(context_.texts.Text(texts::ids::kFolderShown)));
        return;
    }
    ++requests_;
    requester_->Request(path, canvas_->size());
}

void QuickView::Arrived(const PreviewResult& result) {
    if (result.path != shownPath_ || !canvas_) return;
    const QString name = QString::fromStdString(places::DisplayName(result.path));
    if (!result.object->ok()) {
        caption_->setText(name);
        canvas_->ShowMessage(name + "\n" + FailureText(context_.texts, *result.object));
        Follow();  // where the cursor went meanwhile
        return;
    }
    caption_->setText(name + QStringLiteral("  %1 x %2")
                                 .arg(result.object->image->width)
                                 .arg(result.object->image->height));
    canvas_->ShowObject(result.object, result.full, result.fitted);
    Follow();  // where the cursor went while this object was decoded
}

bool QuickView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && frame_ && event->type() == QEvent::Resize) {
        frame_->setGeometry(area_->rect());
        // The picture is fitted again for the new size; the decoded object comes from the cache.
        shownPath_.clear();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace texorel::panels
