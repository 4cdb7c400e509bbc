#include "panels/shell_progress.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include "panels/operation_texts.h"
#include "texts/text_ids.h"

namespace texorel::panels {

using namespace texts::ids;

namespace {

constexpr int kScale = 1000;
constexpr int kCancel = 139;       // "Cancel"
constexpr qint64 kFillEvery = 50;  // ms between two fillings of the window

// A progress dialog, so that the panels' key hooks leave its keys to it. Its own timer and its
// cancel(), which hides it at once, are not used: it shows when the work has lasted, and stays
// until the work has stopped after the file in hand.
class ShellProgressDialog final : public QProgressDialog {
  public:
    ShellProgressDialog(QWidget* owner, std::function<void()> cancel)
        : QProgressDialog(owner), cancel_(std::move(cancel)) {}

    // Shows the window now; its own timer will not show it again once it was hidden.
    void ShowNow() { forceShow(); }

  protected:
    // Esc.
    void reject() override { cancel_(); }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        cancel_();
    }

  private:
    std::function<void()> cancel_;
};

}  // namespace

ShellProgressWindow::ShellProgressWindow(const texts::StringTable& texts, QWidget* owner,
                                         QString line, int delayMs)
    : texts_(texts), owner_(owner), line_(std::move(line)), delayMs_(delayMs) {}

ShellProgressWindow::~ShellProgressWindow() = default;

void ShellProgressWindow::Update(const fileops::ShellProgress& progress) {
    if (suspended_) return;
    // The work starts with its first report, after the question before it.
    if (!started_.isValid()) started_.start();
    if (!dialog_) {
        if (cancelRequested_ || started_.elapsed() < delayMs_) return;
        Show();
        Fill(progress);
        static_cast<ShellProgressDialog*>(dialog_.get())->ShowNow();
    } else if (lastFill_.elapsed() >= kFillEvery) {
        Fill(progress);
    }
    // The window repaints and its Cancel button and Esc are served here, between files.
    QCoreApplication::processEvents();
}

void ShellProgressWindow::Show() {
    auto dialog = std::make_unique<ShellProgressDialog>(owner_, [this] { AskCancel(); });
    dialog->setObjectName(QStringLiteral("ShellProgress"));
    dialog->setWindowTitle(TableText(texts_, kTitle));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, kScale);
    dialog->setCancelButtonText(TableText(texts_, kCancel));
    // The dialog ties its canceled() to cancel() by name or by member, after the Qt version.
    QObject::disconnect(dialog.get(), SIGNAL(canceled()), dialog.get(), SLOT(cancel()));
    QObject::disconnect(dialog.get(), &QProgressDialog::canceled, dialog.get(),
                        &QProgressDialog::cancel);
    QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(),
                     [this] { AskCancel(); });
    dialog_ = std::move(dialog);
}

void ShellProgressWindow::Fill(const fileops::ShellProgress& progress) {
    lastFill_.start();
    QString text = line_;
    if (!text.isEmpty()) text += QStringLiteral("\n");
    text += QString::number(progress.itemsDone) + TableText(texts_, kSpaceOf) +
            QString::number(progress.itemsTotal);
    dialog_->setLabelText(text);
    double part = 0.0;
    if (progress.bytesTotal > 0)
        part = static_cast<double>(progress.bytesDone) / static_cast<double>(progress.bytesTotal);
    else if (progress.itemsTotal > 0)
        part = static_cast<double>(progress.itemsDone) / static_cast<double>(progress.itemsTotal);
    dialog_->setValue(std::clamp(static_cast<int>(part * kScale), 0, kScale));
}

void ShellProgressWindow::AskCancel() {
    cancelRequested_ = true;
    // The work stops after the file in hand; the button has done its part.
    if (dialog_)
        for (QPushButton* button : dialog_->findChildren<QPushButton*>())
            button->setEnabled(false);
}

void ShellProgressWindow::Suspend() {
    if (!dialog_ || !dialog_->isVisible()) return;
    dialog_->hide();
    suspended_ = true;
}

void ShellProgressWindow::Resume() {
    if (!suspended_) return;
    suspended_ = false;
    if (!dialog_) return;
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void ShellProgressWindow::Close() {
    suspended_ = false;
    dialog_.reset();
}

}  // namespace texorel::panels
