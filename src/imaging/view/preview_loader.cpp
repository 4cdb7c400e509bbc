/*
 * Runs decodes on one worker thread fed through a single slot. Request fills the slot and raises
 * the generation under the mutex; Work empties it and compares the job's generation with the
 * current one, so a later Request or Cancel makes the job stale. Load, shared with DecodeNow, puts
 * the cache in front of the decoder.
 */
#include "imaging/view/preview_loader.h"

#include <utility>

namespace texorel::view {

// thread_ is declared last, so all that Work uses is constructed before the thread starts.
PreviewLoader::PreviewLoader(ObjectDecoder decoder, std::uint64_t cacheBytes)
    : decoder_(std::move(decoder)), cache_(cacheBytes), thread_([this] { Work(); }) {}

PreviewLoader::~PreviewLoader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.reset();
        // Makes a decode in progress see itself as cancelled, so that join need not wait for its
        // result.
        ++generation_;
    }
    wake_.notify_all();
    thread_.join();
}

std::uint64_t PreviewLoader::Request(std::string objectPath, Done done) {
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(mutex_);
        generation = ++generation_;
        pending_ = Pending{generation, std::move(objectPath), std::move(done)};
    }
    wake_.notify_one();
    return generation;
}

void PreviewLoader::Cancel() {
    const std::lock_guard lock(mutex_);
    pending_.reset();
    ++generation_;
}

std::shared_ptr<const DecodedObject> PreviewLoader::DecodeNow(const std::string& objectPath) {
    return Load(objectPath, [] { return false; });
}

std::shared_ptr<const DecodedObject> PreviewLoader::Load(const std::string& path,
                                                         const std::function<bool()>& cancelled) {
    const std::optional<ObjectKey> key = KeyOf(path);
    if (key) {
        if (std::shared_ptr<const DecodedObject> cached = cache_.Find(*key)) return cached;
    }
    ++started_;
    auto object = std::make_shared<DecodedObject>(decoder_(path, cancelled));
    // Dropped before the cache is reached, whatever the decoder returned.
    if (cancelled()) return nullptr;
    // Only decoded pixels are worth keeping: a failure is tried again, the file may be mended.
    if (key && object->ok()) {
        // A file that changed while it was decoded is not remembered under its old state.
        const std::optional<ObjectKey> after = KeyOf(path);
        if (after && *after == *key) cache_.Put(*key, object);
    }
    return object;
}

void PreviewLoader::Work() {
    for (;;) {
        Pending job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_) return;
            job = std::move(*pending_);
            pending_.reset();
        }
        const std::uint64_t generation = job.generation;
        const auto cancelled = [this, generation] { return generation_.load() != generation; };
        if (cancelled()) continue;
        // Runs without the mutex, so Request and Cancel never wait for a decode.
        std::shared_ptr<const DecodedObject> object = Load(job.path, cancelled);
        // Null here means cancelled; a failed decode still arrives as an object. The mutex is
        // free, so done may call Request.
        if (object && !cancelled() && job.done) job.done(generation, std::move(object));
    }
}

}  // namespace texorel::view
