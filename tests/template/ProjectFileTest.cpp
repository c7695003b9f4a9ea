/*
 * Checks how an album project is written to its file, read back, and kept intact when either step
 * fails. The fixture makes a private folder tree, points the shared template manager at it, and
 * fills projects with known values. Some tests compare exact bytes or go through save, load and
 * save again, while others damage the file, the folders or the process limits first. The template
 * manager is one object for the whole process, so SetUp gives it new folders and reloads it before
 * a test body runs.
 */
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "image/PhotoEdits.h"
#include "image/PhotoListNode.h"

#include "TestTree.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Fill relies on the temp and output paths from SetUp and on the music files made by the member
// initialisers, so it can be called from a test body but not from a constructor.
class ProjectFileTest : public ::testing::Test {
protected:
    ProjectFileTest() : tree_("project") {}

    // The template manager outlives a single test, so without this reset the Theme_Data part of a
    // saved project would depend on the test that ran before.
    void SetUp() override {
        // A template library with nothing installed, so the template values are predictable.
        GetThemeTemplateManager()->SetFolders(tree_.Path("app"), tree_.Path("data"));
        GetThemeTemplateManager()->LoadTemplateClasses();
        temp_ = tree_.Path("temp") + "/";
        output_ = tree_.Path("out") + "/";
    }

    // A project with every saved field set to something other than its new-project value.
    void Fill(CAlbumProject& p) {
        // NewProject runs after the folders are set and before the other values, so those values
        // are laid over a fresh project.
        p.SetTempFolder(temp_);
        p.SetOutputFolder(output_);
        p.NewProject();
        p.SetMovieSize(800, 600);
        p.SetTitle("Trip");
        // The three bytes differ, so a mix-up of red and blue would show. In the file this colour
        // reads 0x563412, with red in the lowest byte.
        p.SetBackgroundColor(platform::MakeColorref(0x12, 0x34, 0x56));
        p.SetDurations(3, 4);
        p.SetFrameRate(30);
        p.SetThemeId(9);
        p.SetDecorationId(4);
        p.nDefaultURLTarget = 2;
        p.SetThemeStyle(1);
        p.SetSwfFileName("trip.swf");
        p.SetHtmlFileName("trip.html");
        p.strXmlFile = "c.xml";
        p.strXmlPath = "template/custom/classic";
        p.strPresetXmlFile = "a.xml";
        p.strPresetXmlPath = "template/preset/classic";
        // GetMusicList gives access to the project's own list, so the assignment replaces its
        // contents. Both files exist on disk, because loading drops music it cannot find.
        p.GetMusicList() = {music1_, music2_};
        auto node = p.CreatePhotoNode("/photos/beach.jpg");
        node->nRotateAngle = 90;
        node->nShowDuration = 5;
        node->nTransitionDuration = 1;
        node->nTransitionEffect = 3;
        // The bytes above ASCII are spelled as UTF-8 escapes, so the encoding of the source file
        // plays no part in the test.
        image::SetNodeText(node->szTitle, "Plage \xC3\xA9t\xC3\xA9 \xE2\x98\x80");
        // The text mixes CRLF, LF, a tab, quotes, angle brackets and an ampersand, which are the
        // characters an XML attribute can lose or break on.
        image::SetNodeText(node->szDescription,
                           "Line one\r\nLine \"two\" <b>\n\tindented & done\n");
        image::SetNodeText(node->szUrl, "http://example.com/?a=1&b=2");
        p.AddPhoto(std::move(node));
        // The name is split in two literals because a hex escape takes in every hex digit after
        // it: the c that follows \xBC would become part of the escape. This photo keeps its other
        // fields as CreatePhotoNode made them.
        p.AddPhoto(
            p.CreatePhotoNode("/photos/r\xC3\xBC"
                              "cken.png"));
        // Set last, so that a flag of 0 after a save can only come from the save.
        p.SetModified(1);
    }

    // Has to be declared before the music members. Members are initialised in the order of
    // declaration, and the two music paths are made by writing files through tree_.
    TestTree tree_;
    std::string temp_, output_;
    std::string music1_ = tree_.Write("music/one.mp3", "1");
    std::string music2_ = tree_.Write("music/two.wav", "2");
};

