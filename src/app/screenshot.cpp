/*
 * Reads the screenshot options into a request and carries it out from timers on the event loop. A
 * first timer waits until the panels are idle or the polls run out, then rows are marked, the
 * settings dialog is opened if wanted, and the picture is saved before the window closes. The form
 * is the context of each callback, so none runs after it is destroyed.
 */
#include "app/screenshot.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "app/form1.h"
#include "panels/files_panel.h"

namespace texorel::app {
namespace {

constexpr int kPollMs = 100;
constexpr int kFirstLookMs = 500;
// The last poll goes ahead even if a panel is still busy: 500 ms, then at most 59 restarts of 100
// ms, gives about 6.4 seconds.
constexpr int kMostPolls = 60;

bool PanelsBusy(TForm1& form) {
    const panels::PanelContext& context = form.context();
    return context.infoFillActive[0] || context.infoFillActive[1];
}

void MarkRows(TForm1& form, const QStringList& names) {
    panels::FilesPanel& panel = *form.FP1();
    for (std::int32_t row = 0; row < panel.rowCount(); ++row)
        if (names.contains(
                QString::fromStdString(panel.rows()[static_cast<std::size_t>(row)].name)))
            panel.MarkRow(row);
    panel.RedrawRows();
}

// The window alone, or with the settings dialog open the window and the dialogs over it, each
// drawn by itself where it stands on the screen.
QPixmap Picture(TForm1& form, bool withDialogs) {
    if (!withDialogs) return form.grab();
    QList<QWidget*> windows = {&form};
    QRect area = form.geometry();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &form && window->isVisible()) {
            windows.push_back(window);
            area = area.united(window->geometry());
        }
    QPixmap picture(area.size());
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    // Screen positions become picture positions by subtracting the corner of the united area. With
    // the main window at (100,50) and a dialog at (80,60), the area starts at (80,50), so they are
    // drawn at (20,0) and (0,10).
    for (QWidget* window : windows)
        painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    return picture;
}

void Take(TForm1& form, const ScreenshotRequest& request) {
    if (!Picture(form, request.openSettings).save(request.path))
        std::fprintf(stderr, "texorel: cannot save the screenshot to %s\n",
                     request.path.toLocal8Bit().constData());
    // The window closes even when saving failed, so an unattended run still ends.
    form.close();
}

}  // namespace

ScreenshotRequest ScreenshotRequestOf(const QStringList& arguments) {
    ScreenshotRequest request;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // An option that needs a value is ignored when it is the last argument. Otherwise the next
        // argument is taken as its value, even if it begins with dashes.
        const bool valued = i + 1 < arguments.size();
        if (argument == QStringLiteral("--screenshot") && valued)
            request.path = arguments[++i];
        else if (argument == QStringLiteral("--mark") && valued)
            request.marked.push_back(arguments[++i]);
        else if (argument == QStringLiteral("--open-settings"))
            request.openSettings = true;
    }
    return request;
}

void ScheduleScreenshot(TForm1& form, const ScreenshotRequest& request) {
    auto* timer = new QTimer(&form);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, request, timer, polls] {
        if (PanelsBusy(form) && ++*polls < kMostPolls) {
            timer->start(kPollMs);
            return;
        }
        // Deletion is deferred because this code runs inside the timer's own signal.
        timer->deleteLater();
        if (!request.marked.isEmpty()) MarkRows(form, request.marked);
        if (!request.openSettings) {
            Take(form, request);
            return;
        }
        form.N4Click();
        // The dialog is drawn before the picture is taken.
        QTimer::singleShot(kFirstLookMs, &form, [&form, request] { Take(form, request); });
    });
    timer->setSingleShot(true);
    timer->start(kFirstLookMs);
}

}  // namespace texorel::app
