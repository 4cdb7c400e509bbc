// Decodes objects for viewing on a thread of its own. Only the newest request counts: a new
// request replaces one that has not started and cancels the one being decoded, so that moving
// through many rows quickly never queues their decodes. Results come from the cache of decoded
// objects when the file is unchanged.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "imaging/view/decoded_cache.h"
#include "imaging/view/decoded_object.h"

namespace texorel::view {

// The default bound of the cache: a few images of 2048 x 2048.
inline constexpr std::uint64_t kDefaultCacheBytes = std::uint64_t{96} << 20;

class PreviewLoader {
  public:
    // Called on the loader's thread with the generation of the request, for the newest request
    // only (a request cancelled before its result is ready gets no call).
    using Done =
        std::function<void(std::uint64_t generation, std::shared_ptr<const DecodedObject>)>;

    PreviewLoader(ObjectDecoder decoder, std::uint64_t cacheBytes = kDefaultCacheBytes);
    ~PreviewLoader();  // cancels and waits for the thread
    PreviewLoader(const PreviewLoader&) = delete;
    PreviewLoader& operator=(const PreviewLoader&) = delete;

    // Asks for the object; gives the request's generation.
    std::uint64_t Request(std::string objectPath, Done done);
    // Cancels whatever was asked for.
    void Cancel();
    bool IsCurrent(std::uint64_t generation) const { return generation == generation_.load(); }

    // Decodes on the calling thread through the cache, for the command line and for tests.
    std::shared_ptr<const DecodedObject> DecodeNow(const std::string& objectPath);
    const DecodedCache& Cache() const { return cache_; }
    // Decodes started (not answered from the cache), for tests and measurements.
    std::uint64_t DecodesStarted() const { return started_.load(); }

  private:
    struct Pending {
        std::uint64_t generation = 0;
        std::string path;
        Done done;
    };
    void Work();
    std::shared_ptr<const DecodedObject> Load(const std::string& path,
                                              const std::function<bool()>& cancelled);

    ObjectDecoder decoder_;
    DecodedCache cache_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> started_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Pending> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace texorel::view
