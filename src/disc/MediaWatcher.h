#pragma once

#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace disc {

// One look at the medium of a drive.
struct MediumLook {
    // 1: the drive reports that its medium changed since the last look; 0: it did not;
    // -1: the drive cannot tell (an image, or a drive without the check).
    int changed = -1;
    // When the drive cannot tell: the disc's table of contents in short, empty when there is
    // no readable disc. Two looks that differ mean another disc (or none).
    std::string contents;
};
using MediumLooker = std::function<MediumLook(const std::string& address)>;

// A look through libcdio: the drive's media-change report, or, where it has none (a CUE/BIN
// image), the table of contents it gives now.
MediumLook LookAtMediumWithCdio(const std::string& address);

// Watches one drive for a disc that arrives or leaves, on a thread of its own that looks
// every `interval` (the window thread never waits on the drive). The first look at a drive
// is the baseline; each later change posts `changedMessage`. When the thread has ended after
// Stop(), `endMessage` is posted (when not 0).
class CMediaWatcher {
public:
    explicit CMediaWatcher(MediumLooker looker = LookAtMediumWithCdio,
                           std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~CMediaWatcher();
    CMediaWatcher(const CMediaWatcher&) = delete;
    CMediaWatcher& operator=(const CMediaWatcher&) = delete;

    // Starts watching `address`; nothing when already running (use Watch to change drive).
    void Start(std::string address, platform::MessageSink* sink, std::uint32_t changedMessage,
               std::uint32_t endMessage = 0);
    // Watches another drive from now on (its first look is a new baseline).
    void Watch(std::string address);
    // Asks the thread to end; it does after the look in progress, if any.
    void Stop() { stop_.Set(); }
    bool IsRunning() const { return thread_.joinable() && !finished_.IsSet(); }
    platform::ManualResetEvent& Finished() { return finished_; }
    // Waits for the thread (after Stop).
    void Join();

private:
    void Run(platform::MessageSink* sink, std::uint32_t changedMessage, std::uint32_t endMessage);

    MediumLooker looker_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::string address_;
    std::uint64_t generation_ = 0;  // counts the drives watched, so a new one gets a baseline
    platform::ManualResetEvent stop_;
    platform::ManualResetEvent finished_{true};
    std::thread thread_;
};

}  // namespace disc
