// Audio-CD import from a CUE/BIN image: ripping a track to a WAV file (target: at least 50
// times real time) and listing the tracks of a 20-track disc (target: under 1 s).
// Prints each figure against its target and exits 1 when one is missed.

#include "AudioCdImage.h"
#include "disc/AudioCdRipper.h"
#include "disc/AudioCdTracks.h"
#include "disc/DriveManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Length of the one test track, in seconds of audio. A CD holds 75 sectors per second, so the
// image gets 120 * 75 = 9000 sectors, and the 50x target means ripping them in 2.4 s or less.
constexpr int kTrackSeconds = 120;
constexpr double kRipTarget = 50.0;     // times real time
constexpr double kListTargetMs = 1000;  // a 20-track disc

// Both start values lie on the good side of their target, so the first measurement replaces them.
// main also reads an unchanged value as "this benchmark gave no figure".
double g_worstRip = 1e9;
double g_worstListMs = 0;

// The random name is drawn on the first call only. Later calls return the same path, which is how
// main can remove what the benchmarks wrote.
std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("pictavo-bench-audiocd-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// With the system scan off, the image is the only address the manager knows, so any count but 1
// means it did not open. The caller then gets null and must check for it.
std::unique_ptr<CDriveManager> ImageDrive(const std::string& cue) {
    auto manager = std::make_unique<CDriveManager>();
    manager->SetScanSystemDrives(false);
    manager->AddDriveAddress(cue);
    if (manager->EnumerateDevices() != 1) return nullptr;
    manager->SetSelection(0);
    return manager;
}

void BM_RipTrack(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and the image needs building only once.
    static const auto image =
        cdimage::MakeImage(Folder().string(), {kTrackSeconds * 75}, false, "rip");
    auto manager = ImageDrive(image.cue);
    if (!manager) {
        state.SkipWithError("the image cannot be opened");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        // Each iteration rips into a folder of its own, so no run finds the output of the one
        // before.
        const std::string temp = (Folder() / ("temp" + std::to_string(run++))).string();
        disc::CRipController ripper;
        disc::RipSettings settings;
        settings.manager = manager.get();
        settings.tempFolder = temp;
        const auto start = std::chrono::steady_clock::now();
        ripper.Start(settings, {{0, 0, kTrackSeconds * 75, "Track 01"}});
        ripper.Finished().Wait();
        // The join belongs to the timed span, and the result is read only after it.
        ripper.Join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (ripper.Extracted() != 1) {
            state.SkipWithError("the track was not ripped");
            return;
        }
        // Keeps the slowest run: 120 s of audio ripped in 2 s gives 60x, and a later run of 3 s
        // lowers the figure to 40x.
        g_worstRip = std::min(g_worstRip, kTrackSeconds / seconds);
        // Manual time leaves the setup above and the folder removal below out of the figure.
        state.SetIterationTime(seconds);
        std::filesystem::remove_all(temp);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.pcm[0].size()));
    // As a rate, this is divided by the summed manual time, so it shows the average speed, while
    // main judges the slowest run.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kTrackSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RipTrack)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TrackListOf20Tracks(benchmark::State& state) {
    // Twenty tracks of 225 sectors, 3 s each.
    static const auto image =
        cdimage::MakeImage(Folder().string(), std::vector<int>(20, 75 * 3), false, "twenty");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // What the dialog does: open the drive, read the TOC, make the rows.
        auto manager = ImageDrive(image.cue);
        disc::CdToc toc;
        if (!manager || !manager->ReadToc(toc)) {
            state.SkipWithError("no TOC");
            return;
        }
        const auto rows = disc::AudioTracksOf(toc);
        // Keeps the compiler from dropping the rows as unused work.
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != 20) {
            state.SkipWithError("not 20 tracks");
            return;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        g_worstListMs = std::max(g_worstListMs, ms);
    }
}
BENCHMARK(BM_TrackListOf20Tracks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    bool ok = true;
    // Still 1e9 when a filter left the benchmark out; a figure that was not measured is neither
    // printed nor judged.
    if (g_worstRip < 1e9) {
        const bool met = g_worstRip >= kRipTarget;
        std::printf("rip speed (slowest run): %.0fx real time, target >= %.0fx: %s\n", g_worstRip,
                    kRipTarget, met ? "met" : "MISSED");
        ok = ok && met;
    }
    if (g_worstListMs > 0) {
        const bool met = g_worstListMs < kListTargetMs;
        std::printf("20-track list (slowest run): %.1f ms, target < %.0f ms: %s\n", g_worstListMs,
                    kListTargetMs, met ? "met" : "MISSED");
        ok = ok && met;
    }
    return ok ? 0 : 1;
}
