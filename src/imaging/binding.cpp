#include "imaging/binding.h"

#include <QImageReader>
#include <QString>
#include <QUtf8StringView>

namespace texorel {

bool ImageReadersPresent() {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char* required : {"bmp", "png", "jpeg", "gif"})
        if (!formats.contains(required)) return false;
    return true;
}

std::vector<std::string> SupportedMasks() {
    std::vector<std::string> masks;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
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
