// What the small dialogs share: a tool-window frame, the dialog font, bold fonts for their
// labels and buttons, and texts of the string table as Qt strings.
#pragma once

#include <QFont>
#include <QString>

#include "texts/string_table.h"

class QDialog;
class QWidget;

namespace texorel::app {

// A tool window with a title and a close button, in the dialog font "MS Sans Serif" 8 pt.
void SetUpToolWindow(QDialog& dialog);

// The widget's font made bold, at the point size when one is given.
void MakeBold(QWidget& widget, int pointSize = 0);

// The text of the id in the table's current language.
QString TextOf(const texts::StringTable& table, int id);

// The text for a button, check box, radio button or group box, which would take a "&" as the
// mark of a keyboard shortcut: every "&" is doubled so that it is shown as it stands.
QString CaptionOf(const texts::StringTable& table, int id);

}  // namespace texorel::app
