/*
 * Follows template profiles from XML text to a tree of root, groups, categories and items, and
 * from there to three outputs: the profile again, the saved values, and the Flash parameters
 * document. A profile must be loaded before saved values are read, because the values are laid
 * over an existing tree and count only where they match it. The writers append to one shared XML
 * buffer, so a test resets it before writing and takes the text afterwards. Later tests fill
 * single items by hand to check file copying, names and value kinds. Real files under a TestTree
 * stand behind the reading and copying tests.
 */
#include "document/template/ThemeTemplateItemKinds.h"
#include "document/template/ThemeTemplateRoot.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include "TestTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A small profile exactly as the writer lays it out.
const char* const kProfile =
    R"(<?xml version="1.0" encoding="UTF-8" ?>
<flash_template_parameters_profile display_name="Classic Show" xml_name="slideshow" item_category="0" item_style="3" preview="preview.jpg" folder="classic" swf_file="show.swf" xml_config_file="slides.xml" swf_path_base="template/players" group_all_count="2">
    <fixed_parameters fixed_file_count="2" htt_file="index.htt" html_file="index.html" output_res_folder="res" aux_htt_file="thumbs.htt" aux_htt_path_base="template/pages" aux_html_file="thumbs.html">
        <fixed_file id="0" file_base="template/common/loader.swf"/>
        <fixed_file id="1" file_base="template/common/skin.png"/>
    </fixed_parameters>
    <group id="0" display_name="Settings" xml_name="settings" item_category="0" item_style="3" category_count="2">
        <category id="0" display_name="Movie" xml_name="movie" item_category="0" item_style="3" item_count="4">
            <item id="0" display_name="Width" xml_name="width" item_category="9000" item_style="7" value="640" value_def="640" desc="Movie width" min_value="100" max_value="2000"/>
            <item id="1" display_name="Height" xml_name="height" item_category="9001" item_style="7" value="480" value_def="480" desc="" min_value="0" max_value="1000"/>
            <item id="2" display_name="Background" xml_name="bgColor" item_category="9011" item_style="3" value="0x00ff0000" value_def="0x00000000" desc="" min_value="0" max_value="1000"/>
            <item id="3" display_name="Thumbnails" xml_name="thumbs" item_category="9009" item_style="7" value="true" value_def="true" desc=""/>
        </category>
        <category id="1" display_name="Look" xml_name="look" item_category="0" item_style="3" item_count="6">
            <item id="0" display_name="Speed" xml_name="speed" item_category="32" item_style="7" value="1.500000" value_def="1.500000" desc=""/>
            <item id="1" display_name="Transition" xml_name="transition" item_category="10" item_style="3" value="fade" value_def="fade" xml_format="%s" value_list_count="3" desc="How photos change&#10;from one to the next">
                <value_list id="0" value="fade"/>
                <value_list id="1" value="slide"/>
                <value_list id="2" value="zoom &amp; pan"/>
            </item>
            <item id="2" display_name="Logo" xml_name="logo" item_category="52" item_style="7" value="logo.png" value_def="logo.png" desc="" type_filter="Images|*.png;*.jpg||" path_base="template/classic/images"/>
            <item id="3" display_name="Backdrop" xml_name="backdrop" item_category="70" item_style="7" value="0x000000" value_def="0x000000" desc="" left_button_tips="Pick a colour"/>
            <item id="4" display_name="Music" xml_name="music" item_category="9008" item_style="1" value="" desc=""/>
            <item id="5" display_name="Caption font" xml_name="font" item_category="10" item_style="7" value="" desc="" subitem_count="2">
                <item id="0" display_name="Face" xml_name="face" item_category="10" item_style="7" value="Arial" value_def="Arial" desc=""/>
                <item id="1" display_name="Size" xml_name="size" item_category="11" item_style="7" value="12" value_def="12" desc="" min_value="6" max_value="72"/>
            </item>
        </category>
    </group>
    <group id="1" display_name="Captions" xml_name="captions" item_category="0" item_style="3" category_count="1">
        <category id="0" display_name="Title" xml_name="title" item_category="0" item_style="3" item_count="1">
            <item id="0" display_name="Album title" xml_name="albumTitle" item_category="9010" item_style="7" value="Café &quot;Ölsen&quot; &amp; Friends" value_def="Album Title" desc=""/>
        </category>
    </group>
</flash_template_parameters_profile>
)";

// Gives each test its own file tree and an emptied XML buffer. The buffer is shared by the free
// XML functions rather than owned by a root, so text left by one write would otherwise run into
// the next.
class TemplateProfileTest : public ::testing::Test {
protected:
    TemplateProfileTest() : tree_("profile") {}
    void SetUp() override { ASSERT_TRUE(XMLResetBuffer()); }

