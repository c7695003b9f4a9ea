/*
 * Reads the theme list from an XML file into records whose index is the theme number, and maps
 * decoration numbers to names. The announced count fixes how many records there are; the elements
 * only fill them, matched by id, so their order in the file does not matter. A list that cannot be
 * loaded or announces no themes returns early with no records and a problem text.
 */
#include "document/ThemeCatalogue.h"

#include <algorithm>
#include <map>

#include "document/CatalogueText.h"
#include "document/MovieLimits.h"
#include "platform/XMLReader.h"

namespace {

constexpr const char* kDecorationNames[kDecorationNameCount] = {
    "No decoration", "Camera",        "Circle",    "Red Heart",       "Line",
    "Jumping Line",  "Snow Dropping", "Arrow Bar", "Dropping leaves", "Gifts",
};

constexpr std::size_t kNameBytes = 99;
constexpr std::size_t kDescriptionBytes = 1023;

}  // namespace

const char* DecorationName(int number) {
    // An out-of-range number gives an empty string, not null, so the result can be used as text
    // unchecked.
    return number >= 0 && number < kDecorationNameCount ? kDecorationNames[number] : "";
}

ThemeCatalogue ReadThemeCatalogue(const std::string& appFolder) {
    ThemeCatalogue result;
    const std::string folder = appFolder + "/theme";
    CXMLReader xml;
    if (!xml.Load(folder + "/theme.xml")) {
        result.problem = "The theme list cannot be read: " + xml.LastError();
        return result;
    }
    int count = 0;
    xml.GetAttributeInt("//Pictavo_Theme", "Theme_count", count);
    if (count <= 0) {
        result.problem = "The theme list names no themes.";
        return result;
    }
    if (count > kMaxThemeEntries) {
        // Reading goes on after this, so a problem text can come with a filled list.
        result.problem = "The theme list announces " + std::to_string(count) +
                         " themes; the first " + std::to_string(kMaxThemeEntries) + " are shown.";
        count = kMaxThemeEntries;
    }
    std::map<int, const CXMLReader::Element*> byId;
    const std::vector<CXMLReader::Element> elements = xml.GetElements("//Pictavo_Theme/theme_data");
    for (const auto& element : elements) {
        // Starts at -1 so that an element without a usable id fails the range check below.
        int id = -1;
        element.AttributeInt("id", id);
        // emplace keeps the first element when an id repeats. The map points into elements, which
        // must stay unchanged while it is used.
        if (id >= 0 && id < count) byId.emplace(id, &element);
    }
    // Ids without an element keep a default record: with count 3 and ids 0 and 2, entry 1 stays
    // blank and theme 2 keeps its index.
    result.entries.resize(static_cast<std::size_t>(count));
    for (const auto& [id, element] : byId) {
        _THEME_DATA& entry = result.entries[static_cast<std::size_t>(id)];
        if (const std::string* v = element->Attribute("name"))
            entry.name = catalogue::CutText(*v, kNameBytes);
        if (const std::string* v = element->Attribute("description"))
            entry.description = catalogue::CutText(*v, kDescriptionBytes);
        if (const std::string* v = element->Attribute("preview_image"))
            entry.previewPath = catalogue::PicturePath(folder, *v);
        entry.bThumbnails = catalogue::IsTrue(element->Attribute("thumbnail")) ? 1 : 0;
        entry.bFixedSize = catalogue::IsTrue(element->Attribute("fixedSize")) ? 1 : 0;
        if (entry.bFixedSize) {
            element->AttributeInt("width", entry.nWidth);
            element->AttributeInt("height", entry.nHeight);
            // Copied before the photo attributes are read, so an entry giving only width 800 gets
            // photos 800 wide, not 640.
            entry.nPhotoWidth = entry.nWidth;
            entry.nPhotoHeight = entry.nHeight;
            element->AttributeInt("photo_width", entry.nPhotoWidth);
            element->AttributeInt("photo_height", entry.nPhotoHeight);
            // A damaged catalogue must not put a size into the project that no movie can have.
            const auto side = [](int v) {
                return std::clamp(v, movielimits::kMinSide, movielimits::kMaxSide);
            };
            // Clamping comes last so that copied photo sizes are bounded too: width 5000 without
            // photo_width makes both 2880.
            entry.nWidth = side(entry.nWidth);
            entry.nHeight = side(entry.nHeight);
            entry.nPhotoWidth = side(entry.nPhotoWidth);
            entry.nPhotoHeight = side(entry.nPhotoHeight);
        }
    }
    return result;
}
