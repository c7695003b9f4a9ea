#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace publish {

// Memory for decoded pictures shared by every render thread of the process. A render takes a
// lease of its estimated size before decoding and gives it back when done; when the budget is
// spent the next render waits. A picture larger than the whole budget runs alone, so huge
// pictures are decoded one at a time instead of one per thread.
class DecodeBudget {
public:
    explicit DecodeBudget(std::uint64_t capacity) : capacity_(capacity) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
            other.budget_ = nullptr;
        }
        Lease& operator=(Lease&& other) noexcept;
        ~Lease() { Release(); }
        void Release();
        std::uint64_t Bytes() const { return bytes_; }

    private:
        friend class DecodeBudget;
        Lease(DecodeBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        DecodeBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

    // Waits until `bytes` fit beside what is leased (or, for more than the capacity, until
    // nothing is leased) and leases them.
    Lease Acquire(std::uint64_t bytes);

    std::uint64_t Capacity() const;
    void SetCapacity(std::uint64_t capacity);
    // The most that was leased at once since the last reset (a single oversized lease counts
    // with its own size).
    std::uint64_t PeakInUse() const;
    // The most leases held at once since the last reset.
    int PeakLeases() const;
    void ResetPeak();

private:
    void Give(std::uint64_t bytes);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::uint64_t capacity_;
    std::uint64_t inUse_ = 0;
    std::uint64_t peak_ = 0;
    int leases_ = 0;
    int peakLeases_ = 0;
};

// The process's budget: 160 MiB of decoded pixels, which keeps a publish of ordinary photos
// well within 300 MiB while huge pictures wait for each other.
DecodeBudget& SharedDecodeBudget();

// Pictures with more pixels than this are refused before decoding.
inline constexpr std::uint64_t kMaxRenderPixels = 134217728;  // 2^27, the decoders' own limit

}  // namespace publish
