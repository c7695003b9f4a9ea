/*
 * Checks how the template manager finds template classes, selects and loads a profile, and saves
 * one under a new name or into a project. The fixture writes a small library with presets under
 * app and custom templates under data, and mixes in entries that must be passed over. A test loads
 * the class list first, then a template, and then looks at the resulting tree, the paths and the
 * messages that reached the sink. Tests that change files after the scan show what the manager
 * remembers and what it reads again.
 */
#include "document/template/ThemeTemplateManager.h"
#include "image/Image.h"
#include "platform/MessageSink.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include "TestTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Builds a minimal profile with one group, one category and one item. The display name, the folder
// and the width tell the profiles apart, so a test can see from the loaded tree which file it came
// from.
std::string Profile(const std::string& name, const std::string& folder, int width = 640) {
    return R"(<?xml version="1.0" encoding="UTF-8" ?>
<flash_template_parameters_profile display_name=")" +
           name + R"(" xml_name="show" preview="preview.jpg" folder=")" + folder +
           R"(" swf_file="show.swf" xml_config_file="slides.xml" swf_path_base="template/players" group_all_count="1">
    <fixed_parameters fixed_file_count="0" htt_file="index.htt" html_file="index.html" output_res_folder="res"/>
    <group id="0" display_name="G" xml_name="g" category_count="1">
        <category id="0" display_name="C" xml_name="c" item_count="1">
            <item id="0" display_name="Width" xml_name="w" item_category="9000" value=")" +
           std::to_string(width) + R"("/>
        </category>
    </group>
</flash_template_parameters_profile>
)";
}

// A 24-bit BMP of the given size, grey.
std::string Bmp(int width, int height) {
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 +
    // 3) / 4 * 4 = 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    // The pixels start after 54 bytes: a file header of 14 and an info header of 40.
    const int size = 54 + stride * height;
    // Fills the whole file with 0x80, which makes the pixels grey. The header fields are then
    // written over the first 54 bytes.
    std::string b(static_cast<std::size_t>(size), '\x80');
    // Stores the lowest byte first, as BMP requires, whatever the byte order of the machine.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
    };
    auto put16 = [&](int at, std::uint16_t v) {
        b[static_cast<std::size_t>(at)] = static_cast<char>(v);
        b[static_cast<std::size_t>(at + 1)] = static_cast<char>(v >> 8);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(size));
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    // Clears the remaining six fields of the info header, bytes 30 to 53, which still hold the
    // fill value.
    for (int at = 30; at < 54; at += 4) put32(at, 0);
    return b;
}

// Two of these entries are good, 0 and 5. The others have no preset folder, no display name, or a
// folder that leads out of the presets. Id 4 is absent while class_count is 6, so a gap in the ids
// must not end the reading.
const char* const kClassList = R"(<?xml version="1.0" encoding="UTF-8" ?>
<falsh_template_class class_count="6">
    <template_class id="0" folder="classic" display_name="Classic"/>
    <template_class id="1" folder="missing" display_name="Missing"/>
    <template_class id="2" folder="modern" display_name=""/>
    <template_class id="3" folder="../escape" display_name="Escape"/>
    <template_class id="5" folder="modern" display_name="Modern"/>
</falsh_template_class>
)";

// The manager here belongs to the test itself and is not the shared one from
// GetThemeTemplateManager, so classes and selection start afresh each time.
class TemplateManagerTest : public ::testing::Test {
protected:
    TemplateManagerTest() : tree_("manager") {}

