// The application's style with the built-in pictures that the start-up needs read the cheap way.
// Qt's styles read their pictures (the menu bar's extension arrow, the file and folder icons the
// rows show) from Qt's resources without naming the image format, and an image read without a
// format makes Qt load every image-format plugin with its libraries (TIFF, WebP, MNG, SVG ...)
// first, which costs more than the whole first drawing of the window. This style reads the same
// PNG pictures naming their format; the icons are pixel for pixel the ones the style gives.
#pragma once

#include <QProxyStyle>

namespace texorel::app {

class ResourceIconStyle : public QProxyStyle {
  public:
    // Wraps the built-in style of the given key ("Fusion").
    explicit ResourceIconStyle(const QString& baseKey);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The icon read from Qt's resources for a picture this style reads itself; a null icon for
    // any other picture, and for the file and folder icons when the icon theme has its own.
    static QIcon ResourceIcon(StandardPixmap standardIcon, bool rightToLeft);
};

// Puts ResourceIconStyle over the application's style when that is Fusion, the built-in style
// whose pictures it reads; any other style (a plugin, one chosen by -style) is left as it is.
void InstallResourceIconStyle();

}  // namespace texorel::app