TEST_F(ProjectFileTest, ExactBytesOfASmallProject) {
    CAlbumProject p;
    Fill(p);
    // Drops the second track and, on the next line, the second photo, so the file below has a
    // count of 1 for both.
    p.GetMusicList().pop_back();
    p.RemovePhotoAt(1);
    const std::string path = tree_.Path("trip.ptv");
    std::string error;
    ASSERT_EQ(p.SaveToFile(path, &error), 1) << error;
    // Line breaks and tabs in the description are expected as character references such as
    // &#13;&#10; and &#9;. An XML parser turns raw ones inside an attribute into spaces, so they
    // would be lost on loading. The temp and output folders are spliced in because they differ
    // from run to run.
    EXPECT_EQ(
        TestTree::Read(path),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<Pictavo_Project version=\"1.00\" Photo_count=\"1\" Flash_Width=\"800\" "
        "Flash_Height=\"600\" Flash_Title=\"Trip\" Background_Color=\"0x563412\" "
        "Background_Music_Count=\"1\" Frame_Rate=\"30\" duration_transition=\"3\" "
        "duration_show=\"4\" Theme_id=\"9\" Decoration_id=\"4\" _blank=\"2\" theme_style=\"1\">\n"
        "    <Temp_Folder>" +
            temp_ +
            "</Temp_Folder>\n"
            "    <Output_Folder Output_SWF=\"trip.swf\" Output_HTML=\"trip.html\">" +
            output_ +
            "</Output_Folder>\n"
            "    <Theme_Data xml_file=\"c.xml\" xml_path=\"template/custom/classic\" "
            "preset_xml_file=\"a.xml\" preset_xml_path=\"template/preset/classic\">\n"
            "        <flash_template_parameters_profile display_name=\"Item Name\" "
            "item_category=\"0\" "
            "folder=\"\" swf_file=\"\" preview=\"\" xml_config_file=\"slides.xml\" "
            "swf_path_base=\"\" "
            "group_all_count=\"0\">\n"
            "        </flash_template_parameters_profile>\n"
            "    </Theme_Data>\n"
            "    <Background_Music id=\"0\">" +
            music1_ +
            "    </Background_Music>\n"
            "    <Photo_Data id=\"0\" rotate_angle=\"90\" duration_show=\"5\" "
            "transition_duration=\"1\" "
            "transition_effect=\"3\" Title=\"Plage \xC3\xA9t\xC3\xA9 \xE2\x98\x80\" "
            "Description=\"Line one&#13;&#10;Line &quot;two&quot; &lt;b&gt;&#10;&#9;indented &amp; "
            "done&#10;\" Url=\"http://example.com/?a=1&amp;b=2\">/photos/beach.jpg    "
            "</Photo_Data>\n"
            "</Pictavo_Project>\n");
    // Fill left the flag at 1, so this shows that a successful SaveToFile clears it.
    EXPECT_EQ(p.IsModified(), 0);
    EXPECT_EQ(p.GetProjectPath(), CAlbumProject::kNoName);  // SaveToFile does not rename
}