    void SetUp() override {
        app_ = tree_.Path("app");
        data_ = tree_.Path("data");
        tree_.Write("app/template/template_preset_class.xml", kClassList);
        // b.xml is written before a.xml, so finding a.xml first in the list does not follow from
        // the order of creation.
        tree_.Write("app/template/preset/classic/b.xml", Profile("Bravo", "bravo", 800));
        tree_.Write("app/template/preset/classic/a.xml", Profile("Alpha", "alpha", 640));
        // From here to sub.xml come entries the scan must skip: broken XML, another root element,
        // another extension, and a directory whose name ends in .xml.
        tree_.Write("app/template/preset/classic/broken.xml", "<flash_template_parameters_profile");
        tree_.Write("app/template/preset/classic/other.xml", "<catalogue/>");
        tree_.Write("app/template/preset/classic/notes.txt", "not a profile");
        fs::create_directories(app_ + "/template/preset/classic/sub.xml");
        tree_.Write("app/template/preset/modern/m.xml", Profile("Mono", "mono", 320));
        tree_.Write("app/template/preset/escape/e.xml", Profile("Escape", "e"));
        // Its folder is spelled ALPHA while the preset has alpha, which tests that the two are
        // matched without regard to case.
        tree_.Write("data/template/custom/classic/c.xml", Profile("Custom Alpha", "ALPHA", 1000));
        // A custom folder alone does not make a class: the preset folder of this one does not
        // exist, so it has to stay out of the list.
        tree_.Write("data/template/custom/missing/x.xml", Profile("Never", "x"));
        manager_.SetFolders(app_, data_);
    }

    void LoadClasses() {
        ASSERT_TRUE(manager_.LoadTemplateClasses());
        // The sink is attached after the scan, so the messages a test counts come from what it
        // does next.
        manager_.SetNotifySink(&sink_);
    }
    // Reads the single item of the loaded tree. A template has to be loaded before this is called.
    long Width() {
        long w = 0;
        manager_.GetRoot()->GetGroup(0)->GetCategory(0)->GetSubItem(0)->GetValueLong(w);
        return w;
    }
    // Puts the origin before the file name, so one comparison covers the order, the names and the
    // split into preset and custom.
    std::vector<std::string> Names(CThemeTemplateClass* cls) {
        std::vector<std::string> names;
        for (int i = 0; i < cls->GetItemCount(); ++i) {
            CThemeTemplateClassItem* item = cls->GetItem(i);
            names.push_back((item->IsPreset() ? "preset:" : "custom:") + item->GetFileName());
        }
        return names;
    }

    TestTree tree_;
    std::string app_, data_;
    CThemeTemplateManager manager_;
    platform::RecordingMessageSink sink_;
};

TEST_F(TemplateManagerTest, ClassListIsFilteredAndPresetsComeFirst) {
    LoadClasses();
    ASSERT_EQ(manager_.GetClassCount(), 2);
    EXPECT_EQ(manager_.GetClass(0)->GetDisplayName(), "Classic");
    EXPECT_EQ(manager_.GetClass(1)->GetDisplayName(), "Modern");
    // An index past the end gives a null pointer.
    EXPECT_EQ(manager_.GetClass(2), nullptr);
    EXPECT_EQ(Names(manager_.GetClass(0)),
              (std::vector<std::string>{"preset:a.xml", "preset:b.xml", "custom:c.xml"}));

    // Index 2 is the custom template, because the two presets come before it.
    CThemeTemplateClassItem* custom = manager_.GetClass(0)->GetItem(2);
    EXPECT_EQ(custom->GetDisplayName(), "Custom Alpha");
    EXPECT_EQ(custom->GetFilePath(), data_ + "/template/custom/classic/c.xml");
    // A custom template keeps the files of the preset it was made from.
    EXPECT_EQ(custom->GetFolderPath(), app_ + "/template/preset/classic/ALPHA");
    EXPECT_EQ(custom->GetPreviewPath(), app_ + "/template/preset/classic/ALPHA/preview.jpg");
    EXPECT_EQ(custom->GetCustomFolder(), "template/custom/classic");
    EXPECT_EQ(custom->GetPresetFolder(), "template/preset/classic");
    // Found through the folder named in the profile: ALPHA here and alpha in a.xml are taken as
    // the same.
    EXPECT_EQ(custom->GetPresetFileName(), "a.xml");
    // A preset names itself as its preset file.
    EXPECT_EQ(manager_.GetClass(0)->GetItem(1)->GetPresetFileName(), "b.xml");

    // No class list: no classes, and the caller can tell.
    fs::remove(app_ + "/template/template_preset_class.xml");
    EXPECT_FALSE(manager_.LoadTemplateClasses());
    // A failed load also empties the list, so the classes from the earlier load do not linger.
    EXPECT_EQ(manager_.GetClassCount(), 0);
}

