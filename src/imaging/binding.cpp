#include "imaging/binding.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>
#include <QUtf8StringView>

namespace texorel {
namespace {

// The formats Qt decodes without a plugin.
constexpr const char* kBuiltInFormats[] = {"bmp", "pbm", "pgm", "png", "ppm", "xbm", "xpm"};

constexpr QLatin1StringView kImageReaderInterface{
    "org.qt-project.Qt.QImageIOHandlerFactoryInterface"};

// The formats the image readers decode, in QImageReader::supportedImageFormats' order (sorted,
// lower case, each once). That call loads every image-format plugin, and each plugin's
// libraries, to ask it, which costs several milliseconds at start-up; the plugins also declare
// their formats in their metadata, which is read without loading them. A plugin is then loaded
// only when a file of its format is read.
const QList<QByteArray>& ReaderFormats() {
    static const QList<QByteArray> formats = [] {
        QList<QByteArray> found;
        for (const char* format : kBuiltInFormats)
            found.push_back(format);
        for (const QString& libraryPath : QCoreApplication::libraryPaths()) {
            const QDir dir(libraryPath + QStringLiteral("/imageformats"));
            for (const QString& file : dir.entryList(QDir::Files)) {
                const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
                if (meta.value(QLatin1StringView("IID")).toString() != kImageReaderInterface)
                    continue;
                const QJsonArray keys = meta.value(QLatin1StringView("MetaData"))
                                            .toObject()
                                            .value(QLatin1StringView("Keys"))
                                            .toArray();
                for (const QJsonValue& key : keys)
                    found.push_back(key.toString().toLower().toLatin1());
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }();
    return formats;
}

}  // namespace

bool ImageReadersPresent() {
    const QList<QByteArray>& formats = ReaderFormats();
    for (const char* required : {"bmp", "png", "jpeg", "gif"})
        if (!formats.contains(required)) return false;
    return true;
}

std::vector<std::string> SupportedMasks() {
    std::vector<std::string> masks;
    for (const QByteArray& format : ReaderFormats())
        masks.push_back("*." + format.toUpper().toStdString());
    masks.push_back("*.MMP");
    return masks;
}

std::string SupportedExtensions() {
    std::string block;
    for (const std::string& mask : SupportedMasks()) {
        block += mask;
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

std::optional<std::u16string> ToWide(std::string_view text) {
    const QUtf8StringView view(text.data(), static_cast<qsizetype>(text.size()));
    if (!view.isValidUtf8()) return std::nullopt;
    return view.toString().normalized(QString::NormalizationForm_C).toStdU16String();
}

}  // namespace texorel