TEST_F(ProjectFileTest, EveryFieldSurvivesARoundTrip) {
    CAlbumProject saved;
    Fill(saved);
    const std::string path = tree_.Path("trip.ptv");
    std::string error;
    ASSERT_EQ(saved.SaveToFile(path, &error), 1) << error;

    CAlbumProject loaded;
    // A folder other than the saved one, so that finding temp_ later proves the value came from
    // the file. The modified flag is set to 1 for the same reason.
    loaded.SetTempFolder(tree_.Path("other-temp"));
    loaded.SetModified(1);
    ASSERT_EQ(loaded.LoadFromFile(path, &error), 1) << error;
    int w = 0, h = 0;
    loaded.GetMovieSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(loaded.GetTitle(), "Trip");
    EXPECT_EQ(loaded.GetBackgroundColor(), platform::MakeColorref(0x12, 0x34, 0x56));
    int transition = 0, show = 0;
    loaded.GetDurations(transition, show);
    EXPECT_EQ(transition, 3);
    EXPECT_EQ(show, 4);
    EXPECT_EQ(loaded.GetFrameRate(), 30);
    EXPECT_EQ(loaded.GetThemeId(), 9);
    EXPECT_EQ(loaded.GetDecorationId(), 4);
    EXPECT_EQ(loaded.nDefaultURLTarget, 2);
    EXPECT_EQ(loaded.GetThemeStyle(), 1);
    EXPECT_EQ(loaded.GetTempFolder(), temp_);
    EXPECT_EQ(loaded.GetOutputFolder(), output_);
    EXPECT_EQ(loaded.GetSwfFileName(), "trip.swf");
    EXPECT_EQ(loaded.GetHtmlFileName(), "trip.html");
    EXPECT_EQ(loaded.strXmlFile, "c.xml");
    EXPECT_EQ(loaded.strXmlPath, "template/custom/classic");
    EXPECT_EQ(loaded.strPresetXmlFile, "a.xml");
    EXPECT_EQ(loaded.strPresetXmlPath, "template/preset/classic");
    // Compares the order as well as the paths.
    EXPECT_EQ(loaded.GetMusicList(), (std::vector<std::string>{music1_, music2_}));
    // Loading takes over the path as the project's own, while SaveToFile leaves the name alone.
    EXPECT_EQ(loaded.GetProjectPath(), path);
    EXPECT_EQ(loaded.IsModified(), 0);
    // These are assertions rather than expectations because the loop below dereferences both
    // photos and would crash on a short list.
    ASSERT_EQ(loaded.GetPhotoCount(), 2);
    ASSERT_EQ(loaded.GetImageObj()->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // The saved project serves as the reference, so the second photo also checks that
        // untouched values come back the same.
        const _PHOTO_LIST_NODE& a = *saved.GetPhoto(i);
        const _PHOTO_LIST_NODE& b = *loaded.GetPhoto(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(image::NodeText(b.szPath), image::NodeText(a.szPath));
        EXPECT_EQ(image::NodeText(b.szTitle), image::NodeText(a.szTitle));
        EXPECT_EQ(image::NodeText(b.szDescription), image::NodeText(a.szDescription));
        EXPECT_EQ(image::NodeText(b.szUrl), image::NodeText(a.szUrl));
        EXPECT_EQ(b.nRotateAngle, a.nRotateAngle);
        EXPECT_EQ(b.nShowDuration, a.nShowDuration);
        EXPECT_EQ(b.nTransitionDuration, a.nTransitionDuration);
        EXPECT_EQ(b.nTransitionEffect, a.nTransitionEffect);
    }

    // Saving the loaded project gives the same bytes.
    const std::string again = tree_.Path("again.ptv");
    // Comparing whole files also catches a field that is saved but has no check of its own above.
    ASSERT_EQ(loaded.SaveToFile(again, &error), 1) << error;
    EXPECT_EQ(TestTree::Read(again), TestTree::Read(path));
}

TEST_F(ProjectFileTest, PhotoEditsTravelInTheInfoFileBeside) {
    CAlbumProject p;
    Fill(p);
    image::PhotoEdits edits;
    // Photo 1 alone gets edits, so a shift in the numbering between the project and the info file
    // would show up on photo 0.
    edits.cropLeft = 0.25;
    edits.brightness = 30;
    ASSERT_GE(p.GetImageObj()->SetPhotoEdits(1, edits), 0);
    // The name has two dots on purpose. The info file replaces the last extension, so it must be
    // edits.project.info and not edits.info.
    const std::string path = tree_.Path("edits.project.ptv");
    std::string error;
    ASSERT_EQ(p.SaveToFile(path, &error), 1) << error;
    EXPECT_TRUE(fs::exists(tree_.Path("edits.project.info")));

    CAlbumProject loaded;
    ASSERT_EQ(loaded.LoadFromFile(path, &error), 1) << error;
    image::PhotoEdits got;
    ASSERT_GE(loaded.GetImageObj()->GetPhotoEdits(1, &got), 0);
    // The loaded edits come back in normalised form, so the reference has to be normalised too
    // before the two are compared.
    edits.Normalize();
    EXPECT_EQ(got, edits);
    ASSERT_GE(loaded.GetImageObj()->GetPhotoEdits(0, &got), 0);
    EXPECT_TRUE(got.IsIdentity());

    // Without the .info file the photos come without edits.
    fs::remove(tree_.Path("edits.project.info"));
    // Loads into the same object again, so edits left over from the first load would be noticed.
    ASSERT_EQ(loaded.LoadFromFile(path, &error), 1) << error;
    ASSERT_GE(loaded.GetImageObj()->GetPhotoEdits(1, &got), 0);
    EXPECT_TRUE(got.IsIdentity());

    // Edits that cannot be written leave the save incomplete: reported, still modified.
    fs::create_directory(tree_.Path("edits.project.info"));
    // The earlier save has cleared the flag. It has to be 1 beforehand to show that the incomplete
    // save leaves it so.
    p.SetModified(1);
    error.clear();
    // A directory stands where the info file should go, so that file cannot be written. The save
    // must then return 0 and name the file in the error.
    EXPECT_EQ(p.SaveToFile(path, &error), 0);
    EXPECT_NE(error.find("edits.project.info"), std::string::npos) << error;
    EXPECT_EQ(p.IsModified(), 1);
}

TEST_F(ProjectFileTest, MissingMusicIsDroppedAndTheRestKeepsItsOrder) {
    CAlbumProject p;
    Fill(p);
    const std::string third = tree_.Write("music/three.mp3", "3");
    // Three tracks, so that the one removed after saving lies in the middle and the order of the
    // other two can be checked.
    p.GetMusicList() = {music1_, music2_, third};
    const std::string path = tree_.Path("m.ptv");
    ASSERT_EQ(p.SaveToFile(path), 1);
    fs::remove(music2_);
    CAlbumProject loaded;
    ASSERT_EQ(loaded.LoadFromFile(path), 1);
    EXPECT_EQ(loaded.GetMusicList(), (std::vector<std::string>{music1_, third}));
}

// A write that fails halfway must leave the earlier file whole, both through SaveToFile and
// through Save.
TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    const std::string path = tree_.Write("keep.ptv", "OLD PROJECT");
    CAlbumProject p;
    Fill(p);
    // Files may not grow beyond 64 bytes: the new project cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error code. By default the signal
    // would end the test process.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowers just the soft limit. The hard limit keeps its value, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is stored and the limit put back before anything is checked. The limit holds for
    // the whole process, so a report written by the test itself could hit it as well.
    const int result = p.SaveToFile(path, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(TestTree::Read(path), "OLD PROJECT");
    EXPECT_EQ(p.IsModified(), 1);
    int files = 0;
    // The iterator does not go into subfolders, so the music files are not counted and keep.ptv is
    // the single file expected.
    for (const auto& entry : fs::directory_iterator(tree_.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary left behind

    // Save on a named project reports the failure instead of success.
    p.SetProjectPath(path);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    error.clear();
    // No prompt is needed here, because the project was given a path and Save does not ask for
    // one.
    const int saveResult = p.Save(nullptr, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(saveResult, 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(TestTree::Read(path), "OLD PROJECT");
}

TEST_F(ProjectFileTest, UnreadableFileDoesNotReplaceTheProject) {
    CAlbumProject p;
    Fill(p);
    // Three kinds of failure: XML that breaks off, sound XML with another root element, and a file
    // with no content at all.
    const struct {
        const char* name;
        const char* content;
    } files[] = {
        {"malformed.ptv", "<Pictavo_Project Photo_count=\"1\"><Photo_Data"},
        {"other.ptv", "<?xml version=\"1.0\"?><Catalogue/>"},
        {"empty.ptv", ""},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::string error;
        // Write returns the full path of the file it makes. The error has to contain the file
        // name, so the user can tell which project failed.
        EXPECT_EQ(p.LoadFromFile(tree_.Write(f.name, f.content), &error), 0);
        EXPECT_NE(error.find(f.name), std::string::npos) << error;
        // Title, photos, name and flag must still be those from Fill. A load that cleared the
        // project before it had parsed the file would fail here.
        EXPECT_EQ(p.GetTitle(), "Trip");
        EXPECT_EQ(p.GetPhotoCount(), 2);
        EXPECT_EQ(p.GetProjectPath(), CAlbumProject::kNoName);
        EXPECT_EQ(p.IsModified(), 1);
    }
    std::string error;
    // A path with no file behind it is treated in the same way as a file that cannot be parsed.
    EXPECT_EQ(p.LoadFromFile(tree_.Path("missing.ptv"), &error), 0);
    EXPECT_EQ(p.GetPhotoCount(), 2);
}

TEST_F(ProjectFileTest, ValuesFromTheFileAreBounded) {
    const std::string title150(150, 't');
    // Several values are out of range, and photo id 1 is absent although the count is 3. The
    // folders are set on the project first, so it shows when the ones in the file are refused.
    const std::string path = tree_.Write(
        "odd.ptv",
        "<Pictavo_Project Photo_count=\"3\" Background_Music_Count=\"-5\" Theme_id=\"-3\" "
        "_blank=\"9\" Frame_Rate=\"0\" Background_Color=\"0x563412\">\n"
        "<Output_Folder>../../../etc</Output_Folder>\n"
        "<Temp_Folder>/</Temp_Folder>\n"
        "<Photo_Data id=\"0\" rotate_angle=\"45\" Title=\"" +
            title150 +
            "\">/p/a.jpg</Photo_Data>\n"
            "<Photo_Data id=\"2\" rotate_angle=\"-90\" Url=\"u\">  /p/c.jpg  </Photo_Data>\n"
            "</Pictavo_Project>\n");
    CAlbumProject p;
    p.SetOutputFolder(output_);
    p.SetTempFolder(temp_);
    std::string error;
    ASSERT_EQ(p.LoadFromFile(path, &error), 1) << error;
    // A value outside its range is replaced by a fallback rather than cut to the nearest limit:
    // theme -3 becomes 54, target 9 becomes 0 and frame rate 0 becomes 25.
    EXPECT_EQ(p.GetThemeId(), 54);
    EXPECT_EQ(p.nDefaultURLTarget, 0);
    EXPECT_EQ(p.GetFrameRate(), 25);
    EXPECT_EQ(p.GetBackgroundColor(), platform::MakeColorref(0x12, 0x34, 0x56));
    // A count of -5 reads as no music.
    EXPECT_TRUE(p.GetMusicList().empty());
    EXPECT_EQ(p.GetOutputFolder(), output_);  // a relative folder is not taken
    EXPECT_EQ(p.GetTempFolder(), temp_);      // the root is no temporary folder
    EXPECT_EQ(p.GetTitle(), "");              // Flash_Title missing: empty
    // The entry that is missing is left out (an empty path is no photo) and the user is told.
    ASSERT_EQ(p.GetPhotoCount(), 2);
    // The title of 150 characters is cut to 100.
    EXPECT_EQ(image::NodeText(p.GetPhoto(0)->szTitle), title150.substr(0, 100));
    // 45 is not a quarter turn and becomes 0, while -90 further down is brought into range as 270.
    EXPECT_EQ(p.GetPhoto(0)->nRotateAngle, 0);
    // The photo with id 2 moves up to index 1, and the blanks around its path are trimmed.
    EXPECT_EQ(image::NodeText(p.GetPhoto(1)->szPath), "/p/c.jpg");
    EXPECT_EQ(p.GetPhoto(1)->nRotateAngle, 270);
    ASSERT_FALSE(p.GetLoadWarnings().empty());
    EXPECT_NE(p.GetLoadWarnings().back().find("names 3 photos but holds 2"), std::string::npos);

    // A count far beyond any slide show is cut, not followed.
    const std::string huge = tree_.Write(
        "huge.ptv",
        "<Pictavo_Project Photo_count=\"2147483647\" Background_Music_Count=\"99999\"/>");
    // Loads over the project from before, so a photo count of 0 also shows that the old photos are
    // gone.
    ASSERT_EQ(p.LoadFromFile(huge, &error), 1) << error;
    EXPECT_EQ(p.GetPhotoCount(), 0);
    ASSERT_FALSE(p.GetLoadWarnings().empty());
    // Looks at the first warning, where one left over from the previous load would stand if the
    // list were not cleared.
    EXPECT_NE(p.GetLoadWarnings().front().find("only the first 10000 are read"), std::string::npos);
    EXPECT_EQ(p.GetTempFolder(), temp_);  // no Temp_Folder: the settings' folder stays
}

TEST_F(ProjectFileTest, SaveAsksForAPathOnlyForANewProject) {
    CAlbumProject p;
    p.SetTempFolder(temp_);
    p.SetOutputFolder(output_);
    int asked = 0;
    std::optional<std::string> answer;
    // The lambda captures by reference, so changing answer alters what the next prompt returns. An
    // empty optional stands for a cancelled dialog.
    auto prompt = [&]() {
        ++asked;
        return answer;
    };
    std::string error;
    // Without photos Save returns 1 and does not open the prompt.
    EXPECT_EQ(p.Save(prompt, &error), 1);  // no photo: nothing to save
    EXPECT_EQ(asked, 0);

    Fill(p);
    // Cancelling returns 0 like a failure does, but leaves the error empty. A caller can tell the
    // two apart by that.
    EXPECT_EQ(p.Save(prompt, &error), 0);  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(p.IsModified(), 1);

    answer = tree_.Path("nodir/x.ptv");  // cannot be written
    EXPECT_EQ(p.Save(prompt, &error), 0);
    EXPECT_FALSE(error.empty());
    // A path that could not be written is not adopted, so the next Save asks again.
    EXPECT_EQ(p.GetProjectPath(), CAlbumProject::kNoName);

    answer = tree_.Path("chosen.ptv");
    error.clear();
    EXPECT_EQ(p.Save(prompt, &error), 1) << error;
    EXPECT_EQ(p.GetProjectPath(), *answer);
    EXPECT_TRUE(fs::exists(*answer));
    EXPECT_EQ(p.IsModified(), 0);

    p.SetModified(1);
    EXPECT_EQ(p.Save(prompt, &error), 1);
    // The three prompts were the cancelled one, the one with the bad folder and the one that
    // worked.
    EXPECT_EQ(asked, 3);  // a named project is saved without asking
    EXPECT_EQ(p.IsModified(), 0);
}

// Values edited in the current template are stored in the project and have to return to that
// template on load, even when it is found through the preset entry alone.
TEST_F(ProjectFileTest, TemplateValuesComeBackIntoTheirTemplate) {
    const std::string profile =
        R"(<flash_template_parameters_profile display_name="Alpha" xml_name="show" folder="alpha" swf_file="s.swf" group_all_count="1">
  <group id="0" display_name="G" xml_name="g" category_count="1">
    <category id="0" display_name="C" xml_name="c" item_count="1">
      <item id="0" display_name="Caption" xml_name="cap" item_category="10" value="default"/>
    </category>
  </group>
</flash_template_parameters_profile>)";
    tree_.Write("app/template/template_preset_class.xml",
                "<falsh_template_class class_count=\"1\"><template_class id=\"0\" "
                "folder=\"classic\" display_name=\"Classic\"/></falsh_template_class>");
    tree_.Write("app/template/preset/classic/a.xml", profile);
    CThemeTemplateManager* templates = GetThemeTemplateManager();
    // SetUp loaded the classes while the library was still empty, so they have to be read again
    // now that its files exist.
    ASSERT_TRUE(templates->LoadTemplateClasses());
    ASSERT_TRUE(templates->LoadCurrentTemplate());
    // Looks the item up anew at each call. Loading a template can rebuild the tree, and a pointer
    // kept from before could then be stale.
    auto caption = [&] { return templates->GetRoot()->GetGroup(0)->GetCategory(0)->GetSubItem(0); };
    caption()->SetValue(std::string("Two\nlines"));

    CAlbumProject p;
    Fill(p);
    const std::string path = tree_.Path("t.ptv");
    ASSERT_EQ(p.SaveToFile(path), 1);
    // Overwrites the value after saving, so the text found later must have come from the project
    // file.
    caption()->SetValue(std::string("changed"));
    platform::RecordingMessageSink sink;
    templates->SetNotifySink(&sink);

    CAlbumProject loaded;
    ASSERT_EQ(loaded.LoadFromFile(path), 1);
    // Fill names c.xml as the custom file, which was not created here, so loading goes on to the
    // preset a.xml and puts the saved values into it.
    EXPECT_EQ(caption()->GetValueText(), "Two\nlines");  // the custom file is gone: the preset
    EXPECT_FALSE(sink.Numbers().empty());
    // The sink is local and the manager outlives the test, so the pointer has to be taken back
    // before the sink is destroyed.
    templates->SetNotifySink(nullptr);
}

}  // namespace
