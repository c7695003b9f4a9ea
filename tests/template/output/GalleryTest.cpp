// The template gallery this build installs: classes, presets, previews, pages and players,
// and profiles that together use every item kind and every special item.
#include "document/template/ThemeTemplateItemKinds.h"
#include "document/template/ThemeTemplateManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// The environment variable wins when it is set, even to an empty string, since only null is
// tested. Otherwise the data folder below the test binaries is used.
std::string AppFolder() {
    const char* app = std::getenv("PICTAVO_APP_FOLDER");
    return app ? app : std::string(PICTAVO_TEST_BINARY_DIR) + "/data";
}

// Visits an item before its sub-items and descends to any depth. The item must not be null, as its
// sub-items are counted without a check.
void Walk(CThemeTemplateItem* item, const std::function<void(CThemeTemplateItem*)>& visit) {
    visit(item);
    for (int i = 0; i < item->GetSubItemCount(); ++i) Walk(item->GetSubItem(i), visit);
}

}  // namespace

// Loads the presets one after another and gathers their folders, category codes and item kinds
// across the whole gallery. The checks after the loop therefore ask for coverage by all presets
// together, not by a single one.
TEST(GalleryTest, ClassesTemplatesAndPresetsAreComplete) {
    CThemeTemplateManager templates;
    templates.SetFolders(AppFolder(), std::string(PICTAVO_TEST_BINARY_DIR) + "/no-user-data");
    ASSERT_TRUE(templates.LoadTemplateClasses());
    ASSERT_GE(templates.GetClassCount(), 3);

    std::map<std::string, int> presetsPerFolder;
    std::set<std::uint32_t> codes;
    std::set<std::string> kinds;
    for (int c = 0; c < templates.GetClassCount(); ++c) {
        CThemeTemplateClass* cls = templates.GetClass(c);
        for (int i = 0; i < cls->GetItemCount(); ++i) {
            CThemeTemplateClassItem* entry = cls->GetItem(i);
            SCOPED_TRACE(entry->GetFilePath());
            ++presetsPerFolder[cls->GetFolder() + "/" + entry->folder];
            // Loading makes this entry the manager's current template. The root and the paths read
            // below take no entry argument, so they must be fetched after this call.
            ASSERT_TRUE(templates.LoadTemplate(entry));
            ASSERT_NE(entry->GetThumbnail(), nullptr);  // the preview picture reads
            CThemeTemplateItem_Root* root = templates.GetRoot();
            // The player is a SWF movie, the pages and fixed files exist.
            std::ifstream player(templates.GetTemplateSwfPath(), std::ios::binary);
            char head[3] = {};
            // Fails for a missing file as well as for one shorter than three bytes.
            ASSERT_TRUE(player.read(head, 3));
            // FWS is the signature of an uncompressed SWF file; a compressed one starts with other
            // letters and would fail here. The length is given because head has no terminating
            // zero.
            EXPECT_EQ(std::string(head, 3), "FWS");
            EXPECT_TRUE(fs::is_regular_file(templates.GetHttPath()));
            EXPECT_TRUE(fs::is_regular_file(root->GetAuxHttPath()));
            for (int f = 0; f < root->GetFixedFileCount(); ++f) {
                EXPECT_TRUE(fs::is_regular_file(root->GetFixedFilePath(f)));
            }
            Walk(root, [&](CThemeTemplateItem* item) {
                codes.insert(item->item_category);
                // An item that passes both casts counts as a colour only, because that cast is
                // tried first. The separate tests further down let one item add several kinds.
                if (dynamic_cast<CThemeTemplateItemColor*>(item)) {
                    kinds.insert("color");
                } else if (dynamic_cast<CThemeTemplateItemLong*>(item)) {
                    kinds.insert("long");
                }
                if (dynamic_cast<CThemeTemplateItemBackground*>(item)) kinds.insert("background");
                if (dynamic_cast<CThemeTemplateItemMusicPath*>(item)) kinds.insert("music");
                if (dynamic_cast<CThemeTemplateItemImageSelector*>(item)) kinds.insert("image");
                if (dynamic_cast<CThemeTemplateItemSwfSelector*>(item)) kinds.insert("swf");
                if (auto* file = dynamic_cast<CThemeTemplateItemFileSelector*>(item)) {
                    kinds.insert("file");
                    // Every file a template names is there.
                    EXPECT_FALSE(file->ResolveFile(AppFolder()).empty()) << item->display_name;
                    EXPECT_TRUE(fs::is_regular_file(file->ResolveFile(AppFolder())))
                        << item->display_name;
                }
                if (!item->value_list.empty()) kinds.insert("list");
                // Having sub-items is not enough: an item of category 0, whatever it contains,
                // does not count as a parent.
                if (item->GetSubItemCount() > 0 && item->item_category != 0) kinds.insert("parent");
                // The lowest bit of the style decides: a style of 2 counts as hidden, a style of 3
                // does not.
                if ((item->item_style & 1) == 0) kinds.insert("hidden");
            });
        }
    }
    // Twelve folders with at least two entries each mean that the gallery holds 24 entries or
    // more.
    EXPECT_GE(presetsPerFolder.size(), 12u);
    for (const auto& [folder, count] : presetsPerFolder) EXPECT_GE(count, 2) << folder;

    // The masked text (60) holds a secret, which no show of the gallery asks for; the grid's
    // tests cover it.
    for (std::uint32_t code :
         {0u,  1u,  2u,  10u, 11u,   12u,   13u,   20u,   30u,   31u,   32u,   40u,   50u,  51u,
          52u, 53u, 70u, 80u, 1000u, 1001u, 1002u, 5000u, 5001u, 5002u, 5003u, 5004u, 5005u}) {
        EXPECT_TRUE(codes.count(code)) << "no item of category " << code;
    }
    // The range includes both ends, so 18 codes are required.
    for (std::uint32_t code = 9000; code <= 9017; ++code) {
        EXPECT_TRUE(codes.count(code)) << "no special item " << code;
    }
    // Comparing whole sets names a missing kind in the failure output; the order in which items
    // were met plays no part.
    EXPECT_EQ(kinds, (std::set<std::string>{"background", "color", "file", "hidden", "image",
                                            "list", "long", "music", "parent", "swf"}));
}
