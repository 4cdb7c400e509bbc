// The quick view of Ctrl-Q: the rows area of the other panel shows the object under the cursor
// of the panel it was opened from, fitted, with its name and size, and follows the cursor. Only
// the newest cursor position is decoded, however fast the cursor moves. Folders, ".." and
// objects that cannot be decoded show their name and why, never a message box.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

#include "panels/viewer_canvas.h"

namespace texorel::panels {

class FilesPanel;
class PreviewRequester;
struct PanelContext;
struct PreviewResult;

class QuickView : public QObject {
  public:
    explicit QuickView(PanelContext& context, QObject* parent = nullptr);
    ~QuickView() override;

    // Opens the quick view of `source` in the other panel, or closes it when it is open.
    void Toggle(FilesPanel& source);
    void Close() { Close(true); }
    bool shown() const { return frame_ != nullptr; }
    // Looks at the source's cursor now. A move of the cursor asks at once when nothing is being
    // decoded, and the position reached meanwhile is asked for as soon as the decode arrives;
    // the timer catches the other changes (a listing read anew, a resize).
    void Follow();

    ViewerCanvas* canvas() const { return canvas_.data(); }
    QString caption() const { return caption_ ? caption_->text() : QString(); }
    const std::string& shownPath() const { return shownPath_; }
    bool loading() const;
    // Decodes asked for since the quick view opened.
    int requests() const { return requests_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Arrived(const PreviewResult& result);
    // `redraw`: the covered rows are drawn again (not while the window is being destroyed).
    void Close(bool redraw);

    PanelContext& context_;
    QPointer<FilesPanel> source_;
    QPointer<QWidget> area_;
    // The view lives in the other panel's rows area, which may go first when the window closes.
    QPointer<QWidget> frame_;
    QPointer<QLabel> caption_;
    QPointer<ViewerCanvas> canvas_;
    PreviewRequester* requester_ = nullptr;
    QTimer follow_;
    QMetaObject::Connection cursorMoved_;
    std::string shownPath_;
    int requests_ = 0;
};

}  // namespace texorel::panels
