// The template library tells whatever shows its items, synchronously and while the items
// still exist, each time it is about to delete them or replace their values: loading a
// template, reading a project's saved values, clearing.
#include "../../support/ScopedTemp.h"

#include "document/template/ThemeTemplateManager.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string AppFolder() {
    const char* app = std::getenv("PICTAVO_APP_FOLDER");
    return app && *app ? app : std::string(PICTAVO_TEST_BINARY_DIR) + "/data";
}

// Records each notice with what the tree held at that moment.
class Recorder final : public CThemeTemplateTreeListener {
public:
    explicit Recorder(CThemeTemplateManager& m) : manager(m) {}
    void TemplateTreeAboutToChange() override {
        const CThemeTemplateItem_Root* root = manager.GetRoot();
        // Reading an item here is what the grids do: it must still be there.
        const CThemeTemplateItem* first = root->GetSubItemCount() > 0 ? root->GetGroup(0) : nullptr;
        seen.push_back(root->display_name + "/" + (first ? first->display_name : ""));
    }
    CThemeTemplateManager& manager;
    std::vector<std::string> seen;
};

}  // namespace

TEST(TemplateTreeListenerTest, ToldBeforeEveryChangeOfTheTreeWhileItsItemsStillExist) {
    testsupport::ScopedTempFolder temp{"tpltree"};
    CThemeTemplateManager templates;
    templates.SetFolders(AppFolder(), temp / "data");
    Recorder recorder(templates);
    templates.AddTreeListener(&recorder);
    templates.AddTreeListener(&recorder);  // once is enough

    ASSERT_TRUE(templates.LoadTemplateClasses());  // clears first
    ASSERT_EQ(recorder.seen, std::vector<std::string>{"Item Name/"});
    CThemeTemplateClass* cls = templates.GetClass(0);
    ASSERT_NE(cls, nullptr);
    ASSERT_GE(cls->GetItemCount(), 2);
    ASSERT_TRUE(templates.LoadTemplate(cls->GetItem(0)));
    const std::string first = templates.GetRoot()->display_name;
    ASSERT_TRUE(templates.LoadTemplate(cls->GetItem(1)));
    const std::string second = templates.GetRoot()->display_name;
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_EQ(recorder.seen[2], first + "/Show");  // the first template, still whole

    // A project's saved values replace the values of the items.
    const std::string saved = temp / "values.xml";
    ASSERT_TRUE(XMLResetBuffer());
    XMLBeginDocument();
    templates.WriteSavedValues(0);
    ASSERT_TRUE(XMLFlushToFile(saved));
    CXMLReader reader;
    ASSERT_TRUE(reader.Load(saved));
    templates.ReadSavedValues(reader, std::string());
    ASSERT_EQ(recorder.seen.size(), 4u);
    EXPECT_EQ(recorder.seen[3], second + "/Show");

    templates.Clear();
    ASSERT_EQ(recorder.seen.size(), 5u);
    EXPECT_EQ(recorder.seen[4], second + "/Show");

    // Gone from the list, it hears nothing more.
    templates.RemoveTreeListener(&recorder);
    ASSERT_TRUE(templates.LoadTemplateClasses());
    ASSERT_TRUE(templates.LoadCurrentTemplate());
    EXPECT_EQ(recorder.seen.size(), 5u);
}
