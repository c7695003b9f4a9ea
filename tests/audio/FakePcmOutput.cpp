/*
 * Simulates an audio device for tests. Each output made by Factory forwards its calls to a shared
 * FakeSoundCard, which queues the buffers, records what happens and plays them through PlayLocked.
 * One mutex guards the card's state and one condition variable announces its changes. The
 * completion callback is run with the mutex released, once for each buffer that is played or
 * dropped. Held opens, closes and writes wait on the same condition variable until the test, the
 * watchdog or the card's destructor lets them go.
 */
#include "FakePcmOutput.h"

namespace audiotest {
namespace {

// Keeps its own open flag, so an output that did not open the card cannot write to it, pause it or
// close it. The shared pointer keeps the card alive as long as the output.
class FakePcmOutput final : public audio::PcmOutput {
public:
    explicit FakePcmOutput(std::shared_ptr<FakeSoundCard> card) : card_(std::move(card)) {}
    ~FakePcmOutput() override { Close(); }

    bool Open(const audio::PcmFormat& format, BufferDone onDone) override {
        // Reopening closes first, so the buffers still queued are reported to the old callback
        // before the new one is installed.
        Close();
        open_ = card_->Open(format, std::move(onDone));
        return open_;
    }
    void Close() override {
        // The flag is cleared only after the card has closed, so callbacks that run during the
        // close still see this output as open.
        if (open_) card_->Close();
        open_ = false;
    }
    bool IsOpen() const override { return open_; }
    void Write(const void* data, std::size_t bytes) override {
        if (open_) card_->Write(data, bytes);
    }
    void Pause(bool paused) override {
        if (open_) card_->Pause(paused);
    }
    void Reset() override {
        if (open_) card_->Reset();
    }
    std::uint64_t GetPosition() const override { return open_ ? card_->Position() : 0; }
    void SetVolume(std::uint16_t level) override {
        if (open_) card_->SetVolume(level);
    }

private:
    std::shared_ptr<FakeSoundCard> card_;
    bool open_ = false;
};

}  // namespace

std::shared_ptr<FakeSoundCard> FakeSoundCard::Make(Mode mode, std::chrono::milliseconds pace) {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr because Factory calls shared_from_this.
    return std::shared_ptr<FakeSoundCard>(new FakeSoundCard(mode, pace));
}

FakeSoundCard::FakeSoundCard(Mode mode, std::chrono::milliseconds pace) : mode_(mode), pace_(pace) {
    // The thread starts in the constructor body, when the members it uses are already initialised.
    if (mode_ == Mode::Paced) pacer_ = std::thread(&FakeSoundCard::Pacer, this);
}

FakeSoundCard::~FakeSoundCard() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Setting the flag under the lock means that the pacer cannot miss it between testing its
        // condition and going to sleep.
        quit_ = true;
    }
    cv_.notify_all();
    if (pacer_.joinable()) pacer_.join();
}

audio::PcmOutputFactory FakeSoundCard::Factory() {
    // The factory holds a strong reference, so the card lives at least as long as the factory.
    auto self = shared_from_this();
    return [self]() -> std::unique_ptr<audio::PcmOutput> {
        return std::make_unique<FakePcmOutput>(self);
    };
}

void FakeSoundCard::SetFailOpen(bool fail) {
    std::lock_guard<std::mutex> guard(mutex_);
    failOpen_ = fail;
}

// Must be entered with the lock held and returns with it held, but releases it around each
// callback, so the caller's view of the state may be out of date afterwards. Returns how many
// buffers this call played, which is less than n if the queue runs dry.
std::size_t FakeSoundCard::PlayLocked(std::size_t n, std::unique_lock<std::mutex>& lock) {
    std::size_t done = 0;
    while (done < n && !queue_.empty()) {
        const Pending p = queue_.front();
        queue_.pop_front();
        // The bytes are copied before the callback runs, since the callback is what tells the
        // owner that the buffer may be used again.
        played_.insert(played_.end(), p.data, p.data + p.size);
        position_ += p.size;
        ++done;
        // A copy is needed because a close on another thread may clear onDone_ while the lock is
        // released.
        auto callback = onDone_;
        // The callback may write the next buffer, and Write takes this same mutex, so calling it
        // under the lock would deadlock. The loop then looks at the queue afresh.
        lock.unlock();
        if (callback) callback();
        lock.lock();
    }
    cv_.notify_all();
    return done;
}

std::size_t FakeSoundCard::Play(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return PlayLocked(n, lock);
}

void FakeSoundCard::Pacer() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto next = std::chrono::steady_clock::now() + pace_;
    while (!quit_) {
        if (cv_.wait_until(lock, next, [this] { return quit_; })) break;
        // Moves the deadline on from the last deadline and not from the current time, so slow
        // callbacks do not stretch the pace. Ticks go on while the card is closed or paused, but
        // play nothing.
        next += pace_;
        if (open_ && !paused_) PlayLocked(1, lock);
    }
}

void FakeSoundCard::HoldOpens() {
    std::lock_guard<std::mutex> guard(mutex_);
    holdOpens_ = true;
}

void FakeSoundCard::ReleaseOpens() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        holdOpens_ = false;
    }
    cv_.notify_all();
}

std::vector<std::thread::id> FakeSoundCard::OpenThreads() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return openThreads_;
}

