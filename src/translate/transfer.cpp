#include "translate/transfer.h"

#include <optional>

#include "mmp/editing.h"
#include "mmp/reader.h"
#include "places/image_names.h"
#include "places/object_path.h"
#include "translate/failure_reasons.h"

namespace texorel::translate {
namespace {

using places::ContainerPart;

struct Source {
    std::string path;    // as given
    std::string stored;  // the stored name
};

// Reports a failed engine call; true when it failed.
bool Failed(EditHost& host, TransferResult& result, EditProblemKind kind, const std::string& path,
            const std::string& target, int code) {
    if (code == 0) return false;
    // The message names the destination of a failed copy and the source of a failed deletion.
    const platform::FailureReason reason = kind == EditProblemKind::CopyFailed
                                               ? MmpFileProblem(target, true)
                                               : MmpFileProblem(path, true);
    host.ReportEdit({kind, path, target, code, reason});
    result.failed = true;
    return true;
}

std::vector<std::string> StoredNames(const std::vector<Source>& sources) {
    std::vector<std::string> names;
    names.reserve(sources.size());
    for (const Source& source : sources)
        names.push_back(source.stored);
    return names;
}

}  // namespace

int CountWordTextId(std::size_t count) {
    return count % 10 == 1 ? 144 : 135;
}

TransferResult TransferMmpImages(const TransferRequest& request, EditHost& host) {
    TransferResult result;
    if (request.sources.empty()) return result;
    const std::string sourceFile = ContainerPart(request.sources.front());
    for (const std::string& source : request.sources) {
        // All sources come from one MMP file: a name taken from another file must not delete an
        // image of the same name from this one.
        if (!places::NamesMmpObject(source) || ContainerPart(source) != sourceFile) return result;
    }
    const bool deleting = request.kind == TransferKind::Delete;
    if (!deleting && !places::NamesMmpObject(request.target)) return result;
    result.started = true;

    if (!deleting && request.translate) {
        TranslateRequest translation;
        translation.sources = request.sources;
        translation.target = request.target;
        translation.extractAlpha = false;
        translation.targetBits = request.targetBits;
        result.translation = TranslateImages(translation, host);
        result.translated = true;
        return result;
    }

    // A name that the code page cannot hold, or an empty one, names no stored image: there is
    // nothing to copy or delete for it.
    std::vector<Source> sources;
    for (const std::string& path : request.sources) {
        const std::optional<std::string> stored = places::StoredImageName(places::InnerPart(path));
        if (stored && !stored->empty()) sources.push_back({path, *stored});
    }
    if (sources.empty()) return result;

    if (deleting) {
        Failed(host, result, EditProblemKind::DeleteFailed, sourceFile, {},
               DeleteMmpImages(sourceFile, StoredNames(sources)));
        return result;
    }

    const std::string destinationFile = ContainerPart(request.target);
    std::vector<Source> moving = sources;
    if (request.kind == TransferKind::Move && !request.replace) {
        // The names the destination already holds are skipped by the copy, so they must stay in
        // the source.
        const MmpDirectoryResult read = ReadMmpDirectory(destinationFile);
        if (!read.ok()) {
            Failed(host, result, EditProblemKind::CopyFailed, sourceFile, destinationFile, -3);
            return result;
        }
        moving.clear();
        for (const Source& source : sources) {
            if (FindMmpEntry(read.directory, source.stored) >= 0) {
                result.setAside.push_back(source.path);
            } else {
                moving.push_back(source);
            }
        }
    }

    const int copied =
        CopyMmpImages(sourceFile, destinationFile, StoredNames(sources), request.replace);
    if (Failed(host, result, EditProblemKind::CopyFailed, sourceFile, destinationFile, copied)) {
        // Nothing was deleted: the sources are all still in place.
        result.setAside.clear();
        return result;
    }
    if (!result.setAside.empty()) host.SetAside(result.setAside, destinationFile);
    if (request.kind != TransferKind::Move || moving.empty()) return result;

    // Only what the destination now holds leaves the source: a name the copy passed over for any
    // reason must not be lost.
    const MmpDirectoryResult copiedTo = ReadMmpDirectory(destinationFile);
    if (!copiedTo.ok()) {
        Failed(host, result, EditProblemKind::CopyFailed, sourceFile, destinationFile, -3);
        return result;
    }
    std::vector<Source> present;
    for (const Source& source : moving) {
        if (FindMmpEntry(copiedTo.directory, source.stored) >= 0) present.push_back(source);
    }
    if (!present.empty()) {
        Failed(host, result, EditProblemKind::DeleteFailed, sourceFile, {},
               DeleteMmpImages(sourceFile, StoredNames(present)));
    }
    return result;
}

}  // namespace texorel::translate
