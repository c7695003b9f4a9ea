#include "audio/PcmOutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace audio {
namespace {

// SDL's start and stop are not safe to race; players on different threads share this lock.
// The audio engine is SDL's only user: when its last device closes, SDL is shut down whole,
// which also frees what SDL keeps beside the subsystem.
struct SdlUsers {
    std::mutex lock;
    int count = 0;
};

SdlUsers& Sdl() {
    // Never destroyed: a device may still be closing on the audio engine's thread while the
    // program's statics go.
    static SdlUsers* users = new SdlUsers;
    return *users;
}

bool AcquireSdlAudio() {
    std::lock_guard<std::mutex> guard(Sdl().lock);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (Sdl().count == 0) SDL_Quit();
        return false;
    }
    ++Sdl().count;
    return true;
}

void ReleaseSdlAudio() {
    std::lock_guard<std::mutex> guard(Sdl().lock);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (--Sdl().count == 0) SDL_Quit();
}

class SdlPcmOutput final : public PcmOutput {
public:
    ~SdlPcmOutput() override { Close(); }

    bool Open(const PcmFormat& format, BufferDone onDone) override {
        const bool opened = OpenDevice(format, std::move(onDone));
        // SDL keeps state per thread (its error text) and frees it only for threads of its
        // own; the players open from threads of theirs, which end.
        SDL_TLSCleanup();
        return opened;
    }

    void Close() override {
        if (device_ == 0) return;
        SDL_PauseAudioDevice(device_, 1);
        const std::size_t dropped = DropQueue();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        ReleaseSdlAudio();
        for (std::size_t i = 0; i < dropped; ++i)
            if (onDone_) onDone_();
        onDone_ = nullptr;
        // Closes run on threads of the audio engine too (see Open).
        SDL_TLSCleanup();
    }

    bool IsOpen() const override { return device_ != 0; }

    void Write(const void* data, std::size_t bytes) override {
        if (device_ == 0) return;
        SDL_LockAudioDevice(device_);
        queue_.push_back({static_cast<const unsigned char*>(data), bytes, 0});
        SDL_UnlockAudioDevice(device_);
    }

    void Pause(bool paused) override {
        if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }

    void Reset() override {
        if (device_ == 0) return;
        const std::size_t dropped = DropQueue();
        position_ = 0;
        for (std::size_t i = 0; i < dropped; ++i)
            if (onDone_) onDone_();
    }

    std::uint64_t GetPosition() const override { return position_.load(); }

    void SetVolume(std::uint16_t level) override { volume_ = level; }

private:
    struct Pending {
        const unsigned char* data;
        std::size_t size;
        std::size_t used;
    };

    bool OpenDevice(const PcmFormat& format, BufferDone onDone) {
        Close();
        if (!AcquireSdlAudio()) return false;
        SDL_AudioSpec want{};
        want.freq = format.sampleRate;
        want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = 4096;
        want.callback = &SdlPcmOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec got{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (device_ == 0) {
            ReleaseSdlAudio();
            return false;
        }
        format_ = format;
        silence_ = format.bitsPerSample == 8 ? 0x80 : 0;
        onDone_ = std::move(onDone);
        position_ = 0;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::size_t DropQueue() {
        SDL_LockAudioDevice(device_);
        const std::size_t n = queue_.size();
        queue_.clear();
        SDL_UnlockAudioDevice(device_);
        return n;
    }

    static void SDLCALL Callback(void* self, Uint8* stream, int len) {
        static_cast<SdlPcmOutput*>(self)->Fill(stream, static_cast<std::size_t>(len));
    }

    // Runs on SDL's audio thread with the device lock held.
    void Fill(unsigned char* out, std::size_t len) {
        std::size_t done = 0;
        std::size_t finished = 0;
        while (done < len && !queue_.empty()) {
            Pending& p = queue_.front();
            const std::size_t n = std::min(len - done, p.size - p.used);
            std::memcpy(out + done, p.data + p.used, n);
            p.used += n;
            done += n;
            if (p.used == p.size) {
                queue_.pop_front();
                ++finished;
            }
        }
        ApplyVolume(out, done);
        position_ += done;
        if (done < len) std::memset(out + done, silence_, len - done);
        for (std::size_t i = 0; i < finished; ++i)
            if (onDone_) onDone_();
    }

    void ApplyVolume(unsigned char* out, std::size_t bytes) const {
        const std::uint32_t level = volume_.load();
        if (level >= 0xFFFF) return;
        if (format_.bitsPerSample == 8) {
            for (std::size_t i = 0; i < bytes; ++i)
                out[i] = static_cast<unsigned char>(128 + (static_cast<int>(out[i]) - 128) *
                                                              static_cast<int>(level) / 0xFFFF);
            return;
        }
        for (std::size_t i = 0; i + 1 < bytes; i += 2) {
            std::int16_t s;
            std::memcpy(&s, out + i, 2);
            s = static_cast<std::int16_t>(static_cast<std::int32_t>(s) *
                                          static_cast<std::int32_t>(level) / 0xFFFF);
            std::memcpy(out + i, &s, 2);
        }
    }

    SDL_AudioDeviceID device_ = 0;
    PcmFormat format_;
    unsigned char silence_ = 0;
    BufferDone onDone_;
    std::deque<Pending> queue_;
    std::atomic<std::uint64_t> position_{0};
    std::atomic<std::uint32_t> volume_{0xFFFF};
};

}  // namespace

std::unique_ptr<PcmOutput> MakeSdlPcmOutput() {
    return std::make_unique<SdlPcmOutput>();
}

PcmOutputFactory DefaultPcmOutputFactory() {
    return &MakeSdlPcmOutput;
}

}  // namespace audio
