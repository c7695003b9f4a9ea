/*
 * Plays one music file at a time on an engine thread that callers steer only by posted messages.
 * The thread drains the queue, applies each message in order, then tops up the device's free
 * buffers from the current decoder. A buffer handed back by the device raises a signal in the same
 * queue, so one wait covers both messages and refills. The end of decoding and the end of sound
 * are separate states: the decoder is closed while its last buffers still play, which leaves time
 * to open a following file.
 */
#include "audio/PlaybackEngine.h"

#include "audio/AudioCodec.h"
#include "platform/Event.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct EngineMessage {
    std::uint32_t msg = 0;
    std::uintptr_t wParam = 0;
    std::string path;  // WM_ENGINE_OPEN: the receiver's own copy
};

// The engine thread's message queue; a finished device buffer also wakes a waiting thread.
class MessageQueue {
public:
    void Post(EngineMessage m) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            queue_.push_back(std::move(m));
        }
        // Notifies after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        cv_.notify_all();
    }

    // Swaps the whole queue out under the lock, so messages are handled unlocked and a slow file
    // open never blocks a caller in Post.
    std::deque<EngineMessage> TakeAll() {
        std::lock_guard<std::mutex> guard(mutex_);
        return std::exchange(queue_, {});
    }

    // Sees only messages posted since the last TakeAll; the handler checks the rest of its own
    // batch separately.
    bool HasOpen() {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const auto& m : queue_)
            if (m.msg == WM_ENGINE_OPEN) return true;
        return false;
    }

    void SignalOutput() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // A flag, not a count: several buffers finishing before the thread wakes merge into
            // one signal, which is enough because Fill looks at every buffer.
            outputSignal_ = true;
        }
        cv_.notify_all();
    }

    enum class Wake { Message, Output, Timeout };

    // Waits for a message, or also for the output's signal when `withOutput` (which then
    // consumes the signal like an auto-reset event).
    Wake Wait(bool withOutput, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto ready = [&] { return !queue_.empty() || (withOutput && outputSignal_); };
        // A negative timeout waits without limit.
        if (timeout.count() < 0) {
            cv_.wait(lock, ready);
        } else if (!cv_.wait_for(lock, timeout, ready)) {
            return Wake::Timeout;
        }
        // A message wins over the output signal, which stays set for the next wait, so no refill
        // is lost.
        if (!queue_.empty()) return Wake::Message;
        outputSignal_ = false;
        return Wake::Output;
    }

    // Waits for the device alone and leaves messages queued; used while old buffers drain before a
    // format change.
    bool TakeOutputSignal(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [&] { return outputSignal_; })) return false;
        outputSignal_ = false;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<EngineMessage> queue_;
    bool outputSignal_ = false;
};

// The engine's output: 16 buffers of 256 KiB filled from the current decoder.
class AudioOutput {
public:
    // 16 x 256 KiB is 4 MiB, about 24 seconds of 44100 Hz 16-bit stereo (176400 bytes a second).
    static constexpr std::size_t kBufferCount = 16;
    static constexpr std::size_t kBufferSize = 0x40000;

    AudioOutput(audio::PcmOutputFactory factory, MessageQueue& queue)
        : factory_(std::move(factory)), queue_(queue) {}
    ~AudioOutput() { Close(); }

    // Always "opens". Without a device nothing is heard, but the file still takes its play time
    // (at least a second), so that a repeating playlist neither spins nor waits for ever.
    void Open(const _AUDIO_FILE_INFO& info) {
        Close();
        silentUntil_ =
            std::chrono::steady_clock::now() + std::chrono::seconds(std::max(info.nLength, 1));
        // Allocated on the first open and then kept, since the device reads straight from this
        // memory while a buffer is queued.
        if (buffers_.empty())
            buffers_.assign(kBufferCount, std::vector<unsigned char>(kBufferSize));
        queued_.fill(false);
        order_.clear();
        device_ = factory_ ? factory_() : nullptr;
        const audio::PcmFormat format{info.nSampleRate, info.bStereo ? 2 : 1, info.b16Bit ? 16 : 8};
        // A device that refuses the format is dropped, so a null device_ is the one mark of silent
        // mode.
        if (device_ && !device_->Open(format, [this] { OnBufferDone(); })) device_.reset();
        format_ = info;
    }

