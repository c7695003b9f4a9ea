#pragma once

#include "../support/ScopedTemp.h"
#include "disc/DiscTree.h"
#include "document/AlbumProject.h"
#include "publish/DiscStartFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace disctest {

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command line built only from the test's own paths; its standard output.
inline std::string Run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int rc = ::pclose(pipe);
    if (status) *status = rc;
    return output;
}

// The paths of an image as isoinfo lists them: Joliet names, or the ISO 9660 names.
inline std::vector<std::string> ListIso(const std::string& image, bool joliet) {
    const std::string out =
        Run("isoinfo " + std::string(joliet ? "-J " : "") + "-f -i '" + image + "' 2>/dev/null");
    std::vector<std::string> paths;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) paths.push_back(line);
    }
    return paths;
}

// Extracts a file of the image (by its Joliet path) with xorriso.
inline std::string ExtractFile(const std::string& image, const std::string& discPath,
                               const std::string& target) {
    Run("xorriso -osirrox on -indev '" + image + "' -extract '" + discPath + "' '" + target +
        "' >/dev/null 2>&1");
    return ReadText(target);
}

// A program folder with a stand-in web player (the tests of the disc tree only need files).
inline std::string MakeAppFolder(const std::string& root) {
    const std::string app = root + "/app";
    WriteText(app + "/ruffle/ruffle.js", "// player\n");
    WriteText(app + "/ruffle/core.wasm", std::string(4096, '\x01'));
    WriteText(app + "/Pictavo.ico", std::string(766, '\x02'));
    return app;
}

// A classic project: a movie in the output folder and `photos` photo files.
inline std::unique_ptr<CAlbumProject> MakeClassicProject(const std::string& root, int photos,
                                                         bool savePhotos) {
    auto project = std::make_unique<CAlbumProject>();
    project->SetOutputFolder(root + "/out/");
    project->SetTempFolder(root + "/temp/");
    project->SetSwfFileName("myalbum.swf");
    WriteText(root + "/out/myalbum.swf", "FWS" + std::string(997, '\x05'));
    for (int i = 1; i <= photos; ++i) {
        auto node = std::make_unique<_PHOTO_LIST_NODE>();
        *node = _PHOTO_LIST_NODE{};
        const std::string path = root + "/photos/set" + std::to_string(i % 2) + "/IMG_000" +
                                 std::to_string(1 + (i - 1) / 2) + ".JPG";
        WriteText(path, "photo " + std::to_string(i));
        std::snprintf(node->szPath, sizeof node->szPath, "%s", path.c_str());
        project->AddPhoto(std::move(node));
    }
    project->GetDiscSettings()->bSaveOriginalPhotos = savePhotos ? 1 : 0;
    return project;
}

// What the publish side hands the disc tree: the start page, AUTORUN.INF and the web player
// (from `player`, or the program folder's "ruffle/"), made ready as a publish run does.
inline disc::DiscSources ClassicSources(const CAlbumProject& project, const std::string& app,
                                        const std::string& player = {}) {
    publish::DiscStartFiles start =
        publish::PrepareClassicDiscStart(project, player.empty() ? app + "/ruffle" : player);
    return {app,
            start.startPage,
            start.autorun,
            start.movieScript,
            start.playerFolder,
            std::move(start.problems)};
}
inline disc::DiscSources ShowSources(const CAlbumProject& project, const std::string& app,
                                     const std::string& player = {}) {
    publish::DiscStartFiles start =
        publish::PrepareShowDiscStart(project, player.empty() ? app + "/ruffle" : player);
    return {app,
            start.startPage,
            start.autorun,
            start.movieScript,
            start.playerFolder,
            std::move(start.problems)};
}

}  // namespace disctest
