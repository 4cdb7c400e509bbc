/*
 * Gives dialogs and widgets their common frame and fonts and hands out string-table texts as Qt
 * strings, through AsCaption where a "&" must show as itself.
 */
#include "app/dialog_frame.h"

#include <QDialog>
#include <QWidget>

#include "app/captions.h"

namespace texorel::app {

void SetUpToolWindow(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    // Lets Qt choose another sans-serif face where the named one is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    dialog.setFont(font);
}

void MakeBold(QWidget& widget, int pointSize) {
    QFont font = widget.font();
    font.setBold(true);
    if (pointSize > 0) font.setPointSize(pointSize);
    widget.setFont(font);
}

QString TextOf(const texts::StringTable& table, int id) {
    return QString::fromStdString(table.Text(id));
}

QString CaptionOf(const texts::StringTable& table, int id) {
    return AsCaption(table.Text(id));
}

}  // namespace texorel::app
