#include "imaging/frames.h"

#include <QFileInfo>
#include <QImage>
#include <optional>
#include <span>
#include <string>

#include "imaging/tiff_pages.h"
#include "platform/drive_map.h"
#include "platform/file.h"

namespace texorel {
namespace {

bool IsTiffHead(QIODevice& device) {
    const QByteArray head = device.peek(4);
    return IsTiffSignature(std::span(reinterpret_cast<const std::uint8_t*>(head.data()),
                                     static_cast<std::size_t>(head.size())));
}

}  // namespace

std::unique_ptr<QImageReader> OpenImageReader(std::string_view path) {
    const std::optional<std::string> native = platform::NativePath(path);
    if (!native || native->empty()) return nullptr;
    // A FIFO or a device named like an image would block the reader for ever.
    const std::optional<platform::FileFacts> facts = platform::FindFile(path);
    if (!facts || !facts->isRegular) return nullptr;
    const QString name = QString::fromUtf8(native->data(), static_cast<qsizetype>(native->size()));
    auto reader = std::make_unique<QImageReader>(name);
    if (!reader->device() || !reader->device()->open(QIODevice::ReadOnly)) return nullptr;
    return reader;
}

int FrameDimensionOfFormat(const QImageReader& reader) {
    QByteArray format = reader.format().toLower();
    if (format.isEmpty()) format = QFileInfo(reader.fileName()).suffix().toLower().toLatin1();
    if (format == "gif" || format == "webp") return 0;
    if (format == "ico" || format == "cur" || format == "icns") return 1;
    if (format == "tif" || format == "tiff") return 2;
    return -1;
}

int FramesAlong(QImageReader& reader, std::int32_t dimension) {
    // TIFF pages are counted by the TIFF decoder, so that the count and the pages it decodes
    // agree.
    if (QIODevice* device = reader.device(); device && IsTiffHead(*device)) {
        const int pages = CountTiffPages(*device);
        if (pages < 0) return -1;
        return dimension >= 2 ? pages : 1;
    }
    // The count first: the TIFF reader counts only its first page once it has been asked for
    // anything else. A count above 0 says the file can be read; canRead() is asked only when
    // there is none, as the ICO reader has moved past its header by then and would say no.
    const int count = reader.imageCount();
    if (count <= 0 && !reader.canRead()) return -1;
    const int along = FrameDimensionOfFormat(reader);
    const int wanted = dimension >= 2 ? 2 : dimension;
    if (along < 0 || along != wanted) return 1;
    return count > 0 ? count : 1;
}

bool SelectFrame(QImageReader& reader, int index, int frames) {
    if (index < 0 || index >= frames) return false;
    if (index == 0) return true;
    if (reader.jumpToImage(index)) return true;
    if (!reader.supportsAnimation()) return false;
    // Animated formats are read in order: skip the frames before the one wanted.
    for (int skipped = 0; skipped < index; ++skipped)
        if (reader.read().isNull()) return false;
    return true;
}

namespace {

struct KeptReader {
    std::string path;
    std::int32_t dimension = 0;
    int next = 0;  // the frame a read gives next
    platform::FileFacts file;
    FrameReader at;
};

struct Keeping {
    int scopes = 0;
    std::optional<KeptReader> kept;
};

Keeping& ThisThread() {
    thread_local Keeping keeping;
    return keeping;
}

}  // namespace

KeepFrameReaders::KeepFrameReaders() {
    ++ThisThread().scopes;
}

KeepFrameReaders::~KeepFrameReaders() {
    Keeping& keeping = ThisThread();
    if (--keeping.scopes == 0) keeping.kept.reset();
}

FrameReader ReaderAtFrame(std::string_view path, std::int32_t dimension, int index) {
    Keeping& keeping = ThisThread();
    if (keeping.kept) {
        KeptReader kept = std::move(*keeping.kept);
        keeping.kept.reset();
        const std::optional<platform::FileFacts> file = platform::FindFile(path);
        if (kept.path == path && kept.dimension == dimension && index >= kept.next &&
            index < kept.at.frames && file && *file == kept.file) {
            // Read on to the frame asked for; a frame that cannot be read ends the reader.
            bool reached = true;
            for (int skipped = kept.next; skipped < index && reached; ++skipped)
                reached = !kept.at.reader->read().isNull();
            if (reached) return std::move(kept.at);
        }
    }
    FrameReader at;
    at.reader = OpenImageReader(path);
    if (!at.reader) {
        at.status = 2;
        return at;
    }
    at.frames = FramesAlong(*at.reader, dimension);
    if (at.frames < 0) {
        at.status = 1;
        return at;
    }
    at.status = SelectFrame(*at.reader, index, at.frames) ? 0 : 3;
    return at;
}

void ReaderReadFrame(std::string_view path, std::int32_t dimension, int index, FrameReader at) {
    Keeping& keeping = ThisThread();
    // Readers that jump (TIFF, icons) reach any frame directly and are not kept.
    if (keeping.scopes == 0 || !at.reader || !at.reader->supportsAnimation() ||
        index + 1 >= at.frames)
        return;
    const std::optional<platform::FileFacts> file = platform::FindFile(path);
    if (!file) return;
    keeping.kept = KeptReader{std::string(path), dimension, index + 1, *file, std::move(at)};
}

}  // namespace texorel
