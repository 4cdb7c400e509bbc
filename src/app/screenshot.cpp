#include "app/screenshot.h"

#include <cstdio>
#include <memory>

#include <QPixmap>
#include <QTimer>

#include "app/form1.h"

namespace texorel::app {
namespace {

constexpr int kPollMs = 100;
constexpr int kFirstLookMs = 500;
constexpr int kMostPolls = 60;

bool PanelsBusy(TForm1& form) {
    const panels::PanelContext& context = form.context();
    return context.infoFillActive[0] || context.infoFillActive[1];
}

void Take(TForm1& form, const QString& path) {
    if (!form.grab().save(path))
        std::fprintf(stderr, "texorel: cannot save the screenshot to %s\n",
                     path.toLocal8Bit().constData());
    form.close();
}

}  // namespace

QString ScreenshotPath(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
    if (at < 0 || at + 1 >= arguments.size()) return QString();
    return arguments[at + 1];
}

void ScheduleScreenshot(TForm1& form, const QString& path) {
    auto* timer = new QTimer(&form);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, path, timer, polls] {
        if (PanelsBusy(form) && ++*polls < kMostPolls) {
            timer->start(kPollMs);
            return;
        }
        timer->deleteLater();
        Take(form, path);
    });
    timer->setSingleShot(true);
    timer->start(kFirstLookMs);
}

}  // namespace texorel::app
