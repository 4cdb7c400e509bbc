#include "imaging/frame_walk.h"

#include <QImage>
#include <algorithm>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include "imaging/frames.h"
#include "imaging/header_probe.h"
#include "imaging/pixel_format.h"
#include "platform/file.h"

namespace texorel {
namespace {

// Walks of this many frames and more are not remembered (12 bytes a frame).
constexpr std::size_t kRememberedFramesAtMost = std::size_t{1} << 20;
constexpr std::size_t kRememberedFiles = 4;
constexpr std::size_t kGrowth = 4;

struct Remembered {
    platform::FileFacts file;
    std::int32_t dimension = 0;
    std::shared_ptr<const FrameWalk> walk;
};

std::mutex& MemoLock() {
    static std::mutex lock;
    return lock;
}

// Most recently used first.
std::list<Remembered>& Memo() {
    static std::list<Remembered> memo;
    return memo;
}

// Size and format of the reader's current frame. The pixels are decoded (and `read` set) only
// when the reader cannot tell the format, or the alpha of a palette, without them.
bool DescribeFrame(QImageReader& reader, bool alphaPossible, FrameFacts& facts, bool& read) {
    read = false;
    const QImage::Format format = reader.imageFormat();
    const bool indexed = format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
                         format == QImage::Format_MonoLSB;
    const QSize size = reader.size();
    if (format != QImage::Format_Invalid && !indexed && size.isValid()) {
        const bool alpha =
            alphaPossible && QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
        facts.width = size.width();
        facts.height = size.height();
        facts.pixelFormat = PixelFormatOfQtFormat(format, alpha);
        return true;
    }
    read = true;
    const QImage image = reader.read();
    if (image.isNull()) return false;
    facts.width = image.width();
    facts.height = image.height();
    facts.pixelFormat =
        PixelFormatOfQtFormat(image.format(), alphaPossible && image.hasAlphaChannel());
    return true;
}

// Moves on from the frame just described to frame `next`. Animated formats are read in order
// (the frame just described first, unless describing it read it); any other reader is opened
// anew and moved to the frame, as such readers jump reliably only when fresh.
bool MoveOn(std::unique_ptr<QImageReader>& reader, std::string_view path, std::int32_t dimension,
            int next, bool currentRead) {
    if (reader->supportsAnimation()) return currentRead || !reader->read().isNull();
    reader = OpenImageReader(path);
    return reader && SelectFrame(*reader, next, FramesAlong(*reader, dimension));
}

std::shared_ptr<FrameWalk> Walk(std::string_view path, std::int32_t dimension, std::size_t wanted) {
    std::unique_ptr<QImageReader> reader = OpenImageReader(path);
    if (!reader) return nullptr;
    const int count = FramesAlong(*reader, dimension);
    if (count < 0) return nullptr;
    auto walk = std::make_shared<FrameWalk>();
    walk->count = count;
    const std::size_t target = std::min<std::size_t>(wanted, static_cast<std::size_t>(count));
    if (target == 0) return walk;
    // An animated WebP file is decoded onto an alpha canvas even when it declares no alpha.
    const std::optional<FileHead> head = ReadFileHead(path);
    const bool alphaPossible = !head || DeclaredAlpha(*head) != false;
    const std::vector<std::optional<std::uint32_t>> declared = DeclaredPixelFormats(path, target);
    walk->frames.reserve(std::min<std::size_t>(target, 4096));
    bool read = false;
    for (std::size_t i = 0; i < target; ++i) {
        FrameFacts facts;
        if ((i > 0 && !MoveOn(reader, path, dimension, static_cast<int>(i), read)) ||
            !DescribeFrame(*reader, alphaPossible, facts, read)) {
            walk->ended = true;
            return walk;
        }
        if (declared[i]) facts.pixelFormat = *declared[i];
        walk->frames.push_back(facts);
    }
    walk->ended = walk->frames.size() == static_cast<std::size_t>(count);
    return walk;
}

}  // namespace

std::shared_ptr<const FrameWalk> WalkFrames(std::string_view path, std::int32_t dimension,
                                            std::size_t wanted) {
    const std::optional<platform::FileFacts> file = platform::FindFile(path);
    if (!file || !file->isRegular) return nullptr;
    dimension = std::clamp(dimension, 0, 2);
    std::size_t known = 0;
    {
        const std::lock_guard<std::mutex> hold(MemoLock());
        std::list<Remembered>& memo = Memo();
        for (auto it = memo.begin(); it != memo.end(); ++it) {
            if (it->dimension != dimension || it->file != *file) continue;
            if (it->walk->ended || it->walk->frames.size() >= wanted) {
                memo.splice(memo.begin(), memo, it);
                return memo.front().walk;
            }
            known = it->walk->frames.size();
            break;
        }
    }
    // A walk that goes further than one before it goes at least four times as far, so that
    // asking frame after frame reads the file's frames a few times in all, not once a frame,
    // while asking for one frame reads little more than the frames before it.
    std::shared_ptr<FrameWalk> walk = Walk(
        path, dimension, std::max(wanted, known > SIZE_MAX / kGrowth ? SIZE_MAX : known * kGrowth));
    if (!walk || walk->frames.size() > kRememberedFramesAtMost) return walk;
    const std::lock_guard<std::mutex> hold(MemoLock());
    std::list<Remembered>& memo = Memo();
    memo.remove_if([&](const Remembered& r) {
        return r.dimension == dimension && r.file.device == file->device &&
               r.file.inode == file->inode;
    });
    memo.push_front({*file, dimension, walk});
    if (memo.size() > kRememberedFiles) memo.pop_back();
    return walk;
}

}  // namespace texorel
