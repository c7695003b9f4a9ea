#include "image/PixelBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <vector>

namespace image {

// A large block carries its real capacity in front of the pixels, so a kept block handed out
// for a smaller request is still known by its full size when it comes back.
constexpr std::size_t kHeader = 64;
// Requests are rounded up so photos of slightly different sizes share blocks.
constexpr std::size_t kGranule = std::size_t{64} << 10;
// Enough for a decoded photo, its resized copies and their canvases; the rest goes back.
constexpr std::size_t kMaxKeptBlocks = 8;
constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;

struct KeepPixelBlocks::Kept {
    struct Block {
        std::byte* base = nullptr;
        std::size_t capacity = 0;
    };
    std::vector<Block> blocks;  // oldest first
    std::size_t bytes = 0;
};

namespace {

// Plain pointers and counts only: a block freed by a static object's destructor after the
// thread's own storage is gone still finds out that nothing is kept.
thread_local KeepPixelBlocks::Kept* t_kept = nullptr;
thread_local PixelBlockCounts t_counts;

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
    if (t_kept) return;  // an outer keep on this thread already keeps them
    kept_ = std::make_unique<Kept>();
    kept_->blocks.reserve(kMaxKeptBlocks);  // keeping a block then never allocates
    t_kept = kept_.get();
    t_counts = {};
}

KeepPixelBlocks::~KeepPixelBlocks() {
    if (!kept_) return;
    t_kept = nullptr;
    for (const Kept::Block& b : kept_->blocks) ::operator delete(b.base);
    t_counts.keptBytes = 0;
}

void* AllocatePixelBlock(std::size_t bytes) {
    if (bytes < kPixelBlockMin) return ::operator new(bytes);
    if (KeepPixelBlocks::Kept* kept = t_kept) {
        // The smallest kept block that holds the request without wasting more than its size.
        auto& blocks = kept->blocks;
        auto best = blocks.end();
        for (auto it = blocks.begin(); it != blocks.end(); ++it) {
            if (it->capacity >= bytes && it->capacity <= 2 * bytes &&
                (best == blocks.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != blocks.end()) {
            std::byte* base = best->base;
            kept->bytes -= best->capacity;
            blocks.erase(best);
            ++t_counts.reused;
            t_counts.keptBytes = kept->bytes;
            return base + kHeader;
        }
        ++t_counts.fresh;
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
    const std::size_t capacity = CapacityOf(base);
    KeepPixelBlocks::Kept* kept = t_kept;
    if (!kept || capacity > kMaxKeptBytes) {
        ::operator delete(base);
        return;
    }
    // The oldest kept blocks make room: sizes drift from photo to photo.
    auto& blocks = kept->blocks;
    while (!blocks.empty() &&
           (blocks.size() >= kMaxKeptBlocks || kept->bytes + capacity > kMaxKeptBytes)) {
        kept->bytes -= blocks.front().capacity;
        ::operator delete(blocks.front().base);
        blocks.erase(blocks.begin());
    }
    blocks.push_back({base, capacity});
    kept->bytes += capacity;
    t_counts.keptBytes = kept->bytes;
}

PixelBlockCounts ThreadPixelBlockCounts() {
    return t_counts;
}

}  // namespace image
