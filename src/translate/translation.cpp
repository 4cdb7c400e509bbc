#include "translate/translation.h"

#include <cerrno>
#include <limits>
#include <set>
#include <utility>

#include "fileops/alpha_mask_list.h"
#include "imaging/image_info.h"
#include "imaging/keep_frame_readers.h"
#include "imaging/png_writer.h"
#include "mmp/bmp_writer.h"
#include "mmp/editing.h"
#include "mmp/paths.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "places/attributes.h"
#include "places/frame_names.h"
#include "places/image_names.h"
#include "places/list_objects.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "translate/failure_reasons.h"
#include "translate/names.h"

namespace texorel::translate {
namespace {

bool IsMmpFileName(std::string_view path) {
    const std::string extension = places::ContainerExtension(path);
    return extension.size() == 3 && (extension[0] == 'M' || extension[0] == 'm') &&
           (extension[1] == 'M' || extension[1] == 'm') &&
           (extension[2] == 'P' || extension[2] == 'p');
}

class Expander {
  public:
    Expander(const SourceOptions& options, std::vector<std::string>& out)
        : options_(options), out_(out) {}

    void Expand(const std::string& source, bool walkDirectories) {
        if (!places::ObjectExists(source)) return;
        // An object inside a container is one image, whatever its name holds: an image may be
        // called "", ":" or "a::", and its path must never be taken for the container again.
        if (places::HasInnerPart(source)) {
            out_.push_back(source);
            return;
        }
        const std::optional<platform::FileFacts> facts = platform::FindFile(source);
        if (!facts) return;
        if (!facts->isDirectory) {
            ExpandFile(source);
            return;
        }
        if (walkDirectories) Walk(source, *facts);
    }

  private:
    void ExpandFile(const std::string& file) {
        // Frames are counted along the dimension they are named and decoded in: a multi-page
        // TIFF has its pages along Page, an icon its sizes along Resolution, and in any other
        // dimension counts as one image.
        const std::int64_t count =
            GetImageCount(file, places::FrameDimensionOf(options_.frameDimension));
        const bool mmp = IsMmpFileName(file);
        if (mmp && count < 0) {
            // A container that cannot be read stays a source, so that its failure is reported
            // like that of any other source instead of being passed over.
            out_.push_back(file);
            return;
        }
        if (mmp || count > 1) {
            if (count == 0) return;  // an MMP file without images
            places::ListRequest request;
            request.excluded = places::kAttributeDirectory;
            request.showAll = options_.showAllFiles;
            request.frameDimension = options_.frameDimension;
            // The listed objects are single images already.
            for (std::string& object : places::ListObjects(file + "::", request))
                out_.push_back(std::move(object));
            return;
        }
        if (count == 0) return;
        out_.push_back(file);  // one image, or a file whose images cannot be counted
    }

    void Walk(const std::string& directory, const platform::FileFacts& facts) {
        // A link back to a directory being walked would make the walk endless.
        const std::pair<std::uint64_t, std::uint64_t> identity{facts.device, facts.inode};
        if (!walking_.insert(identity).second) return;
        places::ListRequest request;
        request.showAll = options_.showAllFiles;
        request.frameDimension = options_.frameDimension;
        const std::string prefix = places::WithTrailingSeparator(directory);
        for (const std::string& name : places::ListObjects(prefix, request)) {
            if (name == "." || name == "..") continue;
            Expand(prefix + name, true);
        }
        walking_.erase(identity);
    }

    const SourceOptions& options_;
    std::vector<std::string>& out_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> walking_;
};

// The index of the entry an image path inside an MMP file names, in `index`; a code of
// DecodeImage when it names none.
int LocateMmpObject(std::string_view path, std::int32_t& index) {
    MmpDirectoryResult read = ReadMmpDirectory(places::ContainerPart(path));
    if (!read.ok()) return 2;
    const std::optional<std::string> stored = places::StoredImageName(places::InnerPart(path));
    if (!stored) return 1;
    index = FindMmpEntry(read.directory, *stored);
    FreeMmpDirectory(read.directory);
    return index < 0 ? 1 : 0;
}

int DecodeOwn(std::string_view path, std::int32_t frame, std::unique_ptr<ImageBuffer>& out,
              std::int32_t frameDimension) {
    out.reset();
    if (!places::HasInnerPart(path))
        return DecodeImage(path, frame, places::FrameDimensionOf(frameDimension), out);
    const std::string container = places::ContainerPart(path);
    const std::string inner = places::InnerPart(path);
    if (places::NamesMmpObject(path)) {
        std::int32_t index = 0;
        const int located = LocateMmpObject(path, index);
        if (located != 0) return located;
        return DecodeImage(container, index, 0, out);
    }
    std::int32_t dimension = places::FrameDimensionOf(frameDimension);
    std::int64_t number = 0;
    if (const std::optional<places::FrameRef> ref = places::ParseFrameName(inner)) {
        dimension = ref->dimension;
        number = ref->frame;
    }
    if (number > std::numeric_limits<std::int32_t>::max()) return 3;
    return DecodeImage(container, static_cast<std::int32_t>(number), dimension, out);
}

std::string Joined(std::string_view directory, std::string_view file) {
    return places::WithTrailingSeparator(directory) + std::string(file);
}

// One run of TranslateImages.
class Run {
  public:
    Run(const TranslateRequest& request, OperationHost& host) : request_(request), host_(host) {}

