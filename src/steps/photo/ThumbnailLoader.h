#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/Image.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

namespace steps {

// The thumbnail of one photo: from the thumbnail cache under (path, 0, 0), else decoded in
// thumbnail mode (size 160), reduced to fit 160 x 160 and added to the cache, also when the
// decode failed (a failed image is empty and not retried while cached). Files that are not
// regular files are never opened. Safe from any thread. Null only without a cache.
std::shared_ptr<const image::Image> LoadThumbnail(const std::string& path);
// The cached thumbnail, or null; never decodes.
std::shared_ptr<const image::Image> CachedThumbnail(const std::string& path);

inline constexpr int kThumbnailSize = 160;

// Worker threads that load thumbnails for one window. Requests carry a caller's token; each
// finished load posts (message, token, generation) to the sink. Stop() drops every waiting
// request and starts a new generation, so results still in flight are recognisably stale; it
// never waits for a decode. The destructor stops and joins the workers.
class CThumbnailLoader {
public:
    CThumbnailLoader(platform::MessageSink* sink, std::uint32_t message, int threads);
    ~CThumbnailLoader();
    CThumbnailLoader(const CThumbnailLoader&) = delete;
    CThumbnailLoader& operator=(const CThumbnailLoader&) = delete;

    // Queues a load; `urgent` ones go before everything waiting (what is on screen now).
    void Request(const std::string& path, std::uintptr_t token, bool urgent = false);
    // Forgets the waiting requests; returns the new generation.
    std::intptr_t Stop();
    std::intptr_t Generation() const { return generation_.load(); }
    // Set while nothing is queued or being decoded.
    platform::ManualResetEvent& IdleEvent() { return idle_; }

private:
    struct Job {
        std::string path;
        std::uintptr_t token;
        std::intptr_t generation;
    };
    void Run();

    platform::MessageSink* sink_;
    const std::uint32_t message_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> queue_;
    int busy_ = 0;
    bool quit_ = false;
    std::atomic<std::intptr_t> generation_{1};
    platform::ManualResetEvent idle_{true};
    std::vector<std::thread> threads_;
};

}  // namespace steps