TEST_F(TemplateManagerTest, TemplateFolders) {
    // The free functions below work on the shared manager and not on manager_, so that one needs
    // the test folders as well.
    GetThemeTemplateManager()->SetFolders(app_, data_);
    EXPECT_EQ(GetTemplateFolderPath("classic", true), app_ + "/template/preset/classic");
    EXPECT_EQ(GetTemplateFolderPath("classic", false), data_ + "/template/custom/classic");
    EXPECT_EQ(GetTemplateFolderRelPath("classic", false), "template/custom/classic");
    // An empty folder name gives an empty path, not the bare preset folder.
    EXPECT_EQ(GetTemplateFolderRelPath("", true), "");
    // Backslashes are accepted and come out as forward slashes. The custom or preset part decides
    // whether the path lies under data or app.
    EXPECT_EQ(manager_.ResolveTemplateRelPath("template\\custom\\classic"),
              data_ + "/template/custom/classic");
    EXPECT_EQ(manager_.ResolveTemplateRelPath("template/preset/classic"),
              app_ + "/template/preset/classic");
    // A path that climbs out of the template folders resolves to an empty string.
    EXPECT_EQ(manager_.ResolveTemplateRelPath("template/custom/../../../x"), "");
}

TEST_F(TemplateManagerTest, SelectionLoadsAndNotifies) {
    LoadClasses();
    EXPECT_EQ(manager_.GetCurrentClassIndex(), -1);
    // Nothing is selected before this call. It picks the first item of the first class, which is
    // a.xml.
    ASSERT_TRUE(manager_.LoadCurrentTemplate());
    EXPECT_EQ(manager_.GetCurrentClassIndex(), 0);
    EXPECT_EQ(manager_.GetRoot()->display_name, "Alpha");
    // Loading posts exactly one message, and its last value is the address of the manager that
    // sent it.
    EXPECT_EQ(sink_.Messages(),
              (std::vector<platform::PostedMessage>{
                  {kTemplateLoadedMessage, 0, reinterpret_cast<std::intptr_t>(&manager_)}}));

    CThemeTemplateClass* classic = manager_.GetClass(0);
    classic->SelectItem(classic->GetItem(1));
    EXPECT_EQ(manager_.GetRoot()->display_name, "Bravo");
    EXPECT_EQ(Width(), 800);
    EXPECT_EQ(sink_.Messages().size(), 2u);
    // Selecting the current item again must not reload it, since that would discard edited values
    // and post a message for no change.
    classic->SelectItem(classic->GetItem(1));  // already current: nothing
    EXPECT_EQ(sink_.Messages().size(), 2u);

    // Changing the class also loads its first template, so the tree and the current item change
    // together.
    manager_.SetCurrentClass(manager_.GetClass(1));
    EXPECT_EQ(manager_.GetRoot()->display_name, "Mono");
    EXPECT_EQ(manager_.GetCurrentItem(), manager_.GetClass(1)->GetItem(0));
    // The three paths have different bases: swf_path_base under app, the profile's own folder
    // within its class, and the folder passed in by the caller.
    EXPECT_EQ(manager_.GetTemplateSwfPath(), app_ + "/template/players/show.swf");
    EXPECT_EQ(manager_.GetHttPath(), app_ + "/template/preset/modern/mono/index.htt");
    EXPECT_EQ(manager_.GetPreviewSwfPath("/tmp/preview/"), "/tmp/preview/show.swf");

    // A profile that went bad since the scan leaves the tree as it was.
    tree_.Write("app/template/preset/classic/a.xml", "<broken");
    // The item is still listed because the scan saw a valid file. Loading reads the file again,
    // fails, and must not touch the tree already in place.
    EXPECT_FALSE(manager_.LoadTemplate(classic->GetItem(0)));
    EXPECT_EQ(manager_.GetRoot()->display_name, "Mono");
}

