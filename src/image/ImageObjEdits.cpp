// The photo edits of a project, kept in the ".info" file beside it:
//
//   <PhotoEdits version="1">
//       <Photo index="0" path="/photos/a.jpg" cropLeft="0.1" cropTop="0" cropRight="1"
//              cropBottom="0.9" brightness="10" contrast="-5"/>
//   </PhotoEdits>
//
// Every photo of the list has an entry, so the file also tells which photo each entry was for.
#include <algorithm>
#include <charconv>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "image/ImageObj.h"
#include "platform/AtomicFile.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

namespace {

constexpr const char* kRoot = "PhotoEdits";
constexpr const char* kPhoto = "Photo";

// Independent of the C locale: the file must read back the same everywhere.
std::string FormatFraction(double v) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

bool ParseDouble(const std::string& text, double& v) {
    if (text.empty()) return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    v = parsed;
    return true;
}

struct StoredEntry {
    int index = -1;
    std::string path;
    image::PhotoEdits edits;
};

}  // namespace

long CImageObj::GetPhotoEdits(int index, image::PhotoEdits* edits) const {
    const NodeData* entry = EntryAt(index);
    if (!entry || !edits) return -1;
    *edits = entry->edits;
    return 0;
}

long CImageObj::SetPhotoEdits(int index, const image::PhotoEdits& edits) {
    NodeData* entry = EntryAt(index);
    if (!entry) return -1;
    entry->edits = edits;
    entry->edits.Normalize();
    return 0;
}

long CImageObj::SaveToXMLFile(const std::string& path) const {
    // The writer's buffer belongs to this thread; refuse rather than break a document that is
    // still being built.
    if (!XMLResetBuffer()) return -1;
    XMLBeginDocument();
    {
        CXMLElement root(0, kRoot, false);
        root.AddIntAttribute("version", 1);
        root.WriteStartTag();
        int index = 0;
        for (const auto& entry : entries_) {
            CXMLElement photo(1, kPhoto, true);
            photo.AddIntAttribute("index", index++);
            photo.AddAttribute(
                "path", entry->node ? image::NodeText(entry->node->szPath) : std::string_view());
            const image::PhotoEdits& e = entry->edits;
            photo.AddAttribute("cropLeft", FormatFraction(e.cropLeft));
            photo.AddAttribute("cropTop", FormatFraction(e.cropTop));
            photo.AddAttribute("cropRight", FormatFraction(e.cropRight));
            photo.AddAttribute("cropBottom", FormatFraction(e.cropBottom));
            photo.AddIntAttribute("brightness", e.brightness);
            photo.AddIntAttribute("contrast", e.contrast);
            photo.WriteStartTag();
        }
    }
    const std::string document = XMLTakeBuffer();
    return platform::WriteFileAtomically(path, document) ? 0 : -1;
}

long CImageObj::LoadFromXMLFile(const std::string& path) {
    CXMLReader reader;
    if (!reader.Load(path) || !reader.HasNode(std::string("/") + kRoot)) return -1;

    // Read at most a few entries per photo: a damaged or hostile file cannot make this run long.
    const int limit = std::max(64, GetCount() * 4);
    // One pass over the entries: a look-up per entry made loading quadratic.
    const std::vector<CXMLReader::Element> elements =
        reader.GetElements(std::string("/") + kRoot + "/" + kPhoto);
    std::vector<StoredEntry> stored;
    for (const CXMLReader::Element& e : elements) {
        if (static_cast<int>(stored.size()) >= limit) break;
        StoredEntry s;
        e.AttributeInt("index", s.index);
        if (const std::string* where = e.Attribute("path")) s.path = *where;
        if (const std::string* v = e.Attribute("cropLeft")) ParseDouble(*v, s.edits.cropLeft);
        if (const std::string* v = e.Attribute("cropTop")) ParseDouble(*v, s.edits.cropTop);
        if (const std::string* v = e.Attribute("cropRight")) ParseDouble(*v, s.edits.cropRight);
        if (const std::string* v = e.Attribute("cropBottom")) ParseDouble(*v, s.edits.cropBottom);
        e.AttributeInt("brightness", s.edits.brightness);
        e.AttributeInt("contrast", s.edits.contrast);
        s.edits.Normalize();
        stored.push_back(std::move(s));
    }

    std::vector<NodeData*> photos;
    for (const auto& entry : entries_) photos.push_back(entry.get());
    std::vector<bool> assigned(photos.size(), false);
    std::vector<image::PhotoEdits> result(photos.size());
    auto pathOf = [&](std::size_t i) {
        return photos[i]->node ? std::string(image::NodeText(photos[i]->node->szPath))
                               : std::string();
    };
    // First the entries still at their place, then the moved ones by path.
    std::vector<bool> used(stored.size(), false);
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const int i = stored[k].index;
        if (i >= 0 && static_cast<std::size_t>(i) < photos.size() &&
            !assigned[static_cast<std::size_t>(i)] &&
            pathOf(static_cast<std::size_t>(i)) == stored[k].path) {
            result[static_cast<std::size_t>(i)] = stored[k].edits;
            assigned[static_cast<std::size_t>(i)] = true;
            used[k] = true;
        }
    }
    // The photos still without edits by path, first ones first.
    std::unordered_map<std::string, std::deque<std::size_t>> freeByPath;
    for (std::size_t i = 0; i < photos.size(); ++i)
        if (!assigned[i]) freeByPath[pathOf(i)].push_back(i);
    for (std::size_t k = 0; k < stored.size(); ++k) {
        if (used[k]) continue;
        auto it = freeByPath.find(stored[k].path);
        if (it == freeByPath.end() || it->second.empty()) continue;
        const std::size_t i = it->second.front();
        it->second.pop_front();
        result[i] = stored[k].edits;
        assigned[i] = true;
    }
    for (std::size_t i = 0; i < photos.size(); ++i) photos[i]->edits = result[i];
    return 0;
}
