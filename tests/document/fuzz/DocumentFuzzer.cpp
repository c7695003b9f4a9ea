// One libFuzzer target per XML reader; FUZZ_ENTRY picks which (see CMakeLists.txt). The readers
// take paths, so every input is written to a file of this process first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSamples.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateRoot.h"
#include "image/ImageObj.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

namespace {

// The process id in the name keeps fuzzers running side by side from overwriting each other's
// input. An unset or empty TMPDIR falls back to /tmp. Within one process the same name gives the
// same path, so a new input replaces the last.
std::string InputPath(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    return folder + "/pictavo-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// Truncating matters because the path is reused: a short input must not keep the tail of a longer
// one. The stream is a temporary, closed at the end of its statement, so the bytes are handed over
// before a reader opens the path.
std::string WriteFile(const char* name, const void* data, std::size_t size) {
    const std::string path = InputPath(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// Writes the tree back out, as a save or a publish would after loading it.
[[maybe_unused]] void WriteTree(CThemeTemplateItem_Root& root) {
    // A refused reset traps, so libFuzzer reports it as a crash on the current input.
    if (!XMLResetBuffer()) __builtin_trap();
    XMLBeginDocument();
    root.WriteProfileDocument();
    root.WriteValuesDocument();
    XMLTakeBuffer();
    // The volatile store keeps the optimiser from dropping the sum, so the getters run on whatever
    // the input left in the tree.
    volatile long sink = root.GetMovieWidth() + root.GetMovieHeight() + root.GetPhotoWidth() +
                         root.GetPhotoHeight() + root.GetThumbnailWidth() +
                         static_cast<long>(root.GetAlbumTitle().size()) +
                         static_cast<long>(root.GetMusicFileName().size());
    (void)sink;
}

[[maybe_unused]] void ReadProfile(CThemeTemplateItem_Root& root, const std::string& path) {
    CXMLReader reader;
    if (!reader.Load(path)) {
        // Rejecting an input is fine, but it has to come with a reason. The tree then stays as it
        // was constructed, and the caller still writes it out.
        if (reader.LastError().empty()) __builtin_trap();
        return;
    }
    root.ReadProfile(reader, "");
}

}  // namespace

// Each branch declares its own path, which the shared cleanup at the end removes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if FUZZ_ENTRY == 1
    const std::string path = WriteFile("doc.xml", data, size);
    CXMLReader reader;
    const bool loaded = reader.Load(path);
    if (!loaded && reader.LastError().empty()) __builtin_trap();
    std::string value;
    int n = 0;
    unsigned u = 0;
    // Results are ignored, since a missing node or a bad number is an ordinary outcome here; only
    // a crash counts. The last two paths match the value lists of the seed profile and the first
    // photo of the seed project.
    for (const char* xpath : {"/*", "//*", "/*/*[2]", "//item[@id=\"0\"]", "//*[@id=\"1\"]/*",
                              "//value_list", "/Pictavo_Project/Photo_Data[@id=\"0\"]"}) {
        reader.GetAttribute(xpath, "id", value);
        reader.GetAttributeInt(xpath, "value", n);
        reader.GetAttributeUInt(xpath, "item_count", u);
        reader.GetNodeText(xpath, value);
        reader.HasNode(xpath);
    }
#elif FUZZ_ENTRY == 2
    const std::string path = WriteFile("project.ptv", data, size);
    CAlbumProject project;
    std::string error;
    if (!project.LoadFromFile(path, &error)) {
        if (error.empty()) __builtin_trap();
    } else {
        // A loaded project keeps its own photo count and that of its image list equal, however
        // many photos the file declares.
        if (project.GetPhotoCount() != project.GetImageObj()->GetCount()) __builtin_trap();
        volatile int sink = project.GetTotalDuration();
        (void)sink;
    }
#elif FUZZ_ENTRY == 3
    const std::string path = WriteFile("profile.xml", data, size);
    CThemeTemplateItem_Root root;
    ReadProfile(root, path);
    WriteTree(root);
#elif FUZZ_ENTRY == 4
    // Saved values are read into the tree of a known profile.
    static const std::string profile = [] {
        // Runs once per process, on the first input. Its file name differs from that of the values
        // below, so later inputs leave the profile intact, and the final cleanup does not touch
        // it.
        const std::string text = fuzzsamples::kProfile;
        return WriteFile("profile.xml", text.data(), text.size());
    }();
    CThemeTemplateItem_Root root;
    ReadProfile(root, profile);
    const std::string path = WriteFile("values.xml", data, size);
    CXMLReader reader;
    if (reader.Load(path)) {
        // The same file is tried as a bare values document and as a project holding them under
        // Theme_Data, matching the two seeds of this target. The second read works on the tree the
        // first one left.
        root.ReadValues(reader, "");
        root.ReadValues(reader, "/Pictavo_Project/Theme_Data");
    }
    WriteTree(root);
#elif FUZZ_ENTRY == 5
    const std::string path = WriteFile("edits.info", data, size);
    // Two entries share a path, so a path alone cannot tell them apart. The vector gets its full
    // size at once and is declared before the list, so the node addresses stay valid for as long
    // as the list lives.
    std::vector<_PHOTO_LIST_NODE> photos(3);
    image::SetNodeText(photos[0].szPath, "/photos/a.jpg");
    image::SetNodeText(photos[1].szPath, "/photos/a.jpg");
    image::SetNodeText(photos[2].szPath, "/photos/b.jpg");
    CImageObj list;
    for (auto& photo : photos) list.AddFlashPhotoNode(&photo);
    list.LoadFromXMLFile(path);
    for (int i = 0; i < 3; ++i) {
        image::PhotoEdits edits;
        if (list.GetPhotoEdits(i, &edits) < 0) __builtin_trap();
        // Whatever the file says, the edits are in their ranges.
        image::PhotoEdits normal = edits;
        // Normalizing again must change nothing. If loading let an out-of-range value through, the
        // normalized copy would differ from it and trap.
        normal.Normalize();
        if (!(normal == edits)) __builtin_trap();
    }
#else
#error "FUZZ_ENTRY must name a reader"
#endif
    // Reached only when no check trapped, so a failing input's file stays behind.
    std::remove(path.c_str());
    return 0;
}
