#include "app/resource_icon_style.h"

#include <initializer_list>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>

namespace texorel::app {

namespace {

// One PNG picture of Qt's common style, read with its format named and without probing the
// plugins; a null image when it is not there.
QImage StylePicture(const QString& stem, int side) {
    QImageReader reader(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(stem).arg(side),
        "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The icon of the pictures stem-side.png, with onStem's as the On state when given; null when
// a picture is missing (the base style then answers).
QIcon PictureIcon(const QString& stem, std::initializer_list<int> sides,
                  const QString& onStem = QString()) {
    QIcon icon;
    for (const int side : sides) {
        const QImage off = StylePicture(stem, side);
        if (off.isNull()) return QIcon();
        icon.addPixmap(QPixmap::fromImage(off), QIcon::Normal, QIcon::Off);
        if (onStem.isEmpty()) continue;
        const QImage on = StylePicture(onStem, side);
        if (on.isNull()) return QIcon();
        icon.addPixmap(QPixmap::fromImage(on), QIcon::Normal, QIcon::On);
    }
    return icon;
}

// The style takes the file and folder icons from the icon theme when the theme has them.
bool ThemeHasIcon(const char* name) {
    return QGuiApplication::desktopSettingsAware() && !QIcon::themeName().isEmpty() &&
           QIcon::hasThemeIcon(QString::fromLatin1(name));
}

bool RightToLeft(const QStyleOption* option) {
    return option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
}

}  // namespace

ResourceIconStyle::ResourceIconStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

QIcon ResourceIconStyle::ResourceIcon(StandardPixmap standardIcon, bool rightToLeft) {
    switch (standardIcon) {
        case SP_ToolBarHorizontalExtensionButton:
            return PictureIcon(
                rightToLeft ? QStringLiteral("toolbar-ext-h-rtl") : QStringLiteral("toolbar-ext-h"),
                {8, 16, 32});
        case SP_ToolBarVerticalExtensionButton:
            return PictureIcon(QStringLiteral("toolbar-ext-v"), {5, 10, 20});
        case SP_FileIcon:
            if (ThemeHasIcon("text-x-generic")) return QIcon();
            return PictureIcon(QStringLiteral("file"), {16, 32, 128});
        case SP_DirIcon:
            if (ThemeHasIcon("folder") || ThemeHasIcon("folder-open")) return QIcon();
            return PictureIcon(QStringLiteral("dirclosed"), {16, 32, 128},
                               QStringLiteral("diropen"));
        default:
            return QIcon();
    }
}

QIcon ResourceIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const {
    QIcon icon = ResourceIcon(standardIcon, RightToLeft(option));
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}

void InstallResourceIconStyle() {
    const QString key = QApplication::style()->name();
    if (key.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
    QApplication::setStyle(new ResourceIconStyle(key));
}

}  // namespace texorel::app