    void Close() {
        // Closed before mutex_ is taken: closing gives back every queued buffer through
        // OnBufferDone, which locks the same mutex and would deadlock.
        if (device_) device_->Close();
        device_.reset();
        std::lock_guard<std::mutex> guard(mutex_);
        queued_.fill(false);
        order_.clear();
    }

    bool HasDevice() const { return device_ != nullptr; }

    // Fills every free buffer; false once the decoder has given its last block.
    bool Fill(_AUDIO_CODEC& decoder) {
        if (!device_) return false;  // nothing to play into: the file ends at once
        for (std::size_t i = 0; i < kBufferCount; ++i) {
            {
                // The lock covers only the flags; decoding and Write run without it so that the
                // device's callback is not held up.
                std::lock_guard<std::mutex> guard(mutex_);
                if (queued_[i]) continue;
            }
            // Goes in as the buffer's capacity and comes back as the bytes decoded.
            std::size_t n = kBufferSize;
            const int r = decoder.GetPCMBlock(buffers_[i].data(), &n);
            if (n > 0) {
                {
                    // Marked as queued before Write, because the device may finish the buffer on
                    // its own thread before Write returns, and the callback must find it in
                    // order_.
                    std::lock_guard<std::mutex> guard(mutex_);
                    queued_[i] = true;
                    order_.push_back(i);
                }
                device_->Write(buffers_[i].data(), n);
            }
            // Tested after the write, since the last block can still carry data.
            if (r == 0) return false;
        }
        return true;
    }

    void Pause(bool paused) {
        if (device_) device_->Pause(paused);
    }

    bool IsDone() {
        if (!device_) return std::chrono::steady_clock::now() >= silentUntil_;
        std::lock_guard<std::mutex> guard(mutex_);
        return order_.empty();
    }

    void SetVolume(int volume) {
        // Maps 0..100 to the device's 16-bit range: 50 gives 32800, and 100 gives 65600, which is
        // capped to 65535.
        if (device_) device_->SetVolume(static_cast<std::uint16_t>(std::min(volume * 656, 0xFFFF)));
    }

    const _AUDIO_FILE_INFO& Format() const { return format_; }
    std::chrono::steady_clock::time_point SilentUntil() const { return silentUntil_; }

private:
    void OnBufferDone() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!order_.empty()) {
                // The device returns buffers in queue order, so the oldest entry is the finished
                // one. Slot numbers alone would not tell: once slot 0 is refilled, it plays after
                // slot 15.
                queued_[order_.front()] = false;
                order_.pop_front();
            }
        }
        queue_.SignalOutput();
    }

    audio::PcmOutputFactory factory_;
    MessageQueue& queue_;
    std::unique_ptr<audio::PcmOutput> device_;
    std::vector<std::vector<unsigned char>> buffers_;
    // Guards queued_ and order_, the state shared with the device's callback.
    std::mutex mutex_;
    std::array<bool, kBufferCount> queued_{};
    std::deque<std::size_t> order_;
    _AUDIO_FILE_INFO format_;
    std::chrono::steady_clock::time_point silentUntil_{};
};

// 0 MPEG, 1 WAV, 2 WMA by the extension in any case; -1 for anything else.
int ModuleForExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return -1;
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char is required: tolower is undefined for negative char values, as in
    // non-ASCII names.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "mp3" || ext == "mp2" || ext == "mp1") return 0;
    if (ext == "wav") return 1;
    if (ext == "wma") return 2;
    return -1;
}

// Case matters here: "a.wma" is tried with the WMA module only, while "a.WMA" starts with that
// module and may fall back to the others.
bool HasExactWmaExtension(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".wma") == 0;
}

}  // namespace