    // The text goes through a file because the reader loads from a path. The empty second argument
    // of ReadProfile means the profile is the document's top element. A failed ASSERT leaves only
    // this helper, not the calling test, which would then go on with whatever the root held
    // before.
    void Load(CThemeTemplateItem_Root& root, const std::string& text) {
        CXMLReader reader;
        ASSERT_TRUE(reader.Load(tree_.Write("profile.xml", text))) << reader.LastError();
        root.ReadProfile(reader, "");
    }
    // The order matters: the reset drops earlier text, XMLBeginDocument puts the XML declaration
    // in front, and XMLTakeBuffer hands over the finished text.
    std::string WriteProfile(const CThemeTemplateItem_Root& root) {
        XMLResetBuffer();
        XMLBeginDocument();
        root.WriteProfileDocument();
        return XMLTakeBuffer();
    }
    // Same steps as WriteProfile, but the document holds only what is needed to recognise an item
    // and restore its value, not ranges, descriptions or choices.
    std::string WriteValues(const CThemeTemplateItem_Root& root) {
        XMLResetBuffer();
        XMLBeginDocument();
        root.WriteValuesDocument();
        return XMLTakeBuffer();
    }
    // Indices are positions in the loaded tree, not the ids in the XML; the two differ once an
    // element has been skipped. The results are used without a null check, so the group and
    // category must exist.
    static CThemeTemplateItem* Item(CThemeTemplateItem_Root& root, int g, int c, int i) {
        return root.GetGroup(g)->GetCategory(c)->GetSubItem(i);
    }

    TestTree tree_;
};

