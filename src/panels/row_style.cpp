#include "panels/row_style.h"

#include <algorithm>

namespace texorel::panels {
namespace {

// Point sizes beyond this come only from a damaged settings file; they are held here so that a
// single row cannot ask for glyphs of absurd size.
constexpr int kMaxFontPoints = 200;

}  // namespace

QColor FromBgr(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QFont RowFont(const settings::AppSettings& settings) {
    QFont font(QString::fromStdString(settings.NameFontPanelObjFil));
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::NoAntialias);
    const std::int64_t size = settings.SizeFontPanelObj;
    if (size > 0)
        font.setPointSize(static_cast<int>(std::min<std::int64_t>(size, kMaxFontPoints)));
    else if (size < 0)  // a negative size is a character height in pixels
        font.setPixelSize(static_cast<int>(std::min<std::int64_t>(-size, kMaxFontPoints)));
    font.setBold(true);
    return font;
}

}  // namespace texorel::panels
