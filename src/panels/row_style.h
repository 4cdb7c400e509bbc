// The look of a panel's rows that the drawing and the inline rename editor share: the row font
// and the conversion of a Windows colour value.
#pragma once

#include <cstdint>

#include <QColor>
#include <QFont>

#include "settings/app_settings.h"

namespace texorel::panels {

// A Windows colour value (0x00BBGGRR) as a colour; the top byte is ignored.
QColor FromBgr(std::uint32_t value);

// The row font: the settings' name and size, bold, drawn without smoothing so that every pixel
// of the text has the row's colour.
QFont RowFont(const settings::AppSettings& settings);

}  // namespace texorel::panels