struct _PLAYBACK_ENGINE {
    platform::MessageSink* window = nullptr;  // no notifications are sent
    // Guards streamEnd, which callers may replace while the thread runs; playbackEnd is set once,
    // before the thread starts.
    std::mutex eventLock;
    platform::Event* streamEnd = nullptr;
    platform::Event* playbackEnd = nullptr;
    audio::PcmOutputFactory factory;
    MessageQueue queue;
    std::thread thread;

    void Run();
    platform::Event* StreamEnd() {
        std::lock_guard<std::mutex> guard(eventLock);
        return streamEnd;
    }
};

void _PLAYBACK_ENGINE::Run() {
    using namespace std::chrono_literals;
    std::array<std::unique_ptr<_AUDIO_CODEC>, 3> modules = {InitMpegCodec(), InitWavCodec(),
                                                            InitWmaCodec()};
    // Points into modules and owns nothing. Null while playing is true means the file is fully
    // decoded and its last buffers are still sounding.
    _AUDIO_CODEC* decoder = nullptr;
    AudioOutput output(factory, queue);
    bool playing = false;
    // Makes the next pass fill without waiting: a freshly opened device holds no buffers, so no
    // signal would ever come from it.
    bool fillDue = false;
    int volume = 100;

    auto closeDecoder = [&] {
        if (decoder) decoder->Close();
        decoder = nullptr;
    };
    auto openOutput = [&](const _AUDIO_FILE_INFO& info) {
        output.Open(info);
        output.SetVolume(volume);
        fillDue = true;
    };

    auto handle = [&](EngineMessage& m, std::deque<EngineMessage>& rest) -> bool {
        switch (m.msg) {
            case WM_ENGINE_EXIT:
                return false;
            case WM_ENGINE_OPEN: {
                bool newer = queue.HasOpen();
                for (const auto& r : rest) newer = newer || r.msg == WM_ENGINE_OPEN;
                if (newer) break;  // the newest open wins
                closeDecoder();
                auto tryModule = [&](std::size_t i) {
                    // Does nothing once a module has accepted the file, so the first success wins.
                    if (!decoder && modules[i]->Open(m.path)) decoder = modules[i].get();
                };
                if (HasExactWmaExtension(m.path)) {
                    tryModule(2);
                } else {
                    // The module of the file's own kind goes first: the MPEG reader finds
                    // "frames" in quiet PCM and would play a WAV file as noise.
                    if (const int own = ModuleForExtension(m.path); own >= 0)
                        tryModule(static_cast<std::size_t>(own));
                    for (std::size_t i = 0; i < modules.size(); ++i) tryModule(i);
                }
                if (decoder && playing) {
                    _AUDIO_FILE_INFO info;
                    decoder->GetFileInfo(&info);
                    const auto& was = output.Format();
                    // With an equal format the device stays open and the new file's blocks queue
                    // up behind the old ones, without a break.
                    if (info.nSampleRate != was.nSampleRate || info.bStereo != was.bStereo ||
                        info.b16Bit != was.b16Bit) {
                        // One signal means only that some buffer ended, so this loops until all
                        // have played; closing earlier would cut off the previous file's end.
                        while (output.HasDevice() && !output.IsDone())
                            queue.TakeOutputSignal(1000ms);
                        output.Close();
                        openOutput(info);
                    }
                    fillDue = true;
                }
                break;
            }
            case WM_ENGINE_PLAY:
                if (decoder) {
                    if (!playing) {
                        _AUDIO_FILE_INFO info;
                        decoder->GetFileInfo(&info);
                        openOutput(info);
                        playing = true;
                    }
                    output.Pause(false);
                }
                break;
            case WM_ENGINE_STOP:
                // Queued buffers are dropped, not played out, and neither event is set.
                closeDecoder();
                if (playing) {
                    playing = false;
                    output.Close();
                }
                break;
            case WM_ENGINE_SETVOLUME:
                // Kept even when nothing plays, so that the next opened output starts at this
                // level.
                volume = static_cast<int>(std::min<std::uintptr_t>(m.wParam, 100));
                if (playing) output.SetVolume(volume);
                break;
            default:
                break;
        }
        return true;
    };

    bool running = true;
    while (running) {
        auto batch = queue.TakeAll();
        while (!batch.empty()) {
            EngineMessage m = std::move(batch.front());
            batch.pop_front();
            if (!handle(m, batch)) running = false;
        }
        if (!running) break;
        if (!playing) {
            queue.Wait(false, std::chrono::milliseconds(-1));
            continue;
        }
        if (!fillDue && output.HasDevice()) {
            // On a message or a timeout the loop starts over, so messages are applied before any
            // refill.
            if (queue.Wait(true, 1000ms) != MessageQueue::Wake::Output) continue;
        } else if (!fillDue && !decoder && !output.IsDone()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                output.SilentUntil() - std::chrono::steady_clock::now());
            // At least 1 ms, because a remaining time that has just turned negative would mean an
            // endless wait.
            if (queue.Wait(false, std::max(left, 1ms)) == MessageQueue::Wake::Message) continue;
        }
        fillDue = false;
        if (decoder) {
            // Without a device Fill fails at once, so the stream end is reported immediately while
            // the silent play time still runs.
            if (!output.Fill(*decoder)) {
                closeDecoder();
                if (platform::Event* e = StreamEnd()) e->Set();
                if (playbackEnd) playbackEnd->Reset();
            }
        }
        // An open that arrived in time has set decoder again, so playback ends only when no file
        // follows and the queue has run dry.
        if (!decoder && output.IsDone()) {
            if (playbackEnd) playbackEnd->Set();
            output.Close();
            playing = false;
        }
    }
    closeDecoder();
    if (playing) output.Close();
}

