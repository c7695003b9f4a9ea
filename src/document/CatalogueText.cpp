/*
 * Cleans up values read from a catalogue, whose text may be too long and whose picture names may
 * use either slash or point outside their folder.
 */
#include "document/CatalogueText.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace catalogue {

std::string CutText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte dropped. For "aé" (61 C3 A9) cut to 2 bytes it is A9, so end
    // steps back to 1 and "a" remains.
    std::size_t end = maxBytes;
    // Step back over continuation bytes so the cut falls before a whole character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string PicturePath(const std::string& folder, const std::string& file) {
    std::string name = file;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos) return {};
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Only a whole part ".." is refused; "a..b.jpg" passes.
        if (part == "..") return {};
    }
    return folder + "/" + name;
}

bool IsTrue(const std::string* value) {
    if (value == nullptr || value->size() != 4) return false;
    std::string lower = *value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true";
}

}  // namespace catalogue