    TranslateResult Go() {
        // Frames of one file decoded one after the other continue one reader.
        const KeepFrameReaders keepReaders;
        packing_ = IsPackingTarget(request_.target);
        if (places::HasInnerPart(request_.target) && !packing_) return result_;
        result_.started = true;
        suffix_ = request_.extractAlpha ? "(mask)" : "";
        kind_ = request_.targetBits == 32 ? 5u : request_.targetBits == 24 ? 4u : 1u;
        const std::vector<std::string> sources =
            ExpandSources(request_.sources, request_.walkDirectories, request_.options);
        result_.total = sources.size();
        if (packing_) {
            targetFile_ = places::ContainerPart(request_.target);
            creating_ = request_.createTarget && !platform::FindFile(targetFile_);
            MmpDirectoryResult read =
                creating_ ? MmpDirectoryResult{} : ReadMmpDirectory(targetFile_);
            if (!read.ok()) {
                host_.Report({ProblemKind::TargetUnreadable,
                              targetFile_,
                              {},
                              read.code,
                              MmpFileReason(targetFile_, read.code, false)});
                result_.aborted = true;
                return result_;
            }
            for (const MmpEntry& entry : read.directory)
                taken_.Add(entry.name);
        }
        host_.Started(sources.size());
        if (host_.CancelRequested()) {
            result_.cancelled = true;
            return result_;
        }
        for (std::size_t p = 0; p < sources.size(); ++p) {
            const Step step = Translate(sources[p]);
            if (step == Step::Abort) {
                result_.aborted = true;
                break;
            }
            if (step == Step::Ignored) {
                ++result_.ignored;
                continue;
            }
            host_.Advanced(p + 1, sources.size(), result_.renamed);
            if (host_.CancelRequested()) {
                result_.cancelled = p + 1 < sources.size();
                break;
            }
        }
        return result_;
    }

  private:
    enum class Step { Done, Ignored, Abort };

    // Asks about a problem; nothing for Retry.
    std::optional<Step> Settle(const Problem& problem) {
        switch (host_.Ask(problem)) {
            case Answer::Abort:
                return Step::Abort;
            case Answer::Ignore:
                return Step::Ignored;
            case Answer::Retry:
                break;
        }
        return std::nullopt;
    }

    // Calls `load` until it succeeds (nothing) or the answer to its failure ends the step.
    template <typename Load>
    std::optional<Step> Settled(const std::string& source, Load load) {
        for (;;) {
            const int code = load();
            if (code == 0) return std::nullopt;
            const ProblemKind kind =
                code == 2 ? ProblemKind::SourceUnreadable : ProblemKind::DecodeFailed;
            if (const std::optional<Step> step =
                    Settle({kind, source, {}, code, DecodeReason(source, code)}))
                return *step;
        }
    }

    // An MMP image unpacked as it is (no alpha picture, no mask) goes from its stored bytes to
    // the BMP file without the decoded buffer: the same file, in a fraction of the time.
    bool UnpacksStoredPixels(const std::string& source) const {
        return !packing_ && !Png() && !request_.extractAlpha && places::HasInnerPart(source) &&
               places::NamesMmpObject(source) && IsMmpPath(places::ContainerPart(source)) &&
               (!request_.masks || request_.masks->Find(source).empty());
    }

