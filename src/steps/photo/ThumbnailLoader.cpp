#include "steps/photo/ThumbnailLoader.h"

#include "image/ImageCache.h"
#include "image/Resize.h"
#include "steps/photo/PhotoFileRules.h"

namespace steps {

std::shared_ptr<const image::Image> CachedThumbnail(const std::string& path) {
    CImageCache* cache = GetThumbnailCache();
    return cache ? cache->Lookup(path, 0, 0) : nullptr;
}

std::shared_ptr<const image::Image> LoadThumbnail(const std::string& path) {
    CImageCache* cache = GetThumbnailCache();
    if (!cache) return nullptr;
    if (auto hit = cache->Lookup(path, 0, 0)) return hit;

    auto img = std::make_shared<image::Image>();
    if (CheckPhotoFile(path) == PhotoFileCheck::Ok) {
        img->Info().nThumbnailMode = 1;
        img->Info().nThumbnailSize = kThumbnailSize;
        img->Load(path);
        // A DCT-scaled camera photo is still several times the box; keeping it at box size
        // lets the 50 MiB cache hold a whole folder's thumbnails.
        if (img->IsValid() && (img->Width() > kThumbnailSize || img->Height() > kThumbnailSize)) {
            const image::Size s =
                image::FitSize(img->Width(), img->Height(), kThumbnailSize, kThumbnailSize);
            image::Image small;
            if (image::Resize(*img, s.width, s.height, small)) img->Transfer(small);
        }
    }
    // Another thread may have added it meanwhile; either image will do, keep the cached one.
    if (!cache->Add(path, img, 0, 0)) {
        if (auto hit = cache->Lookup(path, 0, 0)) return hit;
    }
    return img;
}

CThumbnailLoader::CThumbnailLoader(platform::MessageSink* sink, std::uint32_t message, int threads)
    : sink_(sink), message_(message) {
    if (threads < 1) threads = 1;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

CThumbnailLoader::~CThumbnailLoader() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        queue_.clear();
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void CThumbnailLoader::Request(const std::string& path, std::uintptr_t token, bool urgent) {
    {
        std::lock_guard lock(mutex_);
        Job job{path, token, generation_.load()};
        if (urgent) {
            queue_.push_front(std::move(job));
        } else {
            queue_.push_back(std::move(job));
        }
        idle_.Reset();
    }
    cv_.notify_one();
}

std::intptr_t CThumbnailLoader::Stop() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    if (busy_ == 0) idle_.Set();
    return ++generation_;
}

void CThumbnailLoader::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
        }
        LoadThumbnail(job.path);
        bool post = false;
        {
            std::lock_guard lock(mutex_);
            --busy_;
            post = !quit_ && job.generation == generation_.load();
            if (busy_ == 0 && queue_.empty()) idle_.Set();
        }
        if (post && sink_) sink_->Post(message_, job.token, job.generation);
    }
}

}  // namespace steps
