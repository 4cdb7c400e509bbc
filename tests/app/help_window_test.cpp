// The help window: the page of the current language shown inside the program, its links and
// table of contents, the way out to the desktop's browser, and a page that is not installed.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "app/help_files.h"
#include "app/help_window.h"
#include "app_fixture.h"
#include "panels/files_panel.h"
#include "support/test_support.h"
#include "support/widget_app.h"
#include "texts/text_ids.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;

// A page with a table of contents at the top and its sections far below it.
std::string Page(const std::string& language) {
    // The link's "#keys" has to match the id of the heading at the bottom. The words "Keys
    // section" stand only in the link, so a search for them finds the link and not that heading.
    std::string html = "<html><body><h1>" + language + " page</h1>" +
                       "<ul><li><a href=\"#keys\">Keys section</a></li></ul>";
    // Eighty paragraphs make the page taller than the window. Without that the scroll bar would
    // stay at 0 after a jump, and the jump could not be seen.
    for (int i = 0; i < 80; ++i)
        html += "<p>Filler paragraph " + std::to_string(i) + "</p>";
    html += "<h2 id=\"keys\">Keys</h2><p>The keys of " + language + ".</p></body></html>";
    return html;
}

// Both XDG variables are set while the fixture is constructed, before a test starts the main
// window. A test that does not call InstallPages therefore runs with no page to find.
class HelpWindow : public AppTest {
  protected:
    // Both pages in the desktop's data directory, where the running program finds them; no
    // other data directory is looked at.
    void InstallPages() {
        // An ofstream does not create missing directories, and the failed writes below would pass
        // unnoticed.
        fs::create_directories(data_.path() + "/texorel/help");
        // Language 1 is the English page and 0 the Russian one. Each stream is a temporary, closed
        // at the end of its statement, so the page is complete on disk when the call returns.
        std::ofstream(data_.path() + "/texorel/help/" + app::HelpFileName(1)) << Page("English");
        std::ofstream(data_.path() + "/texorel/help/" + app::HelpFileName(0)) << Page("Russian");
    }
    // Starts the main window with its message boxes noted in boxes_ instead of shown, so no test
    // waits for an answer. The handler keeps a pointer to the fixture, so it must not be called
    // after the fixture is gone.
    std::unique_ptr<app::TForm1> StartHelped() {
        auto form = Start();
        form->context().messageBox = [this](const panels::PanelContext::MessageRequest& box) {
            boxes_.push_back(box.text.toStdString());
            return 0;
        };
        return form;
    }
    static std::string Shown(const app::THelpForm& help) {
        return help.TextBrowser1->toPlainText().toStdString();
    }
    // A left click on the text of a link, as the user makes it.
    static void ClickText(QTextBrowser& browser, const QString& text) {
        const QTextCursor found = browser.document()->find(text);
        // A failed assertion leaves only this helper; the calling test goes on and fails at its
        // own checks.
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor inside = found;
        // One character past the start puts the point within the link's text rather than on its
        // left edge. Moving the position also drops the selection made by the search.
        inside.setPosition(found.selectionStart() + 1);
        // cursorRect answers in the viewport's coordinates, so the events go to the viewport and
        // not to the browser widget around it.
        const QPoint at = browser.cursorRect(inside).center();
        QWidget* viewport = browser.viewport();
        // The link is followed on the release, which must come after a press at the same point. Qt
        // gives the buttons still held after the event, hence none for the release.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
        ProcessEvents();
    }

    // The two directories stand before the ScopedEnv members because members are initialised in
    // the order of declaration, and those read the paths. They are also destroyed after them.
    TempDir data_;
    TempDir noData_;
    ScopedEnv dataHome_{"XDG_DATA_HOME", data_.path()};
    // An empty directory here keeps a help page installed on the machine from being found, which
    // would upset the test of the missing page.
    ScopedEnv dataDirs_{"XDG_DATA_DIRS", noData_.path()};
    std::vector<std::string> boxes_;
};

