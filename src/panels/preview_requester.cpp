/*
 * Turns an object path into pictures on the loader's thread and hands the finished result to the
 * GUI thread through a queued call. Each request carries a generation, which is checked between
 * the costly steps and once more at delivery, so a superseded result is dropped wherever it has
 * got to. busy_ is touched only on the GUI side and needs no lock.
 */
#include "panels/preview_requester.h"

#include <QMetaObject>
#include <QPointer>

#include "imaging/view/buffer_image.h"
#include "panels/viewer_canvas.h"
#include "texts/reason_text.h"
#include "texts/text_ids.h"
#include "translate/preview_decoder.h"

namespace texorel::panels {

QString FailureText(const texts::StringTable& table, const view::DecodedObject& object) {
    return QString::fromStdString(
        texts::WithReason(table, table.Text(texts::ids::kCannotShow), object.reason));
}

PreviewRequester::PreviewRequester(std::int32_t frameDimension, Arrived arrived, QObject* parent)
    : QObject(parent),
      arrived_(std::move(arrived)),
      loader_(std::make_unique<view::PreviewLoader>(translate::PreviewDecoder(frameDimension))) {}

PreviewRequester::~PreviewRequester() {
    // The thread is stopped before this object goes, so that no result is posted to it after.
    loader_.reset();
}

void PreviewRequester::Request(const std::string& objectPath, QSize fitBox) {
    busy_ = true;
    // The callback keeps a plain pointer because loader_.reset() empties loader_ before it
    // destroys the loader, while a decode may still be running.
    view::PreviewLoader* loader = loader_.get();
    loader_->Request(objectPath, [this, loader, objectPath, fitBox](
                                     std::uint64_t generation,
                                     std::shared_ptr<const view::DecodedObject> object) {
        // The pictures are made here, on the loader's thread; the GUI thread only shows them.
        auto result = std::make_shared<PreviewResult>();
        result->path = objectPath;
        if (object->ok()) {
            result->full = view::SharedQImage(object->image);
            if (!loader->IsCurrent(generation)) return;
            result->fitted = FittedPicture(*object->image, fitBox);
        }
        result->object = std::move(object);
        if (!loader->IsCurrent(generation)) return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                // A newer request or a cancel may come while this call waits in the queue;
                // returning here leaves busy_ to whichever came last.
                if (!loader_ || !loader_->IsCurrent(generation)) return;
                busy_ = false;
                if (arrived_) arrived_(*result);
            },
            Qt::QueuedConnection);
    });
}

void PreviewRequester::Cancel() {
    busy_ = false;
    loader_->Cancel();
}

}  // namespace texorel::panels
