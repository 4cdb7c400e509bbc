// The program's own help window HelpForm: a help page shown in the text browser TextBrowser1,
// whose links and table of contents work inside the window, so that help needs no browser. The
// buttons go back to the top of the page (ContentsButton), open the page in the desktop's browser
// (BrowserButton) and close the window (CloseButton). It is made on first use and kept; it shows
// without waiting, beside the main window.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QString>
#include <QUrl>

class QPushButton;
class QTextBrowser;

namespace texorel::texts {
struct StringTable;
}

namespace texorel::app {

class THelpForm : public QDialog {
    Q_OBJECT

  public:
    explicit THelpForm(QWidget* parent = nullptr);

    // Shows the page (a native path) from its top, with the captions in the language of the
    // texts, and brings the window to the front.
    void ShowPage(const std::string& page, const texts::StringTable& texts);
    // The page shown, a native path ("" before the first).
    const std::string& page() const { return page_; }

    // Opens the page in the desktop's browser; a failure is told in a warning box.
    void BrowserButtonClick();

    // How a page is handed to the desktop's browser (false when none took it) and how a
    // failure is told (caption, text); tests replace them. Unset: QDesktopServices and a
    // warning box over this window.
    std::function<bool(const QUrl&)> openInBrowser;
    std::function<void(const QString& caption, const QString& text)> warn;

    QTextBrowser* TextBrowser1 = nullptr;
    QPushButton* ContentsButton = nullptr;
    QPushButton* BrowserButton = nullptr;
    QPushButton* CloseButton = nullptr;

  private:
    std::string page_;
    QString caption_;        // of the failure box
    QString notOpenedText_;  // the start of its text
};

}  // namespace texorel::app
