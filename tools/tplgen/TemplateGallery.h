#pragma once

#include <string>
#include <vector>

namespace tplgen {

struct GalleryClass {
    std::string folder, name;
};

// One template theme: its own folder, player and pages, and two presets.
struct GalleryTemplate {
    std::string id, classFolder, name, layout;
    int width = 640, height = 480;
    unsigned bg = 0, title = 0, text = 0, accent = 0;  // 0xRRGGBB
    std::string font, albumTitle, altName;
};

struct Gallery {
    std::vector<GalleryClass> classes;
    std::vector<GalleryTemplate> templates;
};

// Reads the gallery description; false with `error` for a bad line.
bool ReadGallery(const std::string& path, Gallery& gallery, std::string& error);

// Writes below `dataFolder`: template/template_preset_class.xml, each class's profiles
// (two presets per template), each template folder with its preview picture and pages (copied
// from `pagesFolder`), the class style sheets and the pictures the profiles name.
bool WriteGallery(const Gallery& gallery, const std::string& pagesFolder,
                  const std::string& dataFolder, std::string& error);

}  // namespace tplgen
