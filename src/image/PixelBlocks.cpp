#include "image/PixelBlocks.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace image {
namespace {

// A large block carries its real capacity in front of the pixels, so a kept block handed out
// for a smaller request is still known by its full size when it comes back.
constexpr std::size_t kHeader = 64;
// Requests are rounded up so photos of slightly different sizes share blocks.
constexpr std::size_t kGranule = std::size_t{64} << 10;
// Enough for a decoded photo, its resized copies and their canvases; the rest goes back.
constexpr std::size_t kMaxKeptBlocks = 8;
constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;

struct Block {
    std::byte* base = nullptr;
    std::size_t capacity = 0;
};

struct ThreadBlocks {
    int open = 0;
    std::vector<Block> kept;  // oldest first
    std::size_t keptBytes = 0;
    PixelBlockCounts counts;

    void Release() {
        for (const Block& b : kept) ::operator delete(b.base);
        kept.clear();
        keptBytes = 0;
        counts.keptBytes = 0;
    }
    ~ThreadBlocks() { Release(); }
};

ThreadBlocks& Blocks() {
    thread_local ThreadBlocks blocks;
    return blocks;
}

std::size_t& CapacityOf(std::byte* base) {
    return *reinterpret_cast<std::size_t*>(base);
}

// Every byte of a pixel block is written soon after it is made. Mapping its pages in with one
// call spares a fault for each page, which costs far more than the page itself on virtual
// machines. Kernels without the call simply fault them in as before.
void Populate(std::byte* block, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace

KeepPixelBlocks::KeepPixelBlocks() {
    ThreadBlocks& t = Blocks();
    if (t.open++ == 0) {
        t.counts = {};
        t.kept.reserve(kMaxKeptBlocks);  // keeping a block then never allocates
    }
}

KeepPixelBlocks::~KeepPixelBlocks() {
    ThreadBlocks& t = Blocks();
    if (--t.open == 0) t.Release();
}

void* AllocatePixelBlock(std::size_t bytes) {
    if (bytes < kPixelBlockMin) return ::operator new(bytes);
    ThreadBlocks& t = Blocks();
    if (t.open > 0) {
        // The smallest kept block that holds the request without wasting more than its size.
        auto best = t.kept.end();
        for (auto it = t.kept.begin(); it != t.kept.end(); ++it) {
            if (it->capacity >= bytes && it->capacity <= 2 * bytes &&
                (best == t.kept.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != t.kept.end()) {
            std::byte* base = best->base;
            t.keptBytes -= best->capacity;
            t.kept.erase(best);
            ++t.counts.reused;
            t.counts.keptBytes = t.keptBytes;
            return base + kHeader;
        }
        ++t.counts.fresh;
    }
    const std::size_t capacity = (bytes + kGranule - 1) / kGranule * kGranule;
    auto* base = static_cast<std::byte*>(::operator new(capacity + kHeader));
    CapacityOf(base) = capacity;
    Populate(base + kHeader, capacity);
    return base + kHeader;
}

void FreePixelBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes < kPixelBlockMin) {
        ::operator delete(block);
        return;
    }
    std::byte* base = static_cast<std::byte*>(block) - kHeader;
    ThreadBlocks& t = Blocks();
    const std::size_t capacity = CapacityOf(base);
    if (t.open == 0 || capacity > kMaxKeptBytes) {
        ::operator delete(base);
        return;
    }
    // The oldest kept blocks make room: sizes drift from photo to photo.
    while (!t.kept.empty() &&
           (t.kept.size() >= kMaxKeptBlocks || t.keptBytes + capacity > kMaxKeptBytes)) {
        t.keptBytes -= t.kept.front().capacity;
        ::operator delete(t.kept.front().base);
        t.kept.erase(t.kept.begin());
    }
    t.kept.push_back({base, capacity});
    t.keptBytes += capacity;
    t.counts.keptBytes = t.keptBytes;
}

PixelBlockCounts ThreadPixelBlockCounts() {
    return Blocks().counts;
}

}  // namespace image
