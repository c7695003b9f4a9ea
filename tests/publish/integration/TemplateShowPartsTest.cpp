// The parts of a template show the user chose: every kind of background picture the
// background dialog offers reaches the show in a form its player loads, named by the show's
// configuration; a picture or a music file that cannot be used is reported by the run, and the
// configuration does not name what the show does not have.
#include "../../support/TemplateItemLookup.h"
#include "../TempFolder.h"
#include "ImageFixtures.h"
#include "PromptFixtures.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "image/Decoders.h"
#include "platform/AppFolder.h"
#include "platform/AtomicFile.h"
#include "platform/MessageSink.h"
#include "platform/XMLReader.h"
#include "publish/HeadlessPublish.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The value of `attribute` wherever the configuration has it; empty when it has none.
std::string ConfigAttribute(const std::string& config, const std::string& attribute) {
    CXMLReader reader;
    if (!reader.Load(config)) return "(unreadable configuration)";
    std::string value;
    reader.GetAttribute("//*[@" + attribute + "]", attribute, value);
    return value;
}

class TemplateShowPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CThemeTemplateManager& templates = *GetThemeTemplateManager();
        templates.Clear();
        templates.SetFolders(GetAppFolder(), dir / "data");
        ASSERT_TRUE(templates.LoadTemplateClasses());
    }
    void TearDown() override { GetThemeTemplateManager()->Clear(); }

    // A template project of the gallery whose background names `picture` (none: empty) and
    // whose music is `music`, saved and opened again as the user would, then published.
    publish::HeadlessResult PublishWithBackground(const std::string& picture,
                                                  const std::vector<std::string>& music = {}) {
        const std::string base = dir / "project/";
        fs::create_directories(base + "photos");
        CAlbumProject made;
        made.SetTempFolder(base + "temp");
        made.SetOutputFolder(base + "out");
        made.SetThemeStyle(1);
        made.strXmlFile = made.strPresetXmlFile = "party.xml";
        made.strXmlPath = made.strPresetXmlPath = "template/preset/fun";
        for (int i = 0; i < 2; ++i) {
            const std::string path = base + "photos/p" + std::to_string(i) + ".jpg";
            EXPECT_TRUE(platform::WriteFileAtomically(
                path, fixtures::Jpeg(fixtures::Quadrants(160, 120), 90)));
            made.AddPhoto(made.CreatePhotoNode(path));
        }
        made.GetMusicList() = music;
        CThemeTemplateManager& templates = *GetThemeTemplateManager();
        EXPECT_TRUE(templates.SelectTemplateByPaths(made.strXmlFile, made.strXmlPath,
                                                    made.strPresetXmlFile, made.strPresetXmlPath));
        CThemeTemplateItem* background =
            testsupport::FindLeafByXmlName(templates.GetRoot(), "backImage");
        EXPECT_NE(background, nullptr);
        if (background == nullptr) return {};
        EXPECT_EQ(background->item_category, 70u);
        if (!picture.empty()) background->SetValue(TemplateValue(picture));
        const std::string shown = background->GetValueText();
        const std::string ptv = base + "show.ptv";
        std::string error;
        EXPECT_EQ(made.SaveToFile(ptv, &error), 1) << error;

        // Opened by a program that starts afresh.
        templates.Clear();
        templates.SetFolders(GetAppFolder(), dir / "data");
        EXPECT_TRUE(templates.LoadTemplateClasses());
        EXPECT_EQ(project.LoadFromFile(ptv, &error), 1) << error;
        EXPECT_EQ(testsupport::FindLeafByXmlName(templates.GetRoot(), "backImage")->GetValueText(),
                  shown)
            << "the opened project lost its background";
        platform::RecordingMessageSink sink;
        platform::ManualResetEvent cancel;
        fixtures::AgreeingPrompt yes;
        return publish::PublishByThemeStyle(project, base + "out/", sink, cancel, yes);
    }

    TempFolder dir;
    CAlbumProject project;
};

struct PictureKind {
    const char* name;
    const char* file;
    std::string (*write)(const image::Image&);
};

void PrintTo(const PictureKind& k, std::ostream* os) {
    *os << k.name;
}

class BackgroundKinds : public TemplateShowPartsTest,
                        public ::testing::WithParamInterface<PictureKind> {};

const PictureKind kKinds[] = {
    {"Bmp", "paper.bmp", [](const image::Image& img) { return fixtures::Bmp24(img); }},
    {"BmpInCapitals", "PAPER.BMP", [](const image::Image& img) { return fixtures::Bmp32(img); }},
    {"Tif", "paper.tif", [](const image::Image& img) { return fixtures::Tiff16(img); }},
    {"Tiff", "paper.tiff", [](const image::Image& img) { return fixtures::PaletteTiff(img); }},
    {"Pcx", "paper.pcx", [](const image::Image& img) { return fixtures::Pcx24(img); }},
};

}  // namespace

