// One libFuzzer target per music reader; FUZZ_ENTRY picks which (see CMakeLists.txt). The
// readers take paths, so every input is written to a file of this process first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioCodec.h"
#include "audio/AudioItem.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

std::string InputPath(const char* extension) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    return folder + "/pictavo-fuzz-" + std::to_string(getpid()) + "." + extension;
}

std::string WriteInput(const char* extension, const std::uint8_t* data, std::size_t size) {
    const std::string path = InputPath(extension);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// Decodes to the end, or to a bound on the output that keeps one run short.
[[maybe_unused]] void Drain(_AUDIO_CODEC& codec, const std::string& path) {
    if (!codec.Open(path)) return;
    _AUDIO_FILE_INFO info;
    codec.GetFileInfo(&info);
    if (info.nSampleRate <= 0 || info.nLength < 0) __builtin_trap();
    constexpr std::size_t kCapacity = 16384;
    std::vector<unsigned char> buffer(kCapacity);
    for (int block = 0; block < 256; ++block) {
        std::size_t n = kCapacity;
        const int more = codec.GetPCMBlock(buffer.data(), &n);
        if (n > kCapacity) __builtin_trap();
        // Touch what was delivered so a short write shows under the sanitizers.
        unsigned sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += buffer[i];
        volatile unsigned sink = sum;
        (void)sink;
        if (codec.GetPosition() < 0) __builtin_trap();
        if (!more) break;
    }
    codec.Close();
}

}  // namespace

// libav reports every damaged packet on stderr; that would drown the fuzzer's own output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if FUZZ_ENTRY == 1
    const std::string path = WriteInput("wav", data, size);
    Drain(*InitWavCodec(), path);
#elif FUZZ_ENTRY == 2
    const std::string path = WriteInput("mp3", data, size);
    Drain(*InitMpegCodec(), path);
#elif FUZZ_ENTRY == 3
    const std::string path = WriteInput("wma", data, size);
    Drain(*InitWmaCodec(), path);
#elif FUZZ_ENTRY == 4
    // The first byte picks the extension, and with it the module.
    if (size == 0) return 0;
    static const char* const kExtensions[] = {"mp3", "wav", "wma"};
    const std::string path = WriteInput(kExtensions[data[0] % 3], data + 1, size - 1);
    if (GetAudioFileDuration(path) < 0) __builtin_trap();
#else
#error "FUZZ_ENTRY must name a reader"
#endif
    std::remove(path.c_str());
    return 0;
}
