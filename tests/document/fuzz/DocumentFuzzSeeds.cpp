// Writes a few small documents as starting corpora for the document fuzzers:
// DocumentFuzzSeeds <folder> creates <folder>/<target>/ for every target.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSamples.h"
#include "document/template/ThemeTemplateRoot.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

using namespace fuzzsamples;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path root = argv[1];
    auto write = [&root](const std::string& target, const std::string& name,
                         const std::string& text) {
        std::filesystem::create_directories(root / target);
        std::ofstream(root / target / name, std::ios::binary) << text;
    };

    // The values a project keeps come from the writer, so they match what it reads.
    write("template_profile", "profile.xml", kProfile);
    CXMLReader reader;
    if (!reader.Load((root / "template_profile" / "profile.xml").string())) return 1;
    CThemeTemplateItem_Root tree;
    tree.ReadProfile(reader, "");
    if (!XMLResetBuffer()) return 1;
    XMLBeginDocument();
    tree.WriteValuesDocument();
    const std::string values = XMLTakeBuffer();

    write("xml_reader", "profile.xml", kProfile);
    write("xml_reader", "project.ptv", kProject);
    write("xml_reader", "entities.xml",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]>\n"
          "<a id=\"0\" value=\"-12\">&e;&#65;<![CDATA[<b>]]><b id=\"1\">t</b><!-- c --></a>\n");
    write("project_file", "project.ptv", kProject);
    write("template_values", "values.xml", values);
    write("template_values", "project.ptv", kProject);
    write("photo_edits", "edits.info", kPhotoEdits);
    return 0;
}
