#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "image/Image.h"

// Decoded images keyed by (path, first, second), bounded by a byte budget; the oldest entries
// go first. Images are shared: one that a caller looked up stays valid after the cache has
// dropped it. Safe to use from several threads.
class CImageCache {
public:
    explicit CImageCache(std::size_t budget);
    virtual ~CImageCache();
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    // Stores `image` under the key. False, storing nothing, when the key is already present
    // or the image is null. Older entries are dropped until the new one fits the budget; an
    // image larger than the whole budget is kept alone until the next Add.
    bool Add(const std::string& path, std::shared_ptr<const image::Image> image, int first = 0,
             int second = 0);

    // The image stored under the key, or null.
    std::shared_ptr<const image::Image> Lookup(const std::string& path, int first = 0,
                                               int second = 0) const;

    std::size_t Budget() const { return budget_; }
    std::size_t TotalCost() const;
    std::size_t Count() const;

    // What an entry is charged: the image's bytes plus the key's.
    static std::size_t EntryCost(const std::string& path, const image::Image& image);

private:
    // Paths are case-sensitive on this system: two names differing in case are two files.
    struct Key {
        std::string path;
        int first = 0, second = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::shared_ptr<const image::Image> image;
        std::size_t cost = 0;
        std::list<Key>::iterator order;
    };

    void EvictOldestLocked();

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::unordered_map<Key, Entry, KeyHash> map_;
    std::list<Key> order_;  // oldest first
    std::size_t total_ = 0;
};

// The application's two caches. They exist between CreateImageCaches (at start-up) and
// DestroyImageCaches (at exit); before and after, the getters return null.
inline constexpr std::size_t kThumbnailCacheBudget = 52428800;       // 50 MiB
inline constexpr std::size_t kTransitionIconCacheBudget = 10485760;  // 10 MiB

namespace image {
void CreateImageCaches();
void DestroyImageCaches();
}  // namespace image

CImageCache* GetThumbnailCache();
CImageCache* GetTransitionIconCache();
