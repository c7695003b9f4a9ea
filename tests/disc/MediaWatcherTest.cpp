// The drive watcher of the audio-CD dialog, with drives that answer from a script.
#include "disc/MediaWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using namespace disc;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kChanged = 0x7A3;
constexpr std::uint32_t kEnded = 0x7A7;

// Answers each look with the next entry of a script (the last one repeats) and says when a
// given number of looks has been taken.
class ScriptedDrive {
public:
    explicit ScriptedDrive(std::vector<MediumLook> script) : script_(std::move(script)) {}
    MediumLooker Looker() {
        return [this](const std::string& address) {
            std::lock_guard lock(mutex_);
            addresses_.push_back(address);
            const std::size_t at = std::min(addresses_.size() - 1, script_.size() - 1);
            if (addresses_.size() >= wanted_) reached_.Set();
            return script_[at];
        };
    }
    // Waits until `count` looks have been taken in all.
    bool WaitForLooks(std::size_t count) {
        {
            std::lock_guard lock(mutex_);
            wanted_ = count;
            if (addresses_.size() >= count) return true;
            reached_.Reset();
        }
        return reached_.WaitFor(20s);
    }
    std::vector<std::string> Addresses() {
        std::lock_guard lock(mutex_);
        return addresses_;
    }

private:
    std::mutex mutex_;
    std::vector<MediumLook> script_;
    std::vector<std::string> addresses_;
    std::size_t wanted_ = SIZE_MAX;
    platform::ManualResetEvent reached_;
};

std::size_t Count(const platform::RecordingMessageSink& sink, std::uint32_t msg) {
    const auto numbers = sink.Numbers();
    return static_cast<std::size_t>(std::count(numbers.begin(), numbers.end(), msg));
}

}  // namespace

TEST(MediaWatcher, ADriveThatReportsAChangeIsToldOnceTheFirstLookIsTheBaseline) {
    struct Case {
        const char* what;
        std::vector<MediumLook> script;
        std::size_t looks;
        std::size_t changes;
    };
    const Case cases[] = {
        // A change reported at the first look happened before the dialog looked: not told.
        {"reports", {{1, ""}, {0, ""}, {1, ""}, {0, ""}}, 6, 1},
        {"reports nothing", {{0, ""}}, 5, 0},
        // A drive that cannot tell: its contents are compared, a disc and then none.
        {"compared", {{-1, "A"}, {-1, "A"}, {-1, "B"}, {-1, "B"}, {-1, ""}}, 7, 2},
        {"same disc", {{-1, "A"}}, 5, 0},
    };
    for (const Case& c : cases) {
        ScriptedDrive drive(c.script);
        platform::RecordingMessageSink sink;
        {
            CMediaWatcher watcher(drive.Looker(), 1ms);
            watcher.Start("/dev/cdrom", &sink, kChanged, kEnded);
            ASSERT_TRUE(drive.WaitForLooks(c.looks)) << c.what;
            watcher.Stop();
            ASSERT_TRUE(sink.WaitFor(kEnded, 20s)) << c.what;
        }
        EXPECT_EQ(Count(sink, kChanged), c.changes) << c.what;
        EXPECT_EQ(sink.Numbers().back(), kEnded) << c.what;
        const auto addresses = drive.Addresses();
        EXPECT_TRUE(std::all_of(addresses.begin(), addresses.end(), [](const std::string& a) {
            return a == "/dev/cdrom";
        })) << c.what;
    }
}

// Choosing another drive: its first look is a new baseline, not a change.
TEST(MediaWatcher, AnotherDriveStartsFromItsOwnBaseline) {
    std::mutex mutex;
    std::vector<std::string> seen;
    platform::ManualResetEvent second;
    auto looker = [&](const std::string& address) {
        std::lock_guard lock(mutex);
        seen.push_back(address);
        if (std::count(seen.begin(), seen.end(), "/dev/sr1") >= 3) second.Set();
        return MediumLook{-1, address == "/dev/sr0" ? "disc one" : "disc two"};
    };
    platform::RecordingMessageSink sink;
    CMediaWatcher watcher(looker, 1ms);
    watcher.Start("/dev/sr0", &sink, kChanged, kEnded);
    watcher.Watch("/dev/sr1");
    ASSERT_TRUE(second.WaitFor(20s));
    watcher.Stop();
    ASSERT_TRUE(sink.WaitFor(kEnded, 20s));
    EXPECT_EQ(Count(sink, kChanged), 0u);
}

// Stop ends the wait between two looks at once: the thread waits on an event, not a sleep.
TEST(MediaWatcher, StopEndsTheWaitBetweenLooksAtOnce) {
    ScriptedDrive drive({{0, ""}});
    platform::RecordingMessageSink sink;
    CMediaWatcher watcher(drive.Looker(), std::chrono::hours(1));
    watcher.Start("/dev/cdrom", &sink, kChanged, kEnded);
    ASSERT_TRUE(drive.WaitForLooks(1));
    EXPECT_TRUE(watcher.IsRunning());
    watcher.Stop();
    ASSERT_TRUE(watcher.Finished().WaitFor(20s));
    ASSERT_TRUE(sink.WaitFor(kEnded, 20s));
    watcher.Join();
    EXPECT_FALSE(watcher.IsRunning());
}
