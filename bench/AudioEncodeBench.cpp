// Decoding, resampling and MP3 encoding of a 3-minute 44.1 kHz stereo MP3 at 128 kbit/s
// through the music list and the encoder, against `lame --decode | lame` on the same file.
// Run it on one core to compare like with like: taskset -c 0 pictavo-bench-audio-encode

#include "audio/MusicEncodeJob.h"
#include "platform/ProcessSetup.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Length of the source in seconds. Report divides by the time taken, so signal and counters must
// share this value.
constexpr int kSeconds = 180;
constexpr int kRate = 44100;

std::filesystem::path Folder() {
    // Runs once, so the source, both outputs and the cleanup in main agree on one random folder
    // name.
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("pictavo-bench-audio-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// A busy, music-like signal: a few drifting partials per side and some noise, so the encoder
// has real work to do.
std::string SourceMp3() {
    // Built on the first call and then reused. Both benchmarks call this before their timing loop,
    // so making the source is not part of any figure, and both read the same file.
    static const std::string path = [] {
        const std::size_t frames = static_cast<std::size_t>(kSeconds) * kRate;
        std::vector<short> pcm(frames * 2);
        // A fixed seed gives the same noise sequence on every run, which keeps the results of
        // separate runs comparable.
        std::mt19937 noise(7);
        std::normal_distribution<double> gauss(0.0, 600.0);
        const double partials[] = {110, 220.5, 331, 440, 587.3, 880, 1320, 2637};
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            double l = 0, r = 0;
            for (std::size_t k = 0; k < std::size(partials); ++k) {
                const double f =
                    partials[k] * (1.0 + 0.01 * std::sin(0.5 * t + static_cast<double>(k)));
                // Higher partials are weaker, and each swells between 0 and twice its base level.
                // The first reaches 5000, the second 2500, and all eight together stay below about
                // 13,600, so the clamp further down only guards against extreme noise values
                // before the cast to short.
                const double a = 2500.0 / static_cast<double>(k + 1) *
                                 (1.0 + std::sin(0.3 * t * static_cast<double>(k + 1)));
                l += a * std::sin(2 * M_PI * f * t);
                // The right side is 0.3 % higher in pitch and shifted in phase, so the two
                // channels differ and the encoder cannot treat them as one.
                r += a * std::sin(2 * M_PI * f * 1.003 * t + 0.5);
            }
            pcm[2 * i] = static_cast<short>(std::clamp(l + gauss(noise), -32000.0, 32000.0));
            pcm[2 * i + 1] = static_cast<short>(std::clamp(r + gauss(noise), -32000.0, 32000.0));
        }
        lame_global_flags* gf = lame_init();
        lame_set_num_channels(gf, 2);
        lame_set_in_samplerate(gf, kRate);
        lame_set_out_samplerate(gf, kRate);
        lame_set_brate(gf, 128);
        // Without the tag, LAME puts no placeholder frame at the start that would have to be
        // filled in after encoding. The bytes can go to the file as they come.
        lame_set_bWriteVbrTag(gf, 0);
        if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params");
        // LAME's worst case for one call: 1.25 bytes per sample of a channel plus 7200. For 180 s
        // that is 7,938,000 * 5 / 4 + 7200 = 9,929,700 bytes.
        std::vector<unsigned char> mp3(frames * 5 / 4 + 7200);
        int n = lame_encode_buffer_interleaved(gf, pcm.data(), static_cast<int>(frames), mp3.data(),
                                               static_cast<int>(mp3.size()));
        // The encoder still holds samples after the main call. The flush appends them behind the
        // first n bytes, and n becomes the full length.
        n += lame_encode_flush(gf, mp3.data() + n, static_cast<int>(mp3.size()) - n);
        lame_close(gf);
        const auto out = (Folder() / "source.mp3").string();
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), n);
        return out;
    }();
    return path;
}

// Counts the processor time of all threads in this process, so work done on other threads is
// included. Only the difference of two readings is used.
double ProcessCpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Covers only children that have ended and been waited for, so a reading must come after
// std::system returns. User and system time are added together.
double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Takes sums over all iterations. With 3 runs of 180 s in 6 s of wall time, the counter shows 540
// / 6 = 90. The CPU figure can be lower than the wall figure when several threads work at once.
void Report(benchmark::State& state, double wall, double cpu) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["x_realtime_wall"] = kSeconds * runs / wall;
    state.counters["x_realtime_cpu"] = kSeconds * runs / cpu;
}

// The system's own pipeline: music list -> 1 MiB pipe -> MP3 encoder, at `outRate`.
void BM_MusicListToMp3(benchmark::State& state) {
    // With the signal ignored, writing to a pipe whose reader is gone returns an error instead of
    // ending the whole benchmark.
    platform::IgnoreSigpipe();
    const int outRate = static_cast<int>(state.range(0));
    const std::string source = SourceMp3();
    const std::string output = (Folder() / "ours.mp3").string();
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        audio::MusicEncodeJob job;
        job.files = {source};
        job.sampleRate = outRate;
        job.channels = 2;
        job.bitrate = 128;
        job.outputPath = output;
        int seconds = 0;
        std::string error;
        if (!audio::EncodeMusicFile(job, seconds, &error)) state.SkipWithError(error.c_str());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
    }
    Report(state, wall, cpu);
}

// The reference: the lame command line decoding into a second lame that encodes.
void BM_LameDecodePipedIntoLame(benchmark::State& state) {
    const int outRate = static_cast<int>(state.range(0));
    const std::string source = SourceMp3();
    const std::string output = (Folder() / "lame.mp3").string();
    // The first lame writes the decoded audio to standard output and the second reads it from
    // standard input, so no intermediate file is made.
    std::string command = "lame --quiet --decode '" + source + "' - | lame --quiet -b 128 ";
    // lame takes the rate in kHz, so 48000 becomes 48.000000. At 44100 the option is left out, as
    // the source already has that rate.
    if (outRate != kRate) command += "--resample " + std::to_string(outRate / 1000.0) + " ";
    command += "- '" + output + "'";
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ChildCpuSeconds();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("lame failed (is it installed?)");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ChildCpuSeconds() - c0;
    }
    Report(state, wall, cpu);
}

}  // namespace

// 44100 keeps the rate of the source and 48000 adds resampling. Iterations are fixed at three
// because one run handles the whole file.
BENCHMARK(BM_MusicListToMp3)
    ->Arg(44100)
    ->Arg(48000)
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// Same rates and iteration count as above, so the rows can be compared in pairs.
BENCHMARK(BM_LameDecodePipedIntoLame)
    ->Arg(44100)
    ->Arg(48000)
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program here, before the long runs begin.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