TEST_F(HelpWindow, ShowsThePageOfTheCurrentLanguageWithWorkingLinks) {
    InstallPages();
    auto form = StartHelped();
    std::vector<std::string> desktop;
    // Notes each file handed to the desktop; the list must still be empty once the help is open.
    form->context().openWithDesktop = [&desktop](const std::string& native) {
        desktop.push_back(native);
        return true;
    };
    form->menu().N6->trigger();  // English
    form->menu().N18->trigger();
    app::THelpForm* help = form->helpForm();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->objectName().toStdString(), "HelpForm");
    EXPECT_EQ(help->windowTitle().toStdString(), "Texorel help");
    EXPECT_EQ(fs::path(help->page()).filename().string(), app::HelpFileName(1));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the heading.
    EXPECT_EQ(Shown(*help).rfind("English page", 0), 0u) << Shown(*help);
    EXPECT_TRUE(desktop.empty()) << "help needs no browser";
    EXPECT_TRUE(boxes_.empty());

    // The table of contents leads down to its section, and Contents back to the top.
    QScrollBar* scroll = help->TextBrowser1->verticalScrollBar();
    ASSERT_EQ(scroll->value(), 0);
    ClickText(*help->TextBrowser1, QStringLiteral("Keys section"));
    EXPECT_EQ(help->TextBrowser1->source().fragment().toStdString(), "keys");
    EXPECT_GT(scroll->value(), 0);
    help->ContentsButton->click();
    ProcessEvents();
    EXPECT_EQ(scroll->value(), 0);

    // Another language: the open window turns to that page, in that language.
    form->menu().N7->trigger();
    // The pointer taken before the switch is used again: the window must be turned to the other
    // page, not replaced by a new one.
    EXPECT_EQ(fs::path(help->page()).filename().string(), app::HelpFileName(0));
    EXPECT_EQ(Shown(*help).rfind("Russian page", 0), 0u) << Shown(*help);
    EXPECT_EQ(help->windowTitle().toStdString(), "Справка Texorel");
    EXPECT_EQ(help->BrowserButton->text().toStdString(), "Открыть в браузере");
    Stop(form);
}

TEST_F(HelpWindow, OpenInBrowserHandsThePageOnAndTellsWhenNoBrowserTookIt) {
    InstallPages();
    auto form = StartHelped();
    form->menu().N6->trigger();
    form->menu().N18->trigger();
    app::THelpForm* help = form->helpForm();
    ASSERT_NE(help, nullptr);
    std::vector<std::string> handed;
    bool browserThere = true;
    // The answer is read through a reference at each call, so the same hook reports success for
    // the first click and failure for the second.
    help->openInBrowser = [&](const QUrl& url) {
        handed.push_back(url.toLocalFile().toStdString());
        return browserThere;
    };
    std::vector<std::string> warnings;
    help->warn = [&warnings](const QString& caption, const QString& text) {
        warnings.push_back((caption + "|" + text).toStdString());
    };

    help->BrowserButton->click();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], help->page());
    EXPECT_TRUE(warnings.empty());

    browserThere = false;
    help->BrowserButton->click();
    ASSERT_EQ(warnings.size(), 1u);
    // Caption and text were joined with "|", so one comparison covers both. The blank before the
    // bar belongs to the caption.
    EXPECT_EQ(warnings[0],
              "ERROR ! |The help page could not be opened in a browser: " + help->page());
    Stop(form);
}

TEST_F(HelpWindow, APageThatIsNotInstalledIsReported) {
    auto form = StartHelped();
    const struct {
        QAction* language;
        int gv;
    } cases[] = {{form->menu().N6, 1}, {form->menu().N7, 0}};
    for (const auto& c : cases) {
        // Emptied for each language, so that the single box expected below belongs to this turn of
        // the loop.
        boxes_.clear();
        c.language->trigger();
        form->menu().N18->trigger();
        ASSERT_EQ(boxes_.size(), 1u);
        ASSERT_EQ(form->context().texts.gv, c.gv);
        EXPECT_EQ(boxes_[0], form->context().texts.Text(texts::ids::kHelpPageMissing));
        // The file name must be that of the chosen language: for gv 1 the English page, for gv 0
        // the Russian one.
        EXPECT_NE(boxes_[0].find(app::HelpFileName(c.gv)), std::string::npos) << boxes_[0];
        EXPECT_EQ(form->helpForm(), nullptr);
    }
    Stop(form);
}

}  // namespace
}  // namespace texorel::test
