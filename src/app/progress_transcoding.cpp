/*
 * Gives the progress dialog its object name and title; it holds no controls.
 */
#include "app/progress_transcoding.h"

namespace texorel::app {

TProgressTranscoding::TProgressTranscoding(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressTranscoding"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
}

}  // namespace texorel::app
