// The loader of the viewers as the GUI thread uses it: a request decodes the object and makes
// its pictures (the whole image, and the area-averaged one that fits a box) off the GUI thread;
// the newest request's result arrives on the GUI thread, older ones never do.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imaging/view/preview_loader.h"
#include "texts/string_table.h"

namespace texorel::panels {

struct PreviewResult {
    std::string path;
    std::shared_ptr<const view::DecodedObject> object;
    QImage full;    // null when the object could not be decoded
    QImage fitted;  // fitted into the box asked for
};

// "The image cannot be shown" with the object's reason, in the current language.
QString FailureText(const texts::StringTable& table, const view::DecodedObject& object);

class PreviewRequester : public QObject {
  public:
    using Arrived = std::function<void(const PreviewResult&)>;
    PreviewRequester(std::int32_t frameDimension, Arrived arrived, QObject* parent = nullptr);
    ~PreviewRequester() override;

    void Request(const std::string& objectPath, QSize fitBox);
    void Cancel();
    // A request is being decoded and its result has not arrived.
    bool busy() const { return busy_; }
    const view::PreviewLoader& loader() const { return *loader_; }

  private:
    Arrived arrived_;
    std::unique_ptr<view::PreviewLoader> loader_;
    bool busy_ = false;
};

}  // namespace texorel::panels