TEST_F(TemplateProfileTest, ProfileIsWrittenBackUnchanged) {
    CThemeTemplateItem_Root root;
    Load(root, kProfile);
    // The comparison is byte for byte, so attribute order, indentation, escaping and number
    // formats such as "1.500000" all belong to the format. A new attribute in the writer needs the
    // same change in kProfile.
    EXPECT_EQ(WriteProfile(root), kProfile);

    // The tree holds the kinds the categories ask for.
    EXPECT_NE(dynamic_cast<CThemeTemplateItemLong*>(Item(root, 0, 0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<CThemeTemplateItemColor*>(Item(root, 0, 0, 2)), nullptr);
    EXPECT_NE(dynamic_cast<CThemeTemplateItemImageSelector*>(Item(root, 0, 1, 2)), nullptr);
    EXPECT_NE(dynamic_cast<CThemeTemplateItemBackground*>(Item(root, 0, 1, 3)), nullptr);
    EXPECT_NE(dynamic_cast<CThemeTemplateItemMusicPath*>(Item(root, 0, 1, 4)), nullptr);
    // The &#10; in the attribute is read as a real newline, and the round trip above shows it
    // written as &#10; again. A raw newline would not survive, since XML turns it into a space in
    // attribute values.
    EXPECT_EQ(Item(root, 0, 1, 1)->desc, "How photos change\nfrom one to the next");
    EXPECT_EQ(Item(root, 0, 1, 1)->value_list,
              (std::vector<std::string>{"fade", "slide", "zoom & pan"}));
    EXPECT_EQ(Item(root, 0, 0, 2)->value, TemplateValue(std::int32_t{0x00FF0000}));

    // Reading twice gives the same tree.
    Load(root, kProfile);
    // A second load replaces the children; if it appended them, the document would list four
    // groups instead of two.
    EXPECT_EQ(WriteProfile(root), kProfile);
}

TEST_F(TemplateProfileTest, CustomNameReplacesDisplayNameOnlyInProfiles) {
    CThemeTemplateItem_Root root;
    Load(root, kProfile);
    root.SetCustomDisplayName("My Show");
    // Both attributes are searched for as one string, so the custom name must stand in the root
    // element and not in some group or item.
    EXPECT_NE(WriteProfile(root).find("display_name=\"My Show\" xml_name=\"slideshow\""),
              std::string::npos);
    // Saved values keep the template's own name, whatever the user called the profile.
    EXPECT_NE(WriteValues(root).find("display_name=\"Classic Show\""), std::string::npos);
    Load(root, kProfile);
    // Loading a profile clears the custom name, so it cannot carry over to the next template.
    EXPECT_EQ(root.GetCustomDisplayName(), "");
}

TEST_F(TemplateProfileTest, MissingAttributesAndSkippedElements) {
    CThemeTemplateItem_Root root;
    Load(
        root,
        R"(<flash_template_parameters_profile display_name="T" xml_name="t" item_category="55" item_style="0" group_all_count="3">
  <group id="0" xml_name="unnamed" category_count="1"><category id="0" display_name="C" item_count="1"><item id="0" display_name="x"/></category></group>
  <group id="1" display_name="Second" xml_name="g" category_count="3">
    <category id="0" display_name="" item_count="0"/>
    <category id="2" display_name="Kept" xml_name="k" item_count="2">
      <item id="1" display_name="Plain" value="v"/>
      <item id="0" display_name="Ranged" item_category="11" value="5" min_value="1"/>
    </category>
  </group>
</flash_template_parameters_profile>)");
    // The root does not take these two from the profile: the text says 55 and 0, but the root
    // keeps 0 and 3.
    EXPECT_EQ(root.item_category, 0u);
    EXPECT_EQ(root.item_style, 3u);
    EXPECT_EQ(root.GetXmlConfigFile(), "");  // not "slides.xml" when the profile has none
    // Three groups are declared. Group 0 has no display_name and is skipped, group 2 is absent, so
    // the group with id 1 ends up at position 0.
    ASSERT_EQ(root.GetSubItemCount(), 1);
    CThemeTemplateItem_Group* group = root.GetGroup(0);
    EXPECT_EQ(group->display_name, "Second");
    // The same rule applies one level down: category 0 has an empty name, id 1 is absent, and only
    // id 2 remains.
    ASSERT_EQ(group->GetSubItemCount(), 1);
    CThemeTemplateItem_Category* category = group->GetCategory(0);
    EXPECT_EQ(category->display_name, "Kept");
    ASSERT_EQ(category->GetSubItemCount(), 2);
    // Items come in id order; one without category is a plain text item.
    CThemeTemplateItem* ranged = category->GetSubItem(0);
    CThemeTemplateItem* plain = category->GetSubItem(1);
    EXPECT_EQ(ranged->display_name, "Ranged");
    EXPECT_EQ(plain->item_category, 10u);
    EXPECT_EQ(plain->item_style, 7u);
    EXPECT_EQ(plain->GetDefaultValueString(), "v");  // the value is the default
    // Only min_value: no range, but bounds still offered.
    EXPECT_FALSE(ranged->HasRange());
    // Both start at -1, so the checks below fail if a getter returns true without storing a bound.
    long lo = -1, hi = -1;
    EXPECT_TRUE(ranged->GetMinLong(lo));
    EXPECT_TRUE(ranged->GetMaxLong(hi));
    EXPECT_EQ(lo, 1);
    // The item gives no max_value, so 1000 is the fallback, while the lower bound of 1 comes from
    // the profile.
    EXPECT_EQ(hi, 1000);
}

TEST_F(TemplateProfileTest, HugeCountsAndEscapingPathsAreBounded) {
    CThemeTemplateItem_Root root;
    Load(
        root,
        R"(<flash_template_parameters_profile display_name="T" xml_name="t" swf_path_base="..\..\etc" folder="../x" swf_file="../../evil.swf" group_all_count="2000000000">
  <fixed_parameters fixed_file_count="3" output_res_folder="../../out" html_file="a/../b.html" htt_file="/abs.htt">
    <fixed_file id="0" file_base="../../../etc/passwd"/>
    <fixed_file id="1" file_base="\template\common\ok.swf"/>
  </fixed_parameters>
  <group id="0" display_name="G" xml_name="g" category_count="1">
    <category id="0" display_name="C" xml_name="c" item_count="1">
      <item id="0" display_name="L" item_category="10" value_list_count="99999999"/>
    </category>
  </group>
</flash_template_parameters_profile>)");
    // Fixed file paths are built from the application folder plus the cleaned file_base, so the
    // folder has to be set before they are asked for.
    root.SetAppFolder("/opt/app");
    // Folders and file names are treated differently. A folder that climbs with ".." is dropped
    // and reads as empty, because no part of it can be kept sensibly. A file name is kept with its
    // separators replaced, so "../../evil.swf" becomes "..-..-evil.swf", a single name that leads
    // nowhere else.
    EXPECT_EQ(root.GetSwfPathBase(), "");
    EXPECT_EQ(root.GetFolder(), "");
    EXPECT_EQ(root.GetSwfFile(), "..-..-evil.swf");
    EXPECT_EQ(root.GetOutputResFolder(), "");
    EXPECT_EQ(root.GetHtmlFile(), "a-..-b.html");
    // The leading slash is removed rather than replaced; otherwise the name would be "-abs.htt".
    EXPECT_EQ(root.GetHttFile(), "abs.htt");
    // Of three declared files, id 0 climbs out and is refused and id 2 is absent. The one left
    // moves to index 0, and an index past the end gives an empty path.
    ASSERT_EQ(root.GetFixedFileCount(), 1);
    EXPECT_EQ(root.GetFixedFilePath(0), "/opt/app/template/common/ok.swf");
    EXPECT_EQ(root.GetFixedFilePath(1), "");
    // The profile claims two billion groups, yet the tree holds just the one that is present.
    EXPECT_EQ(root.GetSubItemCount(), 1);
    // Missing value_list children give empty entries, but no more than the bound.
    EXPECT_EQ(Item(root, 0, 0, 0)->value_list.size(), static_cast<std::size_t>(kMaxTemplateCount));
}

// Children are found by the ids they carry: gaps, duplicates and ids beyond the count are
// read as before, and counts far above the children present cost nothing. (A profile of a
// thousand empty categories each claiming a thousand items took minutes to read.)
TEST_F(TemplateProfileTest, ChildrenAreReadByTheIdsTheyCarry) {
    // A thousand categories, each claiming a thousand items it does not have. Looking up every
    // claimed id would mean a million searches through the document, so reading has to follow the
    // children that exist.
    std::string categories;
    for (int i = 0; i < 1000; ++i) {
        categories += "<category id=\"" + std::to_string(i) +
                      "\" display_name=\"C\" item_category=\"0\" item_count=\"1000\"/>";
    }
    CThemeTemplateItem_Root root;
    Load(root, R"(<flash_template_parameters_profile display_name="T" group_all_count="3">
  <group id="2" display_name="Second" category_count="4">
    <category id="3" display_name="C" item_count="5">
      <item id="4" display_name="Last" item_category="10" value_list_count="4">
        <value_list id="2" value="two"/>
        <value_list id="2" value="again"/>
        <value_list id="7" value="beyond"/>
      </item>
      <item id="0" display_name="First" item_category="10"/>
      <item id="5" display_name="Beyond" item_category="10"/>
      <item id="01" display_name="Not one" item_category="10"/>
    </category>
  </group>
  <group id="0" display_name="First" category_count="1000">)" +
                   categories + R"(</group>
</flash_template_parameters_profile>)");
    // The groups stand in the file as id 2, then id 0, but the tree is ordered by id. Id 1 is
    // missing and leaves no gap.
    ASSERT_EQ(root.GetSubItemCount(), 2);
    EXPECT_EQ(root.GetGroup(0)->display_name, "First");
    EXPECT_EQ(root.GetGroup(0)->GetSubItemCount(), 1000);
    // A category with a name is kept even when none of its claimed items exist.
    EXPECT_EQ(root.GetGroup(0)->GetCategory(999)->GetSubItemCount(), 0);
    CThemeTemplateItem_Category* category = root.GetGroup(1)->GetCategory(0);
    // With item_count 5 the valid ids are 0 to 4. Id 5 is therefore left out, and "01" is not
    // taken for 1, so only ids 0 and 4 are read.
    ASSERT_EQ(category->GetSubItemCount(), 2);
    EXPECT_EQ(category->GetSubItem(0)->display_name, "First");
    EXPECT_EQ(category->GetSubItem(1)->display_name, "Last");
    // Missing entries keep their places, empty; the first of two equal ids counts.
    EXPECT_EQ(category->GetSubItem(1)->value_list, (std::vector<std::string>{"", "", "two", ""}));
}

// ---- Saved values ----------------------------------------------------------------------------

TEST_F(TemplateProfileTest, SavedValuesRoundTrip) {
    CThemeTemplateItem_Root root;
    Load(root, kProfile);
    // Each new value has the type the item already holds, an int32 for the width and a double for
    // the speed, because SetValue leaves the old value in place when the kinds differ.
    Item(root, 0, 0, 0)->SetValue(std::int32_t{800});
    Item(root, 0, 0, 2)->SetValue(std::int32_t{0x00123456});
    Item(root, 0, 0, 3)->SetValue(false);
    Item(root, 0, 1, 0)->SetValue(2.25);
    Item(root, 0, 1, 1)->SetValue(std::string("line one\nline two"));
    Item(root, 0, 1, 5)->GetSubItem(1)->SetValue(std::int32_t{30});
    Item(root, 1, 0, 0)->SetValue(std::string("Ünïcödé & <more>"));
    const std::string saved = WriteValues(root);
    EXPECT_NE(saved.find("            <item id=\"0\" display_name=\"Width\" item_category=\"9000\" "
                         "value=\"800\"/>\n"),
              std::string::npos);
    // An item with sub-items writes their count instead of a value of its own; the values sit on
    // the sub-items.
    EXPECT_NE(saved.find("<item id=\"5\" display_name=\"Caption font\" item_category=\"10\" "
                         "subitem_count=\"2\">\n"),
              std::string::npos);

    CThemeTemplateItem_Root fresh;
    // The profile must come first: the saved document lacks ranges, xml names and choices, and
    // ReadValues only changes items already in the tree.
    Load(fresh, kProfile);
    CXMLReader reader;
    ASSERT_TRUE(reader.Load(tree_.Write("saved.xml", saved)));
    fresh.ReadValues(reader, "");
    EXPECT_EQ(WriteValues(fresh), saved);
    // The profile's value_list does not limit the item: a text outside the three choices is
    // restored, newline included.
    EXPECT_EQ(Item(fresh, 0, 1, 1)->GetValueText(), "line one\nline two");
}

// Saved values written by hand: `movieItems` is the Movie category's items, `lookCount` its
// declared item_count, and the root's identifying attributes can be changed.
std::string SavedValues(const std::string& rootExtra, const std::string& movieItems,
                        int movieCount = 4) {
    // Case differs from kProfile on purpose in folder, swf_file, the group name and "SPEED", and
    // all of these must still match. The root's display_name "whatever" matches nothing and must
    // not matter. "Transition" carries code 11 where the profile has 10, and the Logo and Backdrop
    // values name files of the wrong kind, so those three must keep their profile values.
    return R"(<Pictavo_Project><Theme_Data>
<flash_template_parameters_profile display_name="whatever" item_category="0" folder="CLASSIC" swf_file="Show.SWF" xml_config_file="slides.xml" )" +
           rootExtra + R"(>
  <group id="0" display_name="settings" item_category="0" category_count="2">
    <category id="0" display_name="Movie" item_category="0" item_count=")" +
           std::to_string(movieCount) + R"(">)" + movieItems + R"(</category>
    <category id="1" display_name="Look" item_category="0" item_count="6">
      <item id="0" display_name="SPEED" item_category="32" value="3.5"/>
      <item id="1" display_name="Transition" item_category="11" value="slide"/>
      <item id="2" display_name="Logo" item_category="52" value="/etc/passwd"/>
      <item id="3" display_name="Backdrop" item_category="70" value="/home/u/notes.txt"/>
      <item id="4" display_name="Music" item_category="9008"/>
      <item id="5" display_name="Caption font" item_category="10" subitem_count="2">
        <item id="0" display_name="Face" item_category="10" value="Verdana"/>
        <item id="1" display_name="Size" item_category="11" value="20"/>
      </item>
    </category>
  </group>
</flash_template_parameters_profile></Theme_Data></Pictavo_Project>)";
}

