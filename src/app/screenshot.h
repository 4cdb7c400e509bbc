// The --screenshot FILE option of the window program: once the main window has been shown and
// both panels have loaded the information of their rows, the window is saved as a picture and
// closed. Used to make the project's screenshots on a virtual display. With --mark NAME the rows
// of the left panel of that name are marked first, and with --open-settings the settings dialog
// is opened and the picture takes in the window and the dialog.
#pragma once

#include <QString>
#include <QStringList>

namespace texorel::app {

class TForm1;

struct ScreenshotRequest {
    QString path;        // where the picture goes; empty when no screenshot is asked for
    QStringList marked;  // names of rows of the left panel to mark
    bool openSettings = false;
};

// The request among the arguments: "--screenshot FILE", "--mark NAME" (repeatable),
// "--open-settings".
ScreenshotRequest ScreenshotRequestOf(const QStringList& arguments);

// Waits (at most a few seconds) for the panels to finish loading their rows, marks the rows and
// opens the settings dialog as asked, then saves the picture and closes the window. A picture
// that cannot be saved is reported on stderr.
void ScheduleScreenshot(TForm1& form, const ScreenshotRequest& request);

}  // namespace texorel::app
