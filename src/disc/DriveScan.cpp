#include "disc/DriveScan.h"

#include "disc/DriveManager.h"
#include "document/AppSettings.h"
#include "platform/RegistryStore.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace disc {

namespace {

std::mutex setupMutex;
DriveSetup& Setup() {
    static DriveSetup setup;
    return setup;
}

// The audio-CD image the user's settings name, listed after the machine's drives.
void AddConfiguredImage(CDriveManager& manager) {
    CRegistryStore store(CAppSettings::kKeyPath);
    std::string image;
    if (store.OpenForRead() && store.ReadString(kAudioCdImageSetting, image) && !image.empty()) {
        manager.AddDriveAddress(image);
    }
    store.Close();
}

// Joins the threads handed over, one after another, on a thread of its own; the last of
// them are joined when the program ends.
class BackgroundJoiner {
public:
    ~BackgroundJoiner() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
        for (std::thread& t : pending_) t.join();
    }

    void Add(std::thread thread) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(thread));
        ++outstanding_;
        if (!worker_.joinable()) worker_ = std::thread(&BackgroundJoiner::Run, this);
        changed_.notify_all();
    }

    void WaitForAll() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return outstanding_ == 0; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) return;
            std::thread next = std::move(pending_.back());
            pending_.pop_back();
            lock.unlock();
            next.join();
            lock.lock();
            --outstanding_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> pending_;
    std::size_t outstanding_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

BackgroundJoiner& Joiner() {
    static BackgroundJoiner joiner;
    return joiner;
}

}  // namespace

void SetDriveSetup(DriveSetup setup) {
    std::lock_guard lock(setupMutex);
    Setup() = std::move(setup);
}

void JoinInBackground(std::thread thread) {
    if (thread.joinable()) Joiner().Add(std::move(thread));
}

void WaitForBackgroundJoins() {
    Joiner().WaitForAll();
}

// What a scan shares with its owner; the scan keeps it alive after the owner has gone.
struct CDriveScan::State {
    std::mutex mutex;
    platform::MessageSink* sink = nullptr;  // cleared when the owner lets the scan go
    std::uint32_t message = 0;
    std::unique_ptr<CDriveManager> manager;
    platform::ManualResetEvent finished{true};
};

CDriveScan::CDriveScan() : state_(std::make_shared<State>()) {}

CDriveScan::~CDriveScan() {
    Abandon();
}

platform::ManualResetEvent& CDriveScan::Finished() const {
    return state_->finished;
}

void CDriveScan::Abandon() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->sink = nullptr;
    }
    if (state_->finished.IsSet()) {
        thread_.join();  // only the end of the thread function is left
    } else {
        JoinInBackground(std::move(thread_));
    }
}

void CDriveScan::Start(Factory factory, platform::MessageSink* done, std::uint32_t message) {
    Abandon();
    state_ = std::make_shared<State>();
    state_->sink = done;
    state_->message = message;
    state_->finished.Reset();
    DriveSetup setup;
    if (!factory) {
        std::lock_guard lock(setupMutex);
        setup = Setup();
    }
    thread_ = std::thread([state = state_, factory = std::move(factory), setup = std::move(setup)] {
        std::unique_ptr<CDriveManager> manager;
        if (factory) {
            manager = factory();
        } else {
            manager = std::make_unique<CDriveManager>();
            if (setup) {
                setup(*manager);
            } else {
                AddConfiguredImage(*manager);
            }
        }
        const int found = manager ? manager->EnumerateDevices() : 0;
        if (found > 0) manager->SetSelection(0);
        std::lock_guard lock(state->mutex);
        state->manager = std::move(manager);
        state->finished.Set();
        if (state->sink) state->sink->Post(state->message, static_cast<std::uintptr_t>(found), 0);
    });
}

std::unique_ptr<CDriveManager> CDriveScan::Take() {
    if (!state_->finished.IsSet()) return nullptr;
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(state_->mutex);
    return std::move(state_->manager);
}

}  // namespace disc