TEST_F(TemplateManagerTest, ThumbnailIsThePreviewAt160PixelsWide) {
    LoadClasses();
    // The content is a BMP although the name ends in .jpg, so the image has to be recognised by
    // its bytes and not by its extension.
    tree_.Write("app/template/preset/classic/alpha/preview.jpg", Bmp(320, 200));
    CThemeTemplateClassItem* alpha = manager_.GetClass(0)->GetItem(0);
    const image::Image* thumb = alpha->GetThumbnail();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->Width(), 160);
    // The height follows the width: 320 to 160 is a half, so 200 becomes 100.
    EXPECT_EQ(thumb->Height(), 100);
    // Compares addresses, so this proves that the stored image is returned and not an equal copy.
    EXPECT_EQ(alpha->GetThumbnail(), thumb);  // made once

    CThemeTemplateClassItem* bravo = manager_.GetClass(0)->GetItem(1);
    EXPECT_EQ(bravo->GetThumbnail(), nullptr);  // no preview
    tree_.Write("app/template/preset/classic/bravo/preview.jpg", Bmp(100, 100));
    // The failed attempt is remembered too, so a preview added later is not picked up by the same
    // item.
    EXPECT_EQ(bravo->GetThumbnail(), nullptr);  // not tried again
}

TEST_F(TemplateManagerTest, SaveAsNamesFilesUniquely) {
    LoadClasses();
    manager_.LoadCurrentTemplate();
    std::string error;
    const std::string first = manager_.SaveAsCustomTemplate("My-Show", &error);
    EXPECT_EQ(first, data_ + "/template/custom/classic/My-Show.xml") << error;
    // The name is taken, so the file gets the suffix -1 and the first one is not overwritten.
    const std::string second = manager_.SaveAsCustomTemplate("My-Show", &error);
    EXPECT_EQ(second, data_ + "/template/custom/classic/My-Show-1.xml") << error;
    // Characters that do not suit a file name become dashes. In the next case the slashes do as
    // well, so the dots can no longer lead out of the custom folder.
    EXPECT_EQ(manager_.SaveAsCustomTemplate("What?", &error),
              data_ + "/template/custom/classic/What-.xml");
    EXPECT_EQ(manager_.SaveAsCustomTemplate("../../up", &error),
              data_ + "/template/custom/classic/..-..-up.xml");
    // An empty name returns an empty path together with an error.
    EXPECT_EQ(manager_.SaveAsCustomTemplate("", &error), "");
    EXPECT_FALSE(error.empty());

    // The new file is a profile of the tree under the new name, and can be listed.
    CXMLReader reader;
    ASSERT_TRUE(reader.Load(second));
    std::string name;
    reader.GetAttribute("//flash_template_parameters_profile", "display_name", name);
    // The suffix belongs to the file name alone. The display name inside stays as the user gave
    // it.
    EXPECT_EQ(name, "My-Show");
    CThemeTemplateClass* classic = manager_.GetClass(0);
    EXPECT_TRUE(classic->AddTemplateFile(second));
    EXPECT_FALSE(classic->AddTemplateFile(second));  // already listed
    // A valid profile outside the folders of the class is turned down, so being readable is not
    // enough to be listed.
    EXPECT_FALSE(classic->AddTemplateFile(tree_.Write("elsewhere/z.xml", Profile("Z", "z"))));
    // A file added later goes to the end of the list.
    EXPECT_EQ(classic->GetItem(classic->GetItemCount() - 1)->GetDisplayName(), "My-Show");
}

TEST_F(TemplateManagerTest, SaveAsFailureIsReported) {
    LoadClasses();
    manager_.LoadCurrentTemplate();
    // The custom folder cannot be made: a file stands where a folder should be.
    fs::remove_all(data_);
    // A plain file named data blocks the creation of folders below it, whatever rights the test
    // runs with.
    tree_.Write("data", "a file, not a folder");
    std::string error;
    EXPECT_EQ(manager_.SaveAsCustomTemplate("Show", &error), "");
    EXPECT_FALSE(error.empty());
}

