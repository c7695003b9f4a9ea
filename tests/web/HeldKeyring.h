#pragma once

// A keyring in memory whose calls can be held until the test lets them go, as a locked
// keyring's unlock prompt or a slow session bus holds them. It remembers which threads called.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/Keyring.h"

namespace webtest {

class HeldKeyring : public web::SecretStore {
public:
    // A held call goes on by itself after this long, so that a window thread that made the
    // call itself is not stuck for good (the test then fails on what it saw meanwhile).
    static constexpr std::chrono::seconds kSafetyRelease{30};
    static constexpr const char* kClosed = "the keyring was closed";

    ~HeldKeyring() override { Release(); }

    // Lookups, or stores, wait in the keyring until Release().
    void HoldLookups() { Set(holdLookups_, true); }
    void HoldStores() { Set(holdStores_, true); }
    void Release() {
        std::lock_guard lock(mutex_);
        holdLookups_ = false;
        holdStores_ = false;
        changed_.notify_all();
    }
    // Waits until a call is held; false on time-out.
    bool WaitForHeldCall(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return held_ > 0; });
    }
    int HeldCalls() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    std::vector<std::thread::id> Callers() const {
        std::lock_guard lock(mutex_);
        return callers_;
    }

    // The next stores fail with this reason (empty: they succeed); lookups likewise.
    void FailStores(const std::string& reason) { Set(storeError_, reason); }
    void FailLookups(const std::string& reason) { Set(lookupError_, reason); }

    bool Store(const std::string& name, const std::string& secret, std::string* error) override {
        std::unique_lock lock(mutex_);
        Wait(lock, holdStores_);
        const std::string failure = closed_ ? std::string(kClosed) : storeError_;
        if (!failure.empty()) {
            if (error) *error = failure;
            return false;
        }
        secrets[name] = secret;
        return true;
    }
    bool Lookup(const std::string& name, std::string& secret, std::string* error) override {
        std::unique_lock lock(mutex_);
        Wait(lock, holdLookups_);
        secret.clear();
        const std::string failure = closed_ ? std::string(kClosed) : lookupError_;
        if (error) *error = failure;
        if (!failure.empty()) return false;
        const auto it = secrets.find(name);
        if (it == secrets.end()) return false;
        secret = it->second;
        return true;
    }
    bool Remove(const std::string& name, std::string*) override {
        std::lock_guard lock(mutex_);
        secrets.erase(name);
        return true;
    }
    // Held calls go on at once and fail, and so does every later call.
    void Close() override {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    std::map<std::string, std::string> secrets;

private:
    template <typename T>
    void Set(T& field, T value) {
        std::lock_guard lock(mutex_);
        field = std::move(value);
    }
    void Wait(std::unique_lock<std::mutex>& lock, const bool& hold) {
        callers_.push_back(std::this_thread::get_id());
        if (!hold) return;
        ++held_;
        changed_.notify_all();
        changed_.wait_for(lock, kSafetyRelease, [&] { return !hold || closed_; });
        --held_;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool holdLookups_ = false;
    bool holdStores_ = false;
    bool closed_ = false;
    int held_ = 0;
    std::string storeError_;
    std::string lookupError_;
    std::vector<std::thread::id> callers_;
};

}  // namespace webtest