    Step Translate(const std::string& source) {
        if (UnpacksStoredPixels(source)) {
            const auto read = [&] {
                std::int32_t index = 0;
                const int located = LocateMmpObject(source, index);
                if (located != 0) return located;
                return ReadStoredPixels(places::ContainerPart(source), index, stored_);
            };
            if (const std::optional<Step> step = Settled(source, read)) return *step;
            return Unpack(source, OutputName(source, suffix_),
                          [&](const std::string& path) { return WriteBmp(stored_, path); });
        }
        std::unique_ptr<ImageBuffer> image;
        // The grey picture of the alpha channel is made within the decoding step, so that an
        // image it cannot be made for is reported like one that cannot be decoded.
        const auto decode = [&] {
            const int code =
                DecodeObject(source, 0, image, request_.masks, request_.options.frameDimension);
            if (code != 0 || !request_.extractAlpha) return code;
            image = AlphaToGray(*image);
            return image ? 0 : 1;
        };
        if (const std::optional<Step> step = Settled(source, decode)) return *step;
        const std::string name = OutputName(source, suffix_);
        if (packing_) return Pack(source, *image, name);
        return Unpack(source, name, [&](const std::string& path) {
            return Png() ? WritePng(*image, path) : WriteBmp(*image, path);
        });
    }

    Step Pack(const std::string& source, const ImageBuffer& image, const std::string& name) {
        std::string given = platform::Utf8ToCp1251(name);
        // A container stores no image without a name: an image called "" is packed as "_", as
        // it is unpacked to "_.bmp". (Appended rather than assigned: g++ 12 at -O3 takes the
        // assignment of a literal here for an overlapping copy and warns.)
        if (given.empty()) given.push_back('_');
        const std::string unique = taken_.Unique(given);
        for (;;) {
            const int code =
                AppendMmpImage(targetFile_, image, unique, kind_,
                               creating_ ? MissingContainer::Create : MissingContainer::Refuse);
            if (code >= 1) break;
            const std::string where = targetFile_ + "::" + places::ListedImageName(unique);
            if (const std::optional<Step> step = Settle(
                    {ProblemKind::WriteFailed, source, where, code, WriteReason(targetFile_)}))
                return *step;
        }
        taken_.Add(unique);
        if (unique != given) ++result_.renamed;
        ++result_.written;
        return Step::Done;
    }

    bool Png() const { return request_.unpackFormat == UnpackFormat::Png; }

    // Writes the BMP (or PNG) file with `write(path)`, which gives WriteBmp's codes.
    template <typename Write>
    Step Unpack(const std::string& source, const std::string& name, Write write) {
        const std::string stem = unpacked_.Stem(name);
        for (;;) {
            const std::string_view extension = Png() ? ".png" : ".bmp";
            const std::optional<std::string> file = BmpFileName(stem, extension);
            if (!file) {
                const std::string path = Joined(request_.target, SafeBmpFileName(stem, extension));
                if (const std::optional<Step> step =
                        Settle({ProblemKind::NameTooLong, source, path, 0,
                                platform::FailureReason::System(ENAMETOOLONG)}))
                    return *step;
                continue;
            }
            const std::string path = Joined(request_.target, *file);
            const int code = write(path);
            if (code == 0) break;
            if (const std::optional<Step> step =
                    Settle({ProblemKind::WriteFailed, source, path, code, WriteReason(path)}))
                return *step;
        }
        unpacked_.Claim(stem, name);
        ++result_.written;
        return Step::Done;
    }

    const TranslateRequest& request_;
    OperationHost& host_;
    TranslateResult result_;
    bool packing_ = false;
    bool creating_ = false;  // the target container is made by the first append
    std::string suffix_;
    std::uint32_t kind_ = 1;
    std::string targetFile_;
    TakenNames taken_;
    UnpackedNames unpacked_;
    StoredPixels stored_;  // the image being unpacked; its block serves image after image
};

}  // namespace

std::vector<std::string> ExpandSources(const std::vector<std::string>& sources,
                                       bool walkDirectories, const SourceOptions& options) {
    std::vector<std::string> out;
    Expander expander(options, out);
    for (const std::string& source : sources)
        expander.Expand(source, walkDirectories);
    return out;
}

int DecodeObject(std::string_view path, std::int32_t frame, std::unique_ptr<ImageBuffer>& out,
                 fileops::AlphaMaskList* masks, std::int32_t frameDimension) {
    const int result = DecodeOwn(path, frame, out, frameDimension);
    if (masks && result == 0) {
        const std::string maskPath = masks->Find(path);
        if (!maskPath.empty()) {
            std::unique_ptr<ImageBuffer> mask;
            if (DecodeObject(maskPath, 0, mask, nullptr, frameDimension) == 0)
                ApplyAlphaMask(out.get(), mask.get());
        }
    }
    return result;
}

bool IsPackingTarget(std::string_view target) {
    return places::NamesMmpObject(target);
}

TranslateResult TranslateImages(const TranslateRequest& request, OperationHost& host) {
    return Run(request, host).Go();
}

}  // namespace texorel::translate
