// texorel: the window program.
#include <cstdio>

#include <QMessageBox>

#include "app/application.h"
#include "app/form1.h"
#include "app/program_forms.h"
#include "app/screenshot.h"
#include "app/start_place.h"
#include "imaging/binding.h"
#include "imaging/decode.h"

namespace {

// Shown, in both languages, when Qt's image readers are missing; the program cannot decode a
// single image file without them.
const char kReadersMissingText[] =
    "Image readers not found! Texorel needs Qt's image format plugins (BMP, PNG, JPEG and GIF "
    "readers): install the packages libqt6gui6 and qt6-image-formats-plugins";
const char kReadersMissingCaption[] = "ERROR! Image readers not found";

}  // namespace

int main(int argc, char** argv) {
    using namespace texorel::app;
    // Image files reach the engine's decoder through the imaging layer.
    texorel::InstallImageFileDecoder();
    try {
        TexorelApplication application(argc, argv);
        // Closing the main window ends the program, even while a dialog stays open.
        application.setQuitOnLastWindowClosed(false);
        if (!texorel::ImageReadersPresent()) {
            QMessageBox::critical(nullptr, QString::fromLatin1(kReadersMissingCaption),
                                  QString::fromLatin1(kReadersMissingText), QMessageBox::Ok);
            return 0;
        }
        try {
            ProgramForms forms;
            QObject::connect(forms.Form1.get(), &TForm1::Closed, &application,
                             &QCoreApplication::quit, Qt::QueuedConnection);
            // "texorel FILE.mmp" or "texorel FOLDER" opens the left panel there.
            OpenStartPlace(*forms.Form1, QCoreApplication::arguments());
            forms.Form1->show();
            if (const ScreenshotRequest shot = ScreenshotRequestOf(QCoreApplication::arguments());
                !shot.path.isEmpty())
                ScheduleScreenshot(*forms.Form1, shot);
            application.exec();
        } catch (...) {
            ShowExceptionMessage(CurrentExceptionText());
        }
    } catch (...) {
        // Without an application object no message box can be shown.
        std::fprintf(stderr, "texorel: %s\n", CurrentExceptionText().toLocal8Bit().constData());
    }
    return 0;
}
