// Small helpers shared by the dialogs of the operations: a text of the string table as a QString
// and the bold form of a font.
#pragma once

#include <QFont>
#include <QString>

#include "texts/string_table.h"

namespace texorel::panels {

inline QString TableText(const texts::StringTable& table, int id) {
    return QString::fromStdString(table.Text(id));
}

inline QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace texorel::panels
