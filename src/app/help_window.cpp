/*
 * Shows one local help page in a text browser and hands it to the desktop's browser on request.
 * The constructor builds the widgets without captions; ShowPage fills these in, loads the page and
 * remembers its path and the failure texts. BrowserButtonClick relies on that remembered state, so
 * it does nothing until a page has been shown.
 */
#include "app/help_window.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "panels/operation_texts.h"
#include "texts/string_table.h"
#include "texts/text_ids.h"

namespace texorel::app {
namespace {

constexpr int kErrorId = 41;
constexpr int kCaptionId = 280;
constexpr int kOpenInBrowserId = 281;
constexpr int kCloseId = 282;
constexpr int kContentsId = 289;
constexpr int kWidth = 760;
constexpr int kHeight = 620;

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter while reading would press one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpForm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    resize(kWidth, kHeight);

    TextBrowser1 = new QTextBrowser(this);
    TextBrowser1->setObjectName(QStringLiteral("TextBrowser1"));
    // Links of the page lead within it and to the other local pages; addresses on the web go
    // to the desktop's browser.
    TextBrowser1->setOpenLinks(true);
    TextBrowser1->setOpenExternalLinks(true);

    ContentsButton = MakeButton(this, "ContentsButton");
    BrowserButton = MakeButton(this, "BrowserButton");
    CloseButton = MakeButton(this, "CloseButton");
    // The home page is the one ShowPage loaded last, since clearing the history there makes it the
    // first entry.
    connect(ContentsButton, &QPushButton::clicked, TextBrowser1, &QTextBrowser::home);
    connect(BrowserButton, &QPushButton::clicked, this, &THelpForm::BrowserButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ContentsButton);
    buttons->addStretch(1);
    buttons->addWidget(BrowserButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextBrowser1, 1);
    layout->addLayout(buttons);
}

void THelpForm::ShowPage(const std::string& page, const texts::StringTable& texts) {
    setWindowTitle(panels::TableText(texts, kCaptionId));
    ContentsButton->setText(panels::TableText(texts, kContentsId));
    BrowserButton->setText(panels::TableText(texts, kOpenInBrowserId));
    CloseButton->setText(panels::TableText(texts, kCloseId));
    // Kept for BrowserButtonClick, which has no string table at hand; a failure is therefore told
    // in the language of the last showing.
    caption_ = panels::TableText(texts, kErrorId);
    notOpenedText_ = panels::TableText(texts, texts::ids::kHelpNotOpened);

    // Read afresh each time (the page may have been installed anew), from its top, with the
    // way back starting here.
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
    page_ = page;
    // Setting the address already shown would not read the file again, so that case needs a
    // reload.
    if (TextBrowser1->source() == url)
        TextBrowser1->reload();
    else
        TextBrowser1->setSource(url);
    // Must come before home(): it drops the earlier entries and makes the current page the home.
    // Otherwise, after a showing in Russian and then one in English, home() would lead back to the
    // Russian page.
    TextBrowser1->clearHistory();
    TextBrowser1->home();
    show();
    raise();
    activateWindow();
}

void THelpForm::BrowserButtonClick() {
    if (page_.empty()) return;
    // The page as it is shown: a link may have led to the other page or to a section.
    const QUrl shown = TextBrowser1->source();
    // Anything but a local file in the browser, such as an empty source, falls back to the page
    // last asked for.
    const QUrl url =
        shown.isLocalFile() ? shown : QUrl::fromLocalFile(QString::fromStdString(page_));
    const bool opened = openInBrowser ? openInBrowser(url) : QDesktopServices::openUrl(url);
    if (opened) return;
    // The local path leaves out a section mark: for "help.htm#keys" the message names just
    // "help.htm".
    const QString text = notOpenedText_ + url.toLocalFile();
    if (warn) {
        warn(caption_, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption_, text, QMessageBox::Ok, this);
    box.exec();
}

}  // namespace texorel::app
