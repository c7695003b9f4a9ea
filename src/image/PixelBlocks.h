#pragma once

#include <cstddef>
#include <memory>

namespace image {

// Large pixel buffers (decoded photos, scaler planes, canvases) are handed out by the system as
// fresh pages that are faulted in and cleared on first touch, every time. A thread that renders
// photo after photo with buffers of the same few sizes keeps its freed ones for the next photo
// while a KeepPixelBlocks is open on it; closing it gives them back.
class KeepPixelBlocks {
public:
    KeepPixelBlocks();
    ~KeepPixelBlocks();
    KeepPixelBlocks(const KeepPixelBlocks&) = delete;
    KeepPixelBlocks& operator=(const KeepPixelBlocks&) = delete;

    struct Kept;

private:
    std::unique_ptr<Kept> kept_;  // empty in a keep nested in another on the same thread
};

// Blocks of at least this size go through the kept blocks; smaller ones are plain allocations.
inline constexpr std::size_t kPixelBlockMin = std::size_t{256} << 10;

// `bytes` must be the same in both calls, as allocators are given them.
void* AllocatePixelBlock(std::size_t bytes);
void FreePixelBlock(void* block, std::size_t bytes) noexcept;

// What this thread's kept blocks did since its KeepPixelBlocks opened (for tests).
struct PixelBlockCounts {
    std::size_t reused = 0;  // requests served from a kept block
    std::size_t fresh = 0;   // large requests that needed new memory
    std::size_t keptBytes = 0;
};
PixelBlockCounts ThreadPixelBlockCounts();

}  // namespace image