_PLAYBACK_ENGINE* EngineCreate(platform::MessageSink* window, platform::Event* streamEnd,
                               platform::Event* playbackEnd, audio::PcmOutputFactory factory) {
    auto engine = std::make_unique<_PLAYBACK_ENGINE>();
    engine->window = window;
    engine->streamEnd = streamEnd;
    engine->playbackEnd = playbackEnd;
    engine->factory = std::move(factory);
    try {
        // The queue exists before the thread, so messages posted right away are not lost.
        engine->thread = std::thread(&_PLAYBACK_ENGINE::Run, engine.get());
    } catch (const std::system_error&) {
        return nullptr;
    }
    return engine.release();
}

// Null turns the notification off.
void EngineSetStreamEndEvent(_PLAYBACK_ENGINE* engine, platform::Event* streamEnd) {
    if (!engine) return;
    std::lock_guard<std::mutex> guard(engine->eventLock);
    engine->streamEnd = streamEnd;
}

// Returns before the file is opened. If no module accepts it, there is no decoder and a later play
// message does nothing.
void EngineOpenFile(_PLAYBACK_ENGINE* engine, const std::string& path) {
    if (engine) engine->queue.Post({WM_ENGINE_OPEN, 0, path});
}

void EnginePlay(_PLAYBACK_ENGINE* engine) {
    if (engine) engine->queue.Post({WM_ENGINE_PLAY, 0, {}});
}

void EngineStop(_PLAYBACK_ENGINE* engine) {
    if (engine) engine->queue.Post({WM_ENGINE_STOP, 0, {}});
}

void EngineSetVolume(_PLAYBACK_ENGINE* engine, int volume) {
    if (engine)
        engine->queue.Post(
            {WM_ENGINE_SETVOLUME, static_cast<std::uintptr_t>(std::max(volume, 0)), {}});
}

void EngineDestroy(_PLAYBACK_ENGINE* engine) {
    if (!engine) return;
    engine->queue.Post({WM_ENGINE_STOP, 0, {}});
    engine->queue.Post({WM_ENGINE_EXIT, 0, {}});
    // Joined before the delete, because the thread uses the engine's queue and events until Run
    // returns.
    if (engine->thread.joinable()) engine->thread.join();
    delete engine;
}