bool FakeSoundCard::Open(const audio::PcmFormat& format, audio::PcmOutput::BufferDone onDone) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The attempt is recorded before any waiting or failure, so opens that fail are counted too.
    opens_.push_back(format);
    openThreads_.push_back(std::this_thread::get_id());
    if (holdOpens_) {
        openHeld_ = true;
        cv_.notify_all();
        // The wait releases the mutex, so the test can still query the card and release it.
        cv_.wait(lock, [this] { return !holdOpens_ || quit_; });
        openHeld_ = false;
    }
    // Tested after the hold, so a test can decide on failure while the open is still waiting.
    if (failOpen_) return false;
    open_ = true;
    paused_ = false;
    // The position starts again with each open, while the played bytes keep adding up over the
    // life of the card.
    position_ = 0;
    onDone_ = std::move(onDone);
    cv_.notify_all();
    return true;
}

void FakeSoundCard::HoldCloses() {
    std::lock_guard<std::mutex> guard(mutex_);
    holdCloses_ = true;
}

void FakeSoundCard::ReleaseCloses() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        holdCloses_ = false;
    }
    cv_.notify_all();
}

std::vector<std::thread::id> FakeSoundCard::CloseThreads() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return closeThreads_;
}

void FakeSoundCard::Close() {
    std::unique_lock<std::mutex> lock(mutex_);
    closeThreads_.push_back(std::this_thread::get_id());
    if (holdCloses_) {
        closeHeld_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return !holdCloses_ || quit_; });
        closeHeld_ = false;
    }
    const std::size_t dropped = queue_.size();
    queue_.clear();
    // Copied before onDone_ is cleared, because the dropped buffers are reported after the lock is
    // released. With three buffers queued the callback runs three times, and the card already
    // counts as closed.
    auto callback = onDone_;
    open_ = false;
    ++closes_;
    onDone_ = nullptr;
    cv_.notify_all();
    lock.unlock();
    for (std::size_t i = 0; i < dropped; ++i)
        if (callback) callback();
}

void FakeSoundCard::HoldWrites() {
    std::lock_guard<std::mutex> guard(mutex_);
    holdWrites_ = true;
}

void FakeSoundCard::ReleaseWrites() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        holdWrites_ = false;
    }
    cv_.notify_all();
}

void FakeSoundCard::Write(const void* data, std::size_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (holdWrites_) {
        writeHeld_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return !holdWrites_ || quit_; });
        writeHeld_ = false;
    }
    writes_.push_back(bytes);
    // Only the pointer is stored, so the caller must keep the data unchanged until the callback
    // for this buffer.
    queue_.push_back({static_cast<const unsigned char*>(data), bytes});
    // With no limit on the count this also plays buffers that the callbacks add while it runs.
    // While paused they stay queued until Pause(false) plays them.
    if (mode_ == Mode::Instant && !paused_) PlayLocked(SIZE_MAX, lock);
    cv_.notify_all();
}

void FakeSoundCard::Pause(bool paused) {
    std::unique_lock<std::mutex> lock(mutex_);
    paused_ = paused;
    if (mode_ == Mode::Instant && !paused_) PlayLocked(SIZE_MAX, lock);
    cv_.notify_all();
}

// Drops the queue and reports each dropped buffer as Close does, but leaves the card open, the
// callback in place and the pause state as it was.
void FakeSoundCard::Reset() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t dropped = queue_.size();
    queue_.clear();
    ++resets_;
    position_ = 0;
    auto callback = onDone_;
    cv_.notify_all();
    lock.unlock();
    for (std::size_t i = 0; i < dropped; ++i)
        if (callback) callback();
}

std::uint64_t FakeSoundCard::Position() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return position_;
}

void FakeSoundCard::SetVolume(std::uint16_t level) {
    std::lock_guard<std::mutex> guard(mutex_);
    volume_ = level;
}

// The getters return copies taken under the lock, so a test can examine them while other threads
// go on using the card.
std::vector<audio::PcmFormat> FakeSoundCard::Opens() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return opens_;
}
int FakeSoundCard::Closes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return closes_;
}
int FakeSoundCard::Resets() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return resets_;
}
bool FakeSoundCard::IsOpen() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return open_;
}
bool FakeSoundCard::Paused() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return paused_;
}
std::uint16_t FakeSoundCard::Volume() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return volume_;
}
std::vector<std::size_t> FakeSoundCard::Writes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
}
std::vector<unsigned char> FakeSoundCard::Played() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return played_;
}
std::size_t FakeSoundCard::Queued() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return queue_.size();
}

OpenWatchdog::OpenWatchdog(std::shared_ptr<FakeSoundCard> card, std::chrono::seconds after)
    : thread_([this, card = std::move(card), after] {
          // The thread member is declared last in the class, so the mutex, the condition variable
          // and the flags exist before this code can run.
          std::unique_lock<std::mutex> lock(mutex_);
          if (cv_.wait_for(lock, after, [this] { return stop_; })) return;
          // Set before the releases, so a test that is woken by them already finds Fired() true.
          fired_ = true;
          card->ReleaseOpens();
          card->ReleaseCloses();
          card->ReleaseWrites();
      }) {}

// Wakes the thread early if it has not fired, so a test that passes does not wait for the full
// time.
OpenWatchdog::~OpenWatchdog() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

}  // namespace audiotest
