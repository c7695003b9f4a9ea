/*
 * Reads the list of transition effects from an XML file into records placed by effect number, and
 * supplies the fixed effect names and numbered list texts. The two sources are separate: names in
 * the records come from the file, names in the list texts from the table compiled in here. Both
 * number the effects from 0 and share the limit kTransitionEffectCount. A file that cannot be
 * loaded is reported as a sentence in the result.
 */
#include "document/TransitionCatalogue.h"

#include <cstdio>
#include <map>

#include "document/CatalogueText.h"
#include "platform/XMLReader.h"

namespace {

// The index is the effect number, so the order must stay; inserting a name would rename every
// effect after it. A surplus name does not compile, but a missing one would leave a null pointer
// for TransitionEffectName to build a string from.
constexpr const char* kEffectNames[kTransitionEffectCount] = {
    "Random",
    "Wipe from top left corner",
    "Wipe from left to right",
    "Wipe from top to bottom",
    "Wipe from right to left",
    "Wipe from bottom to top",
    "Wipe to vertical center",
    "Wipe to horizontal center",
    "Wipe from vertical center",
    "Wipe from horizontal center",
    "Vertical window blind",
    "Horizontal window blind",
    "mosaic",
    "Wipe rectangle",
    "Multi-wipe from right",
    "Multi-wipe from top",
    "Multi-wipe from bottom",
    "Multi-wipe from top left corner",
    "Multi-wipe from top right corner",
    "Multi-wipe from bottom left corner",
    "Multi-wipe from bottom right corner",
    "Wipe from bottom right corner",
    "Wipe from top right corner",
    "Wipe from bottom left corner",
    "Wipe from corners",
    "Wipe from center",
    "Multiple round wipe",
    "Dropping wipe",
    "Wipe heart",
    "Fade in",
    "Move from left",
    "Move from left with fade",
    "Move from right",
    "Move from right with fade",
    "Move from top",
    "Move from top with fade",
    "Move from bottom",
    "Move from bottom with fade",
    "Stretch from left",
    "Stretch from left with fade",
    "Stretch from vertical center",
    "Stretch from vertical center with fade",
    "Stretch from right",
    "Stretch from right with fade",
    "Stretch from top",
    "Stretch from top with fade",
    "Stretch from horizontal center",
    "Stretch from horizontal center with fade",
    "Stretch from bottom",
    "Stretch from bottom with fade",
    "Stretch from center",
    "Stretch from center with fade",
};

// Limits handed to CutText. The record's field comments in the header quote the same numbers, so
// change both together.
constexpr std::size_t kNameBytes = 254;
constexpr std::size_t kDescriptionBytes = 1284;

}  // namespace

std::string TransitionEffectName(int number) {
    if (number < 0 || number >= kTransitionEffectCount) return {};
    return kEffectNames[number];
}

// The shown number is one higher than the effect number: 0 gives "[01] Random", 51 gives "[52]
// Stretch from center with fade".
std::string TransitionListText(int number) {
    if (number < 0 || number >= kTransitionEffectCount) return {};
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "[%02d] ", number + 1);
    return prefix + TransitionEffectName(number);
}

TransitionCatalogue ReadTransitionCatalogue(const std::string& appFolder) {
    TransitionCatalogue result;
    const std::string folder = appFolder + "/transition_effect";
    CXMLReader xml;
    if (!xml.Load(folder + "/transition.xml")) {
        result.problem = "The transition list cannot be read: " + xml.LastError();
        return result;
    }
    int count = 0;
    xml.GetAttributeInt("//Pictavo_Transition", "Transition_count", count);
    if (count <= 0) {
        result.problem = "The transition list names no effects.";
        return result;
    }
    // Too many effects is not a failure: the result then has both entries and a problem text, so a
    // problem text alone does not mean an empty list.
    if (count > kTransitionEffectCount) {
        result.problem = "The transition list announces " + std::to_string(count) +
                         " effects; the first " + std::to_string(kTransitionEffectCount) +
                         " are shown.";
        count = kTransitionEffectCount;
    }
    // One evaluation for all entries; the first element of an id wins.
    std::map<int, const CXMLReader::Element*> byId;
    // byId keeps pointers into this vector, so it must stay alive and unchanged until the last
    // loop has run.
    const std::vector<CXMLReader::Element> elements =
        xml.GetElements("//Pictavo_Transition/transition_data");
    for (const auto& element : elements) {
        // An id that is not set by the call stays -1 and fails the range test below.
        int id = -1;
        element.AttributeInt("id", id);
        if (id >= 0 && id < count) byId.emplace(id, &element);
    }
    // Sized by the count, not by the elements found, so every id in byId is a valid index. With a
    // count of 3 and only ids 0 and 2 present, entry 1 stays blank and entry 2 keeps its place.
    result.entries.resize(static_cast<std::size_t>(count));
    for (const auto& [id, element] : byId) {
        _TRANSITION_DATA& entry = result.entries[static_cast<std::size_t>(id)];
        if (const std::string* v = element->Attribute("name"))
            entry.name = catalogue::CutText(*v, kNameBytes);
        if (const std::string* v = element->Attribute("description"))
            entry.description = catalogue::CutText(*v, kDescriptionBytes);
        if (const std::string* v = element->Attribute("thumbnail_image"))
            entry.picturePath = catalogue::PicturePath(folder, *v);
    }
    return result;
}
