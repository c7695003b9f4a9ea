// Loading a project of 2,500 to 10,000 photos (each a file of its own with an Exif block read
// on load). The time must grow linearly with the count; 10,000 photos load in under 2 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "document/AlbumProject.h"
#include "image/Image.h"
#include "image/JpegCodec.h"

namespace {

class Projects {
public:
    Projects() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pictavo-load-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        ::setenv("XDG_DOCUMENTS_DIR", (folder_ + "/Documents").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        image::Image photo(64, 48, image::Rgb{90, 120, 200});
        std::string error;
        if (!image::SaveJpeg(photo, folder_ + "/photo.jpg", 85, error)) std::abort();
    }
    ~Projects() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // A saved project of `count` photos, each path a link of its own to one small JPEG.
    const std::string& Of(int count) {
        auto it = paths_.find(count);
        if (it != paths_.end()) return it->second;
        const std::string photos = folder_ + "/photos" + std::to_string(count);
        std::filesystem::create_directories(photos);
        CAlbumProject project;
        for (int i = 0; i < count; ++i) {
            const std::string path = photos + "/IMG_" + std::to_string(10000 + i) + ".jpg";
            std::filesystem::create_hard_link(folder_ + "/photo.jpg", path);
            project.AddPhoto(project.CreatePhotoNode(path));
        }
        const std::string file = folder_ + "/show" + std::to_string(count) + ".ptv";
        if (!project.SaveToFile(file)) std::abort();
        return paths_[count] = file;
    }

private:
    std::string folder_;
    std::map<int, std::string> paths_;
};

Projects& Fixture() {
    static Projects projects;
    return projects;
}

void BM_LoadProject(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& file = Fixture().Of(count);
    for (auto _ : state) {
        CAlbumProject project;
        if (!project.LoadFromFile(file) || project.GetPhotoCount() != count)
            state.SkipWithError("the project did not load whole");
        benchmark::DoNotOptimize(project.GetPhotoCount());
    }
    state.SetComplexityN(count);
}

BENCHMARK(BM_LoadProject)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