// Fault: the background dialog offers TIFF, BMP and PCX pictures, but the show's writer kept
// only JPEG, GIF and PNG and dropped the others without a word.
TEST_P(BackgroundKinds, BackgroundOfAKindThePlayerCannotLoadWasDropped) {
    const std::string picture = dir / GetParam().file;
    const image::Image quadrants = fixtures::Quadrants(200, 100);
    ASSERT_TRUE(platform::WriteFileAtomically(picture, GetParam().write(quadrants)));

    const publish::HeadlessResult r = PublishWithBackground(picture);
    ASSERT_TRUE(r.ok) << fixtures::Joined(r.problems);
    EXPECT_TRUE(r.problems.empty()) << fixtures::Joined(r.problems);

    // The configuration names a JPEG in the resource folder, where the player loads it from.
    const CThemeTemplateItem_Root& root = *GetThemeTemplateManager()->GetRoot();
    const std::string named = ConfigAttribute(r.showFolder + root.GetXmlConfigFile(), "backImage");
    EXPECT_EQ(named, std::string(GetParam().file) + ".jpg");
    const std::string written = r.showFolder + root.GetOutputResFolder() + "/" + named;
    ASSERT_TRUE(fs::is_regular_file(written)) << written;

    // It is a baseline JPEG of the same picture.
    const std::string bytes = fixtures::ReadFile(written);
    const image::Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(image::DetectImageType(data), image::ImageType::Jpeg);
    EXPECT_EQ(fixtures::FrameMarker(bytes), 0xC0);
    image::Image decoded;
    std::string error;
    ASSERT_TRUE(image::DecodeImage(data, {}, decoded, error)) << error;
    ASSERT_EQ(decoded.Width(), 200);
    ASSERT_EQ(decoded.Height(), 100);
    for (const auto& [x, y] : {std::pair{40, 20}, {160, 20}, {40, 80}, {160, 80}}) {
        EXPECT_TRUE(
            fixtures::Near(decoded.Pixel(x, y), fixtures::QuadrantColour(200, 100, x, y), 12))
            << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackgroundKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<PictureKind>& param) {
                             return std::string(param.param.name);
                         });

// Fault: a background picture that could not be used vanished from the show without a word
// (or, when its file was gone, was named by the configuration all the same).
TEST_F(TemplateShowPartsTest, BackgroundThatCannotBeUsedWasDroppedWithoutAWord) {
    struct Case {
        const char* file;
        const char* content;  // null: no file
        const char* why;
    };
    const Case cases[] = {
        {"broken.bmp", "BM but no picture follows", "broken.bmp was left out: "},
        {"gone.png", nullptr, "gone.png was left out: it cannot be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string picture = dir / c.file;
        if (c.content) {
            ASSERT_TRUE(platform::WriteFileAtomically(picture, c.content));
        }
        const publish::HeadlessResult r = PublishWithBackground(picture);
        ASSERT_TRUE(r.ok) << fixtures::Joined(r.problems);
        ASSERT_EQ(r.problems.size(), 1u) << fixtures::Joined(r.problems);
        EXPECT_EQ(r.problems[0].rfind("The background picture " + dir / c.why, 0), 0u)
            << r.problems[0];
        const CThemeTemplateItem_Root& root = *GetThemeTemplateManager()->GetRoot();
        EXPECT_EQ(ConfigAttribute(r.showFolder + root.GetXmlConfigFile(), "backImage"), "");
    }
}

// A JPEG background is copied as it is, as before.
TEST_F(TemplateShowPartsTest, JpegBackgroundIsCopiedAsItIs) {
    const std::string picture = dir / "paper.jpg";
    const std::string jpeg = fixtures::Jpeg(fixtures::Quadrants(64, 32), 90);
    ASSERT_TRUE(platform::WriteFileAtomically(picture, jpeg));
    const publish::HeadlessResult r = PublishWithBackground(picture);
    ASSERT_TRUE(r.ok) << fixtures::Joined(r.problems);
    EXPECT_TRUE(r.problems.empty()) << fixtures::Joined(r.problems);
    const CThemeTemplateItem_Root& root = *GetThemeTemplateManager()->GetRoot();
    EXPECT_EQ(ConfigAttribute(r.showFolder + root.GetXmlConfigFile(), "backImage"), "paper.jpg");
    EXPECT_EQ(fixtures::ReadFile(r.showFolder + root.GetOutputResFolder() + "/paper.jpg"), jpeg);
}

// Fault: a music file that cannot be read was encoded as silence (or, when the encoding
// failed, left out) while the configuration still named the show's music file.
TEST_F(TemplateShowPartsTest, UnreadableMusicWasNamedByTheConfiguration) {
    const std::string noise = dir / "noise.mp3";
    ASSERT_TRUE(platform::WriteFileAtomically(noise, std::string(4096, '\x5a')));
    const publish::HeadlessResult r = PublishWithBackground("", {noise});
    ASSERT_TRUE(r.ok) << fixtures::Joined(r.problems);
    ASSERT_EQ(r.problems.size(), 1u) << fixtures::Joined(r.problems);
    EXPECT_EQ(r.problems[0], "The music file " + noise + " cannot be read; it was left out.");
    CThemeTemplateItem_Root& root = *GetThemeTemplateManager()->GetRoot();
    const std::string config = r.showFolder + root.GetXmlConfigFile();
    ASSERT_TRUE(fs::is_regular_file(config));
    EXPECT_FALSE(
        fs::exists(r.showFolder + root.GetOutputResFolder() + "/" + root.GetMusicFileName()));
    EXPECT_EQ(fixtures::ReadFile(config).find(root.GetMusicFileName()), std::string::npos);
}
