// Texts shown as captions of buttons, check boxes, radio buttons, group boxes and menu items,
// which take a "&" as the mark of a keyboard shortcut.
#pragma once

#include <string>

#include <QString>

namespace texorel::app {

// The text with every "&" doubled, so that it is shown as it stands.
QString AsCaption(const std::string& text);

}  // namespace texorel::app
