/*
 * Makes UTF-8 text a literal caption: "R&D" becomes "R&&D".
 */
#include "app/captions.h"

namespace texorel::app {

QString AsCaption(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace texorel::app