// Height has no value attribute, to show what a saved item without text turns into, and "width" is
// in lower case to test name matching.
const char* const kMovieItems = R"(
      <item id="0" display_name="width" item_category="9000" value="1024"/>
      <item id="1" display_name="Height" item_category="9001"/>
      <item id="2" display_name="Background" item_category="9011" value="0x00abcdef"/>
      <item id="3" display_name="Thumbnails" item_category="9009" value="false"/>)";

TEST_F(TemplateProfileTest, SavedValuesApplyOnlyToTheirTemplate) {
    struct Case {
        const char* what;
        std::string rootExtra;
        std::string movie;
        int movieCount;
        long width;    // the Movie category applied?
        double speed;  // the Look category applied?
    };
    // The backslash is deliberate: the path is compared after cleaning, so it equals the profile's
    // "template/players".
    const std::string same = "swf_path_base=\"template\\players\" group_all_count=\"2\"";
    // 640 and 1.5 are the values from kProfile, so they mean that nothing was applied. A wrong
    // item count of 5 rejects just the Movie category and Look still gets 3.5, whereas a different
    // player folder or group count rejects the whole document.
    const Case cases[] = {
        {"matching, names in other case", same, kMovieItems, 4, 1024, 3.5},
        {"item count differs in one category", same, kMovieItems, 5, 640, 3.5},
        {"other player folder", "swf_path_base=\"template/other\" group_all_count=\"2\"",
         kMovieItems, 4, 640, 1.5},
        {"group count differs", "swf_path_base=\"template/players\" group_all_count=\"1\"",
         kMovieItems, 4, 640, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CThemeTemplateItem_Root root;
        Load(root, kProfile);
        CXMLReader reader;
        ASSERT_TRUE(
            reader.Load(tree_.Write("saved.xml", SavedValues(c.rootExtra, c.movie, c.movieCount))));
        // The values lie inside a larger project document here, so the path of the parent element
        // is passed instead of an empty one.
        root.ReadValues(reader, "//Pictavo_Project/Theme_Data");
        long width = 0;
        ASSERT_TRUE(Item(root, 0, 0, 0)->GetValueLong(width));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(Item(root, 0, 1, 0)->value, TemplateValue(c.speed));
        // The expected width doubles as a marker that the Movie category was applied; in the other
        // cases these items keep their profile values.
        if (c.width == 1024) {
            EXPECT_EQ(Item(root, 0, 0, 2)->value, TemplateValue(std::int32_t{0x00abcdef}));
            EXPECT_EQ(Item(root, 0, 0, 3)->value, TemplateValue(false));
            // A saved value without text is the type's empty value.
            EXPECT_EQ(Item(root, 0, 0, 1)->value, TemplateValue(std::int32_t{0}));
        }
        if (c.speed == 3.5) {
            // Another category code: ignored. A missing value: the type's empty value.
            EXPECT_EQ(Item(root, 0, 1, 1)->GetValueText(), "fade");
            // Sub-items are matched and restored one by one beneath their parent item.
            EXPECT_EQ(Item(root, 0, 1, 5)->GetSubItem(0)->GetValueText(), "Verdana");
            EXPECT_EQ(Item(root, 0, 1, 5)->GetSubItem(1)->GetValueText(), "20");
            // Files a project names must be of the kind the item offers.
            EXPECT_EQ(Item(root, 0, 1, 2)->GetValueText(), "logo.png");
            EXPECT_EQ(Item(root, 0, 1, 3)->GetValueText(), "0x000000");
        }
    }
}

// ---- Flash parameters ------------------------------------------------------------------------

TEST_F(TemplateProfileTest, FlashParametersDocument) {
    CThemeTemplateItem_Root root;
    Load(root, kProfile);
    const std::string app = tree_.Path("app");
    // The Logo value is just "logo.png". It is looked up below the application folder in the
    // item's path_base, so the file has to stand at exactly this place.
    tree_.Write("app/template/classic/images/logo.png", "PNG");
    const std::string res = tree_.Path("album/res");
    fs::create_directories(res);

    // The context holds the application folder, the folder on disk that receives copies, the name
    // of that folder as written in the document, and whether the album has music.
    TemplateFlashContext context{app, res, root.GetOutputResFolder(), true};
    XMLResetBuffer();
    ASSERT_TRUE(root.WriteFlashElement(0, context));
    // Element and attribute names come from xml_name. The colour 0x00ff0000 is written as
    // 0x0000ff: the lowest and the third byte change places and the top byte is dropped. The
    // "Caption font" item has no attribute of its own; its sub-items face and size become
    // attributes of the category.
    EXPECT_EQ(XMLTakeBuffer(),
              "<slideshow>\n"
              "    <settings>\n"
              "        <movie width=\"640\" height=\"480\" bgColor=\"0x0000ff\" "
              "qorvexMenu=\"false\" thumbs=\"true\"/>\n"
              "        <look speed=\"1.500000\" transition=\"fade\" logo=\"res/logo.png\" "
              "backdrop=\"0x000000\" music=\"res/background.mp3\" face=\"Arial\" size=\"12\"/>\n"
              "    </settings>\n"
              "    <captions>\n"
              "        <title albumTitle=\"Café &quot;Ölsen&quot; &amp; Friends\"/>\n"
              "    </captions>\n"
              "</slideshow>\n");
    // Writing the document also copies the files it refers to, so it changes the disk as well as
    // the buffer.
    EXPECT_EQ(TestTree::Read(res + "/logo.png"), "PNG");

    // Without music the music attribute is empty; a colour of 0xFFFFFFFF is no colour.
    Item(root, 0, 0, 2)->SetValue(std::int32_t{-1});
    context.hasMusic = false;
    XMLResetBuffer();
    root.WriteFlashElement(0, context);
    const std::string again = XMLTakeBuffer();
    EXPECT_NE(again.find("bgColor=\"\""), std::string::npos);
    EXPECT_NE(again.find("music=\"\""), std::string::npos);
}

TEST_F(TemplateProfileTest, MenuFlagFollowsTheMiddleItemOfTheFirstCategory) {
    struct Case {
        int items;
        const char* expected;  // the first category's element
    };
    // The flag follows the item at index count / 2, rounded down: for 3 items that is index 1, so
    // it stands after a1, and for 5 items index 2, after a2. A category without items gets no
    // flag.
    const Case cases[] = {
        {0, "<c0/>"},
        {1, "<c0 a0=\"v0\" qorvexMenu=\"false\"/>"},
        {2, "<c0 a0=\"v0\" a1=\"v1\" qorvexMenu=\"false\"/>"},
        {3, "<c0 a0=\"v0\" a1=\"v1\" qorvexMenu=\"false\" a2=\"v2\"/>"},
        {5, "<c0 a0=\"v0\" a1=\"v1\" a2=\"v2\" qorvexMenu=\"false\" a3=\"v3\" a4=\"v4\"/>"},
    };
    for (const Case& c : cases) {
        CThemeTemplateItem_Root root;
        // The tree is put together by hand here, so only the fields the Flash writer needs are
        // filled in.
        root.xml_name = "r";
        for (int g = 0; g < 2; ++g) {
            auto group = std::make_unique<CThemeTemplateItem_Group>();
            group->xml_name = "g" + std::to_string(g);
            for (int k = 0; k < 2; ++k) {
                auto category = std::make_unique<CThemeTemplateItem_Category>();
                category->xml_name = "c" + std::to_string(k);
                for (int i = 0; i < c.items; ++i) {
                    auto item = CreateTemplateItem(10);
                    item->xml_name = "a" + std::to_string(i);
                    item->value = std::string("v" + std::to_string(i));
                    // Ownership moves to the parent, and the local pointer is empty afterwards, so
                    // names and values must be set before this call.
                    category->AddSubItem(std::move(item));
                }
                group->AddSubItem(std::move(category));
            }
            root.AddSubItem(std::move(group));
        }
        XMLResetBuffer();
        // Starting at depth 1 indents the root by 4 spaces, a group by 8 and a category by 12,
        // which the next check counts on.
        root.WriteFlashElement(1, TemplateFlashContext{});
        const std::string doc = XMLTakeBuffer();
        SCOPED_TRACE(doc);
        // The expected line begins with 12 spaces, so it must be found 12 characters before the
        // first "<c0". This ties the match to the first category and not to a later one with the
        // same name.
        EXPECT_EQ(doc.find("            " + std::string(c.expected) + "\n"), doc.find("<c0") - 12);
        int flags = 0;
        // Counts the flag in the whole document. There are two groups of two categories, and only
        // the very first category may carry it.
        for (std::size_t p = doc.find("qorvexMenu"); p != std::string::npos;
             p = doc.find("qorvexMenu", p + 1)) {
            ++flags;
        }
        EXPECT_EQ(flags, c.items == 0 ? 0 : 1);
    }
}

// ---- Special items ---------------------------------------------------------------------------

std::string SpecialProfile(const std::string& items, int count) {
    // count becomes item_count and should cover the top-level items in the text, since ids at or
    // above it are not read. Sub-items are not included.
    return R"(<flash_template_parameters_profile display_name="S" xml_name="s" group_all_count="1">
  <group id="0" display_name="G" xml_name="g" category_count="1">
    <category id="0" display_name="C" xml_name="c" item_count=")" +
           std::to_string(count) + "\">" + items +
           "</category></group></flash_template_parameters_profile>";
}

// The value is inserted without escaping, so it must not contain quotes, "&" or "<".
std::string SpecialItem(int id, int code, const std::string& value) {
    return "<item id=\"" + std::to_string(id) + "\" display_name=\"i" + std::to_string(id) +
           "\" item_category=\"" + std::to_string(code) + "\" value=\"" + value + "\"/>";
}

TEST_F(TemplateProfileTest, SpecialItemDefaults) {
    CThemeTemplateItem_Root root;
    Load(root, SpecialProfile("", 0));
    // With none of the special items present, each size falls back to 100, thumbnails count as on,
    // and a title and a music file name are still supplied.
    EXPECT_EQ(root.GetMovieWidth(), 100);
    EXPECT_EQ(root.GetMovieHeight(), 100);
    EXPECT_EQ(root.GetPhotoWidth(), 100);
    EXPECT_EQ(root.GetPhotoHeight(), 100);
    EXPECT_EQ(root.GetThumbnailWidth(), 100);
    EXPECT_EQ(root.GetThumbnailHeight(), 100);
    EXPECT_TRUE(root.IsThumbnailsOn());
    EXPECT_EQ(root.GetAlbumTitle(), "Album Title");
    // The missing item is reported as null, while the file name below still has a default, so the
    // name alone does not tell whether the template has a music item.
    EXPECT_EQ(root.GetMusicPathItem(), nullptr);
    EXPECT_EQ(root.GetMusicFileName(), "background.mp3");
}

TEST_F(TemplateProfileTest, SpecialItemGetters) {
    struct Case {
        const char* what;
        std::string items;
        int count;
        long photoWidth, photoHeight;
    };
    // Without a slide size, the photo is the movie less its margins: 640 - 20 - 30 = 590 and 480 -
    // 10 = 470. Margins that leave nothing are ignored as a whole: 600 + 40 uses up all 640, so
    // the width stays 640, and 481 exceeds 480. A given slide size wins over the margins, and the
    // text "abc" counts as 0 instead of falling back.
    const Case cases[] = {
        {"margins subtracted",
         SpecialItem(0, 9000, "640") + SpecialItem(1, 9015, "20") + SpecialItem(2, 9017, "30") +
             SpecialItem(3, 9001, "480") + SpecialItem(4, 9014, "10"),
         5, 590, 470},
        {"margins too wide",
         SpecialItem(0, 9000, "640") + SpecialItem(1, 9015, "600") + SpecialItem(2, 9017, "40") +
             SpecialItem(3, 9001, "480") + SpecialItem(4, 9016, "481"),
         5, 640, 480},
        {"slide size given",
         SpecialItem(0, 9000, "640") + SpecialItem(1, 9004, "320") + SpecialItem(2, 9015, "20") +
             SpecialItem(3, 9005, "abc"),
         4, 320, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CThemeTemplateItem_Root root;
        Load(root, SpecialProfile(c.items, c.count));
        EXPECT_EQ(root.GetPhotoWidth(), c.photoWidth);
        EXPECT_EQ(root.GetPhotoHeight(), c.photoHeight);
    }

    CThemeTemplateItem_Root root;
    // The first three special items sit inside a plain item, which shows that the search also goes
    // into sub-items.
    Load(root, SpecialProfile(
                   "<item id=\"0\" display_name=\"Box\" item_category=\"10\" subitem_count=\"3\">" +
                       SpecialItem(0, 9006, "160") + SpecialItem(1, 9009, "0") +
                       SpecialItem(2, 9008, "C:\\Music\\Song.WAV") + "</item>" +
                       SpecialItem(1, 9010, "Trip") + SpecialItem(2, 9011, "0xff"),
                   3));
    EXPECT_EQ(root.GetThumbnailWidth(), 160);
    // Width and height fall back separately: the width was given as 160, the height was not.
    EXPECT_EQ(root.GetThumbnailHeight(), 100);
    EXPECT_FALSE(root.IsThumbnailsOn());
    EXPECT_EQ(root.GetAlbumTitle(), "Trip");
    ASSERT_NE(root.GetMusicPathItem(), nullptr);
    // The colon and each backslash become one "-", letters are lowered and the extension is
    // replaced, so "C:\Music\Song.WAV" gives two dashes after the "c".
    EXPECT_EQ(root.GetMusicFileName(), "c--music-song.mp3");
    EXPECT_EQ(root.FindSpecialItem(9011), nullptr);  // the colour is not collected
    std::vector<CThemeTemplateItem*> colours;
    // This search goes by category code through the whole tree, so it finds the colour item that
    // FindSpecialItem does not know.
    root.FindLeavesByCategory(colours, {9011});
    EXPECT_EQ(colours.size(), 1u);
}

// ---- Leaf kinds ------------------------------------------------------------------------------

TEST_F(TemplateProfileTest, FileSelectorTakesFilesOnlyFromAllowedPlaces) {
    const std::string app = tree_.Path("app");
    tree_.Write("app/template/pics/a.jpg", "A");
    // The file really exists two levels above path_base, so "../../secret.jpg" below must be
    // refused for its path and not because nothing is there.
    tree_.Write("app/secret.jpg", "S");
    const std::string outsideJpg = tree_.Write("elsewhere/b.JPG", "B");
    const std::string outsideTxt = tree_.Write("elsewhere/notes.txt", "T");
    const std::string res = tree_.Path("res");
    fs::create_directories(res);

    CThemeTemplateItemImageSelector item;
    item.xml_name = "pic";
    item.path_base = "template/pics";
    struct Case {
        std::string value;
        std::string attribute;  // empty: no attribute at all
    };
    // A relative value is looked up below path_base, and a leading backslash is dropped. An
    // absolute path may lie elsewhere, provided the extension is an image's in either case of
    // letters. The copy keeps its spelling, so "b.JPG" stays as it is.
    const Case cases[] = {
        {"a.jpg", "images/a.jpg"},
        {"\\a.jpg", "images/a.jpg"},
        {"../../secret.jpg", ""},
        {"missing.jpg", ""},
        {outsideJpg, "images/b.JPG"},
        {outsideTxt, ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        item.value = c.value;
        XMLResetBuffer();
        {
            // The block ends the element's life before the buffer is taken, so the text is
            // complete. The attribute must be added before WriteStartTag, which writes the tag
            // with the attributes gathered so far.
            CXMLElement e(0, "c", true);
            item.WriteFlashAttribute(e, TemplateFlashContext{app, res, "/images", false});
            e.WriteStartTag();
        }
        const std::string doc = XMLTakeBuffer();
        EXPECT_EQ(doc, c.attribute.empty() ? "<c/>\n" : "<c pic=\"" + c.attribute + "\"/>\n");
    }
    // A refused file must not reach the result folder either, even though its attribute is already
    // left out.
    EXPECT_FALSE(fs::exists(res + "/secret.jpg"));
    EXPECT_FALSE(fs::exists(res + "/notes.txt"));
}

TEST_F(TemplateProfileTest, SameFileChosenTwiceIsCopiedOnce) {
    const std::string first = tree_.Write("pics/one.png", "one");
    const std::string second = tree_.Write("pics/two.png", "two");
    const std::string res = tree_.Path("res");
    fs::create_directories(res);
    CThemeTemplateItemFileSelector item;
    item.xml_name = "f";
    // The item is captured by reference and reused in every call, because what is under test is
    // its memory of the last copied file. A fresh item for each call would copy each time.
    auto write = [&](const std::string& value) {
        item.value = value;
        XMLResetBuffer();
        CXMLElement e(0, "c", true);
        item.WriteFlashAttribute(e, TemplateFlashContext{"/nowhere", res, "res", false});
        e.WriteStartTag();
    };
    write(first);
    EXPECT_EQ(TestTree::Read(res + "/one.png"), "one");
    // Overwrites the copy with other text, so a second copy would show by putting "one" back.
    tree_.Write("res/one.png", "marker");
    write(first);
    EXPECT_EQ(TestTree::Read(res + "/one.png"), "marker");  // not copied again
    write(second);
    // Only the latest source is remembered, so after two.png the first file counts as new and
    // replaces the marker.
    write(first);
    EXPECT_EQ(TestTree::Read(res + "/one.png"), "one");  // copied again after another file
}

TEST_F(TemplateProfileTest, BackgroundWritesColourTextOrImageName) {
    const std::string image = tree_.Write("pics/sky.jpg", "sky");
    const std::string other = tree_.Write("pics/readme.txt", "txt");
    const std::string res = tree_.Path("res");
    fs::create_directories(res);
    CThemeTemplateItemBackground item;
    item.Reset();
    item.xml_name = "bg";
    struct Case {
        std::string value, doc;
    };
    // A value that is not an absolute path is written as it stands, with no look at the disk. An
    // absolute path must be an image; then it is copied and just its file name is written, without
    // the "res" folder that other file items put in front.
    const Case cases[] = {
        {"0x336699", "<c bg=\"0x336699\"/>\n"},
        {image, "<c bg=\"sky.jpg\"/>\n"},
        {other, "<c/>\n"},
        {"relative.jpg", "<c bg=\"relative.jpg\"/>\n"},
    };
    for (const Case& c : cases) {
        item.value = c.value;
        XMLResetBuffer();
        {
            CXMLElement e(0, "c", true);
            item.WriteFlashAttribute(e, TemplateFlashContext{"", res, "res", false});
            e.WriteStartTag();
        }
        EXPECT_EQ(XMLTakeBuffer(), c.doc) << c.value;
    }
    EXPECT_EQ(TestTree::Read(res + "/sky.jpg"), "sky");
    EXPECT_FALSE(fs::exists(res + "/readme.txt"));
    // No profile has set the tips for this item, so these are the built-in texts.
    EXPECT_EQ(item.GetLeftButtonTips(), "Select backgroud color");
    EXPECT_EQ(item.GetRightButtonTips(), "Select backgroud image");
}

TEST_F(TemplateProfileTest, MusicFileNames) {
    CThemeTemplateItemMusicPath item;
    struct Case {
        std::string value, name;
    };
    // Separators, colons included, become "-", letters are lowered and spaces stay. The extension
    // turns into ".mp3", or is added when there is none, and an empty value gives the standard
    // name.
    const Case cases[] = {
        {"", "background.mp3"},
        {"C:Music\\My Song.WAV", "c-music-my song.mp3"},
        {"/home/u/Tune.mp3", "-home-u-tune.mp3"},
        {"noext", "noext.mp3"},
    };
    for (const Case& c : cases) {
        item.value = c.value;
        EXPECT_EQ(item.GetMusicFileName(), c.name) << c.value;
    }
    item.value = std::string();
    // Slashes of either kind around the folder name are stripped, so both spellings give the same
    // relative path with one separator.
    EXPECT_EQ(item.GetMusicResourcePath("\\res"), "res/background.mp3");
    EXPECT_EQ(item.GetMusicResourcePath("res/"), "res/background.mp3");
}

TEST_F(TemplateProfileTest, SetValueKeepsTheKind) {
    CThemeTemplateItemLong item;
    item.Reset();
    item.item_category = 11;
    // The value held at the moment decides which kinds SetValue accepts, so it is put in directly
    // here.
    item.value = std::int32_t{5};
    item.SetValue(std::string("text"));
    EXPECT_EQ(item.value, TemplateValue(std::int32_t{5}));
    item.SetValue(std::int32_t{6});
    EXPECT_EQ(item.value, TemplateValue(std::int32_t{6}));
    // An item without a value has no kind to keep, so SetValue takes whatever comes, even a bool
    // in an item class made for whole numbers.
    item.value = TemplateValue{};
    item.SetValue(true);
    EXPECT_EQ(item.value, TemplateValue(true));
}

}  // namespace
