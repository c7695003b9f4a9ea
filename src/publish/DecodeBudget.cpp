/*
 * Keeps a count of leased bytes under one mutex. Acquire blocks until its request fits and returns
 * a Lease, which gives the bytes back through Give when it is released or destroyed.
 */
#include "publish/DecodeBudget.h"

#include <algorithm>

namespace publish {

DecodeBudget::Lease& DecodeBudget::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        Release();
        budget_ = other.budget_;
        bytes_ = other.bytes_;
        other.budget_ = nullptr;
    }
    return *this;
}

void DecodeBudget::Lease::Release() {
    if (budget_) budget_->Give(bytes_);
    budget_ = nullptr;
}

DecodeBudget::Lease DecodeBudget::Acquire(std::uint64_t bytes) {
    std::unique_lock lock(mutex_);
    // With a capacity of 160 and 100 in use, a request for 50 goes ahead and one for 70 waits. A
    // thread that holds a lease while asking for another can end up waiting for itself.
    released_.wait(lock, [&] { return inUse_ == 0 || inUse_ + bytes <= capacity_; });
    inUse_ += bytes;
    ++leases_;
    peak_ = std::max(peak_, inUse_);
    peakLeases_ = std::max(peakLeases_, leases_);
    return Lease(this, bytes);
}

void DecodeBudget::Give(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        inUse_ -= bytes;
        --leases_;
    }
    // Waiters ask for different sizes, so waking just one could pick a request that still does not
    // fit.
    released_.notify_all();
}

std::uint64_t DecodeBudget::Capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

void DecodeBudget::SetCapacity(std::uint64_t capacity) {
    {
        std::lock_guard lock(mutex_);
        capacity_ = capacity;
    }
    released_.notify_all();
}

std::uint64_t DecodeBudget::PeakInUse() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

int DecodeBudget::PeakLeases() const {
    std::lock_guard lock(mutex_);
    return peakLeases_;
}

void DecodeBudget::ResetPeak() {
    std::lock_guard lock(mutex_);
    peak_ = inUse_;
    peakLeases_ = leases_;
}

DecodeBudget& SharedDecodeBudget() {
    static DecodeBudget budget(160ull << 20);
    return budget;
}

}  // namespace publish