TEST_F(TemplateManagerTest, SelectTemplateByPathsFallsBackToThePreset) {
    LoadClasses();
    struct Case {
        const char* what;
        std::string xmlFile, xmlPath, presetFile, presetPath;
        bool ok;
        const char* selected;
    };
    // The cases cover the custom file, the way back to the preset, both missing, paths that climb
    // out of the library, and a file that exists but was not listed by the scan.
    const Case cases[] = {
        {"custom present", "c.xml", "template\\custom\\classic", "a.xml", "template/preset/classic",
         true, "Custom Alpha"},
        {"custom gone", "gone.xml", "template/custom/classic", "b.xml", "template/preset/classic",
         true, "Bravo"},
        {"both gone", "gone.xml", "template/custom/classic", "gone.xml", "template/preset/classic",
         false, nullptr},
        {"escaping path", "passwd", "../../../../etc", "x.xml", "template/preset/../../x", false,
         nullptr},
        {"unlisted file", "notes.txt", "template/preset/classic", "", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from class 1 while the templates named are in class 0. A success must
        // therefore switch the class, and a failure must leave it at 1.
        manager_.SetCurrentClass(manager_.GetClass(1));  // start from the other class
        EXPECT_EQ(manager_.SelectTemplateByPaths(c.xmlFile, c.xmlPath, c.presetFile, c.presetPath),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(manager_.GetRoot()->display_name, c.selected);
            EXPECT_EQ(manager_.GetCurrentClassIndex(), 0);
        } else {
            EXPECT_EQ(manager_.GetCurrentClassIndex(), 1);
        }
    }
}

TEST_F(TemplateManagerTest, SavedValuesThroughTheManager) {
    LoadClasses();
    manager_.LoadCurrentTemplate();
    manager_.GetRoot()->GetGroup(0)->GetCategory(0)->GetSubItem(0)->SetValue(std::int32_t{999});
    // The XML functions write to a shared buffer, which is emptied first so that nothing from
    // earlier output gets into the file.
    ASSERT_TRUE(XMLResetBuffer());
    XMLBeginDocument();
    {
        // The elements live in a block of their own so that both end, the inner one first, before
        // the buffer is flushed to the file.
        CXMLElement project(0, "Pictavo_Project", false);
        project.WriteStartTag();
        CXMLElement theme(1, "Theme_Data", false);
        theme.WriteStartTag();
        manager_.WriteSavedValues(2);
    }
    const std::string path = tree_.Path("p.ptv");
    ASSERT_TRUE(XMLFlushToFile(path));

    // The custom template of the same folder takes the values too.
    manager_.GetClass(0)->SelectItem(manager_.GetClass(0)->GetItem(2));
    // The custom template brings its own 1000, so the 999 found below can only come from the saved
    // file.
    EXPECT_EQ(Width(), 1000);
    // Drops the messages caused by the selections above, so the last check sees just those from
    // ReadSavedValues.
    sink_.Clear();
    CXMLReader reader;
    ASSERT_TRUE(reader.Load(path));
    manager_.ReadSavedValues(reader, "//Pictavo_Project/Theme_Data");
    EXPECT_EQ(Width(), 999);
    // Reading the values posts the loaded message once, however many items change, so a listener
    // can refresh.
    EXPECT_EQ(sink_.Numbers(), std::vector<std::uint32_t>{kTemplateLoadedMessage});
}

TEST_F(TemplateManagerTest, FlashParametersCopyIntoTheResourceFolder) {
    LoadClasses();
    manager_.LoadCurrentTemplate();
    ASSERT_TRUE(XMLResetBuffer());
    ASSERT_TRUE(manager_.WriteFlashParameters(1, tree_.Path("album/res"), false));
    // The elements take their names from the xml_name values: the item w becomes an attribute of
    // its category c. The first argument, 1, sets the indent of the outer element to four spaces.
    EXPECT_EQ(XMLTakeBuffer(),
              "    <show>\n"
              "        <g>\n"
              "            <c w=\"640\" qorvexMenu=\"false\"/>\n"
              "        </g>\n"
              "    </show>\n");
}

}  // namespace
