// The progress window of a copy, move or deletion of files and directories. It comes up once the
// work has lasted a moment, is window-modal over the main window (so no command starts while it
// shows), counts the objects, and its Cancel button, Esc and its close box ask the work to stop
// once the file in hand is done. While the operation asks a question or reports a failure the
// window steps aside, so that the box is the window in front, with the focus.
#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QString>

#include "fileops/shell_operation.h"
#include "texts/string_table.h"

class QProgressDialog;
class QWidget;

namespace texorel::panels {

class ShellProgressWindow {
  public:
    // `line`: what is done where (empty for a deletion); `delayMs`: how long the work runs before
    // the window shows.
    ShellProgressWindow(const texts::StringTable& texts, QWidget* owner, QString line, int delayMs);
    ~ShellProgressWindow();
    ShellProgressWindow(const ShellProgressWindow&) = delete;
    ShellProgressWindow& operator=(const ShellProgressWindow&) = delete;

    // Shows the counts (and the window, once the delay has passed) and serves the window's
    // events, its Cancel button among them.
    void Update(const fileops::ShellProgress& progress);
    bool CancelRequested() const { return cancelRequested_; }
    // Hides the window while a question or a report is up; Resume brings it back if it showed.
    void Suspend();
    void Resume();
    // Takes the window down for good.
    void Close();

  private:
    void Show();
    void Fill(const fileops::ShellProgress& progress);
    void AskCancel();

    const texts::StringTable& texts_;
    QWidget* owner_;
    QString line_;
    int delayMs_;
    QElapsedTimer started_;
    QElapsedTimer lastFill_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool suspended_ = false;
    bool cancelRequested_ = false;
};

}  // namespace texorel::panels
