/*
 * Keeps shared images in a hash map and, beside it, a list of the same keys in insertion order.
 * Add charges each entry a byte cost and evicts from the front of the list until the new one fits.
 * Lookup leaves the order alone, so age counts from insertion, not from last use. One mutex guards
 * the map, the list and the running total, which must change together.
 */
#include "image/ImageCache.h"

#include <functional>
#include <iterator>

CImageCache::CImageCache(std::size_t budget) : budget_(budget) {
    map_.reserve(2500);
}

CImageCache::~CImageCache() = default;

std::size_t CImageCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.path);
    h ^= std::hash<int>{}(k.first) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<int>{}(k.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

std::size_t CImageCache::EntryCost(const std::string& path, const image::Image& image) {
    // The key counts twice because the map and the order list each hold a copy. With a
    // 10-character path and 4-byte ints, the key part is 2 * (10 + 8) + 8 = 44 bytes.
    return image.ByteSize() + 2 * (path.size() + 2 * sizeof(int)) + 8;
}

bool CImageCache::Add(const std::string& path, std::shared_ptr<const image::Image> image, int first,
                      int second) {
    if (!image) return false;
    Key key{path, first, second};
    const std::size_t cost = EntryCost(path, *image);
    std::lock_guard lock(mutex_);
    if (map_.find(key) != map_.end()) return false;
    while (!map_.empty() && total_ + cost > budget_) EvictOldestLocked();
    // The list copies the key first, because the map then takes it by move.
    order_.push_back(key);
    auto orderIt = std::prev(order_.end());
    map_.emplace(std::move(key), Entry{std::move(image), cost, orderIt});
    total_ += cost;
    return true;
}

std::shared_ptr<const image::Image> CImageCache::Lookup(const std::string& path, int first,
                                                        int second) const {
    const Key key{path, first, second};
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second.image;
}

std::size_t CImageCache::TotalCost() const {
    std::lock_guard lock(mutex_);
    return total_;
}

std::size_t CImageCache::Count() const {
    std::lock_guard lock(mutex_);
    return map_.size();
}

// The caller must hold the mutex, and the cache must not be empty. The cost is subtracted before
// the erase destroys the entry that holds it.
void CImageCache::EvictOldestLocked() {
    auto it = map_.find(order_.front());
    total_ -= it->second.cost;
    map_.erase(it);
    order_.pop_front();
}

namespace {
// Created and destroyed only by the explicit calls below, never by static construction.
constinit std::unique_ptr<CImageCache> g_thumbnailCache;
constinit std::unique_ptr<CImageCache> g_transitionIconCache;
}  // namespace

namespace image {

void CreateImageCaches() {
    if (!g_thumbnailCache) g_thumbnailCache = std::make_unique<CImageCache>(kThumbnailCacheBudget);
    if (!g_transitionIconCache)
        g_transitionIconCache = std::make_unique<CImageCache>(kTransitionIconCacheBudget);
}

// Pointers from the getters dangle after this; images that callers still share live on.
void DestroyImageCaches() {
    g_thumbnailCache.reset();
    g_transitionIconCache.reset();
}

}  // namespace image

CImageCache* GetThumbnailCache() {
    return g_thumbnailCache.get();
}
CImageCache* GetTransitionIconCache() {
    return g_transitionIconCache.get();
}
