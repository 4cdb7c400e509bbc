// The --screenshot FILE option of the window program: once the main window has been shown and
// both panels have loaded the information of their rows, the window is saved as a picture and
// closed. Used to make the project's screenshots on a virtual display.
#pragma once

#include <QString>
#include <QStringList>

namespace texorel::app {

class TForm1;

// The FILE after "--screenshot" among the arguments; empty when the option is absent.
QString ScreenshotPath(const QStringList& arguments);

// Waits (at most a few seconds) for the panels to finish loading their rows, then saves the
// window to the path and closes it. A picture that cannot be saved is reported on stderr.
void ScheduleScreenshot(TForm1& form, const QString& path);

}  // namespace texorel::app
