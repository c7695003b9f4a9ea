// Rendering a 12-megapixel camera JPEG into a 640 x 480 slide, side by side with
// vipsthumbnail doing the same job on the same file.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image/ImageObj.h"
#include "image/JpegCodec.h"

extern char** environ;

namespace {

struct Fixture {
    std::string folder;
    std::string photo;  // 4000 x 3000 JPEG with camera-like detail
    std::string tiny;   // 64 x 48 JPEG: what starting vipsthumbnail alone costs

    Fixture() {
        folder = (std::filesystem::temp_directory_path() /
                  ("pictavo-bench-" + std::to_string(::getpid())))
                     .string() +
                 "/";
        std::filesystem::create_directories(folder);
        image::Image img(4000, 3000);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < img.Height(); ++y) {
            std::uint8_t* row = img.Row(y);
            for (int x = 0; x < img.Width(); ++x) {
                // Smooth shapes plus sensor-like noise give a realistic amount of entropy.
                const double fx = x / 4000.0, fy = y / 3000.0;
                const int r = static_cast<int>(128 + 100 * std::sin(fx * 9 + fy * 3)) + noise(rng);
                const int g = static_cast<int>(128 + 100 * std::sin(fy * 11 - fx * 2)) + noise(rng);
                const int b = static_cast<int>(128 + 100 * std::cos((fx + fy) * 7)) + noise(rng);
                row[x * 3] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
                row[x * 3 + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
                row[x * 3 + 2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
            }
        }
        std::string error;
        photo = folder + "photo.jpg";
        image::SaveJpeg(img, photo, 92, error);
        tiny = folder + "tiny.jpg";
        image::SaveJpeg(image::Image(64, 48, image::Rgb{90, 120, 200}), tiny, 92, error);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Runs a command and waits for it; false when it could not run or failed.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunVips(const std::string& in, const std::string& out) {
    return Run({"vipsthumbnail", in, "--size", "640x480", "-o", out + "[Q=85]"});
}

struct Renderer {
    _PHOTO_LIST_NODE node{};
    CImageObj obj;
    explicit Renderer(const std::string& path) {
        image::SetNodeText(node.szPath, path);
        obj.AddTail(&node);
    }
    bool Render(const std::string& out) { return obj.SaveNodeToFile(out, 0, 640, 480, 85, 1) == 0; }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_RenderSlide12MP(benchmark::State& state) {
    Fixture& f = Shared();
    Renderer r(f.photo);
    for (auto _ : state)
        if (!r.Render(f.folder + "ours.jpg")) state.SkipWithError("render failed");
}
BENCHMARK(BM_RenderSlide12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Vipsthumbnail12MP(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state)
        if (!RunVips(f.photo, f.folder + "vips.jpg"))
            state.SkipWithError("vipsthumbnail failed (libvips-tools)");
}
BENCHMARK(BM_Vipsthumbnail12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two side by side, alternating, so both see the same machine load. Counters: "ratio" is
// our time over vipsthumbnail's whole run; "ratio_net" discounts the cost of starting
// vipsthumbnail (measured on a 64 x 48 file in the same iteration), comparing the work alone.
// The target is 1.5 at most.
void BM_RenderVersusVips(benchmark::State& state) {
    Fixture& f = Shared();
    Renderer r(f.photo);
    double ours = 0, vips = 0, startup = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!r.Render(f.folder + "ours.jpg")) state.SkipWithError("render failed");
        const auto t1 = std::chrono::steady_clock::now();
        if (!RunVips(f.photo, f.folder + "vips.jpg")) state.SkipWithError("vipsthumbnail failed");
        const auto t2 = std::chrono::steady_clock::now();
        if (!RunVips(f.tiny, f.folder + "tiny-out.jpg"))
            state.SkipWithError("vipsthumbnail failed");
        const auto t3 = std::chrono::steady_clock::now();
        ours += Seconds(t0, t1);
        vips += Seconds(t1, t2);
        startup += Seconds(t2, t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["vips_ms"] = vips / n * 1000;
    state.counters["vips_startup_ms"] = startup / n * 1000;
    state.counters["ratio"] = vips > 0 ? ours / vips : 0;
    state.counters["ratio_net"] = vips > startup ? ours / (vips - startup) : 0;
}
BENCHMARK(BM_RenderVersusVips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// What starting vipsthumbnail costs on its own (a 64 x 48 file).
void BM_VipsthumbnailStartup(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state)
        if (!RunVips(f.tiny, f.folder + "tiny-out.jpg"))
            state.SkipWithError("vipsthumbnail failed");
}
BENCHMARK(BM_VipsthumbnailStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
