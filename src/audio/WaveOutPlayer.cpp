#include "audio/WaveOutPlayer.h"

#include "audio/AudioMessages.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/Pipe.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <system_error>

namespace {

// Closes the devices of players that have gone, on a thread of its own: a close waits for the
// sound server (SDL joins its audio thread), and players are dropped on a window's thread. It
// owns each device until it is closed, so nothing a close uses goes away under it. Its thread
// lives as long as the program and is joined at exit, after the last close.
class DeviceCloser {
public:
    static DeviceCloser& Get() {
        static DeviceCloser closer;
        return closer;
    }

    DeviceCloser(const DeviceCloser&) = delete;
    DeviceCloser& operator=(const DeviceCloser&) = delete;

    ~DeviceCloser() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Close(std::unique_ptr<CWaveOutDevice> device) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&DeviceCloser::Run, this);
            } catch (const std::system_error&) {
                // No thread to be had: the caller waits rather than leaving the device open.
                lock.unlock();
                device.reset();
                return;
            }
        }
        queue_.push_back(std::move(device));
        wake_.notify_all();
    }

    bool WaitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !closing_; });
    }

private:
    DeviceCloser() = default;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (queue_.empty()) return;  // quitting, and nothing is left to close
            std::unique_ptr<CWaveOutDevice> device = std::move(queue_.front());
            queue_.pop_front();
            closing_ = true;
            lock.unlock();
            device.reset();
            lock.lock();
            closing_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::unique_ptr<CWaveOutDevice>> queue_;
    bool closing_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

CWaveOutDevice::CWaveOutDevice(const audio::PcmFormat& format, int bufferCount,
                               std::size_t bufferSize, const audio::PcmOutputFactory& factory)
    : format_(format),
      free_(bufferCount),
      buffers_(static_cast<std::size_t>(bufferCount), std::vector<unsigned char>(bufferSize)) {
    output_ = factory ? factory() : nullptr;
    if (output_ && !output_->Open(format, [this] {
            pending_.fetch_sub(1);
            free_.release();
        }))
        output_.reset();
}

CWaveOutDevice::~CWaveOutDevice() {
    Close();
}

void CWaveOutDevice::QueueCurrent() {
    pending_.fetch_add(1);
    output_->Write(buffers_[current_].data(), fill_);
    fill_ = 0;
    mustClaim_ = true;
    current_ = (current_ + 1) % buffers_.size();
}

void CWaveOutDevice::Write(const void* data, std::size_t bytes) {
    if (!IsOpen()) return;
    const auto* p = static_cast<const unsigned char*>(data);
    while (bytes > 0) {
        if (mustClaim_) {
            free_.acquire();
            mustClaim_ = false;
        }
        auto& buffer = buffers_[current_];
        const std::size_t n = std::min(bytes, buffer.size() - fill_);
        std::memcpy(buffer.data() + fill_, p, n);
        fill_ += n;
        p += n;
        bytes -= n;
        if (fill_ == buffer.size()) QueueCurrent();
    }
}

void CWaveOutDevice::Flush() {
    if (IsOpen() && fill_ > 0) QueueCurrent();
}

void CWaveOutDevice::Pause(bool paused) {
    if (IsOpen()) output_->Pause(paused);
}

void CWaveOutDevice::Reset() {
    if (IsOpen()) output_->Reset();
}

void CWaveOutDevice::Close() {
    if (output_) output_->Close();  // hands every queued buffer back
    output_.reset();
}

CWaveOutPlayer::CWaveOutPlayer(audio::PcmOutputFactory factory) : factory_(std::move(factory)) {}

CWaveOutPlayer::~CWaveOutPlayer() {
    if (thread_.joinable()) thread_.join();
    std::unique_ptr<CWaveOutDevice> device;
    {
        std::lock_guard<std::mutex> guard(deviceLock_);
        device = std::move(device_);
    }
    // An open device is closed elsewhere: its close waits for the sound server, and a player
    // goes with its dialog, on the window's thread.
    if (device && device->IsOpen()) DeviceCloser::Get().Close(std::move(device));
}

bool CWaveOutPlayer::WaitForClosedDevices(std::chrono::milliseconds timeout) {
    return DeviceCloser::Get().WaitIdle(timeout);
}

int CWaveOutPlayer::SetFormat(int sampleRate, int channels) {
    std::lock_guard<std::mutex> guard(deviceLock_);
    format_ = audio::PcmFormat{sampleRate, channels, 16};
    return 1;
}

void CWaveOutPlayer::PrepareDevice() {
    audio::PcmFormat format;
    std::unique_ptr<CWaveOutDevice> old;
    {
        std::lock_guard<std::mutex> guard(deviceLock_);
        format = format_;
        if (device_ && device_->IsOpen() && device_->Format() == format) return;
        old = std::move(device_);
    }
    old.reset();
    auto device = std::make_unique<CWaveOutDevice>(format, kBufferCount, kBufferSize, factory_);
    std::lock_guard<std::mutex> guard(deviceLock_);
    device_ = std::move(device);
}

bool CWaveOutPlayer::Play(const _PCMPLAYER_PARAMS& params) {
    if (!params.hPcmRead) return false;
    if (thread_.joinable()) {
        // The previous stream must have ended (its done event set) before the next one.
        thread_.join();
    }
    try {
        thread_ = std::thread(&CWaveOutPlayer::PlayerThread, this, params);
    } catch (const std::system_error&) {
        params.hPcmRead->CloseRead();
        if (params.hDoneEvent) params.hDoneEvent->Set();
        return false;
    }
    return true;
}

std::uint64_t CWaveOutPlayer::GetPosition() {
    std::lock_guard<std::mutex> guard(deviceLock_);
    return device_ ? device_->GetPosition() : 0;
}

void CWaveOutPlayer::PlayerThread(_PCMPLAYER_PARAMS params) {
    using namespace std::chrono_literals;
    PrepareDevice();
    // Only this thread replaces the device, so it uses it without the lock: handing over a
    // buffer waits for a free one and for the sound server, and the window asking for the
    // position must not wait with it. The lock guards the pointer GetPosition reads.
    CWaveOutDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> guard(deviceLock_);
        device = device_.get();
    }
    queued_ = 0;
    std::vector<unsigned char> buffer(kBufferSize);
    bool stopped = false;
    for (;;) {
        if (params.hStopEvent && params.hStopEvent->IsSet()) {
            stopped = true;
            break;
        }
        const std::size_t n = params.hPcmRead->ReadFull(buffer.data(), buffer.size());
        const bool end = n < buffer.size();
        if (params.hStopEvent && params.hStopEvent->IsSet()) {
            stopped = true;
            break;
        }
        if (n > 0) {
            if (device) device->Write(buffer.data(), n);
            queued_ += n;
            if (params.nByteLimit != 0 && queued_ >= params.nByteLimit) break;
        }
        if (end) break;
    }
    // The writer sees a broken pipe from here on.
    params.hPcmRead->CloseRead();

    if (device) device->Flush();
    // The end of the stream is played out; only a stop cuts it off.
    while (!stopped) {
        if (!device || !device->IsOpen() || device->Pending() == 0) break;
        if (params.hStopEvent && params.hStopEvent->WaitFor(10ms)) stopped = true;
        if (!params.hStopEvent) std::this_thread::sleep_for(10ms);
    }
    if (device) {
        device->Pause(true);
        device->Reset();
        device->Pause(false);
    }
    if (params.hWnd) params.hWnd->Post(WM_PCMPLAYER_DONE, 0, 0);
    // Nothing of this object is touched once the done event is set.
    if (params.hDoneEvent) params.hDoneEvent->Set();
}
