#include "app/mark_mask_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "app/dialog_frame.h"
#include "app/trans_dialog.h"

namespace texorel::app {
namespace {

constexpr int kMarkLabelId = 293;
constexpr int kUnmarkLabelId = 294;
constexpr int kOkId = 295;

}  // namespace

TMarkMask::TMarkMask(const texts::StringTable& texts, QWidget* parent)
    : NameEntryDialog(texts, kMarkLabelId, kOkId, parent) {
    setObjectName(QStringLiteral("MarkMask"));
    setFixedSize(kClientWidth, kClientHeight);
}

std::optional<std::string> TMarkMask::Ask(bool mark) {
    mark_ = mark;
    result_.reset();
    exec();
    return result_;
}

void TMarkMask::Button1Click() {
    result_ = Edit1()->text().toStdString();
    // An empty entry marks nothing and leaves the remembered masks as they were.
    if (!result_->empty()) lastMasks_ = *result_;
    done(kResultConfirmed);
}

void TMarkMask::ClearResult() {
    result_.reset();
}

void TMarkMask::showEvent(QShowEvent* event) {
    // The frame clears the entry and captions the window for marking; the caption for
    // unmarking and the remembered masks come after it.
    NameEntryDialog::showEvent(event);
    Label1()->setText(TextOf(texts(), mark_ ? kMarkLabelId : kUnmarkLabelId));
    Edit1()->setText(QString::fromStdString(lastMasks_));
    Edit1()->selectAll();
}

}  // namespace texorel::app
