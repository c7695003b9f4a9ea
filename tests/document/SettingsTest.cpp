/*
 * Pins how settings pass between CAlbumProject or CAppSettings and their store: defaults, range
 * limits, values of the wrong type, failing stores and refused folders. The SettingsTest fixture
 * points the XDG variables into a temporary folder, so a project reads and writes a key file that
 * belongs to the test. Store and Stored reach that file directly through CRegistryStore, which
 * lets a test prepare or inspect it without going through a project. The AppSettingsExchange tests
 * replace the file with FakeStore, which can fail on chosen names and records the order in which
 * names are asked for. Both routes are checked against the same list, kEighteen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "../support/ScopedTemp.h"
#include "document/AlbumProject.h"
#include "document/AppSettings.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::ScopedTempFolder;

// The order counts as well as the names: it is compared as a whole with the saved file and with
// FakeStore::asked. A new, removed or moved setting has to be reflected here.
const std::vector<std::string> kEighteen = {
    "OutputFolder",     "TempFolder",      "DefaultURL",  "UseTitle",       "TruncateMusic",
    "DefaultURLTarget", "CheckNewVersion", "OpenNimbalo", "JPEGQuality",    "Bitrate",
    "SampleRate",       "Stereo",          "LastFolder",  "SplitPhotoStep", "SplitExplorer",
    "SplitTransition",  "Decoration",      "ThemeStyle"};

class SettingsTest : public ::testing::Test {
protected:
    // gtest runs this before the test body, so the variables are in place before any test creates
    // a project.
    void SetUp() override {
        env_.Set("XDG_CONFIG_HOME", temp_ / "config");
        env_.Set("XDG_DOCUMENTS_DIR", temp_ / "Documents");
    }

    // Must match the path the project derives from XDG_CONFIG_HOME; otherwise Store would prepare
    // a file that LoadSettings does not look at.
    std::string KeyFile() const { return temp_ / "config/Qorvex/Pictavo Professional.conf"; }

    // Stores raw values the way an earlier run (or a hand edit) left them.
    void Store(const std::vector<CRegistryStore::Value>& values) {
        // The ASSERT below returns from Store alone, not from the calling test, which goes on
        // after the failure has been recorded.
        std::filesystem::create_directories(temp_ / "config/Qorvex");
        ASSERT_TRUE(platform::WriteFileAtomically(KeyFile(), CRegistryStore::Serialize(values)));
    }

    std::vector<CRegistryStore::Value> Stored() const {
        std::string text;
        // EXPECT is used because gtest's fatal assertions need a void function. If the read fails,
        // whatever is in text is still parsed and the failure stays recorded.
        EXPECT_TRUE(platform::ReadWholeFile(KeyFile(), text));
        return CRegistryStore::Parse(text);
    }

    // Declared before env_, so it is destroyed after it: the folder outlives the object that holds
    // the variables pointing into it.
    ScopedTempFolder temp_{"settings"};
    ScopedEnv env_;
};

TEST_F(SettingsTest, FirstStartRunsWithDefaultsAndSavesExactlyTheEighteenValues) {
    CAlbumProject project;
    // False reports that there was no key to read, not that the project is unusable; the defaults
    // below must be in place all the same.
    EXPECT_FALSE(project.LoadSettings(1024, 768));  // no key yet
    EXPECT_EQ(project.GetBitrate(), 112);
    EXPECT_EQ(project.GetSampleRate(), 44100);
    EXPECT_EQ(project.GetStereo(), 1);
    EXPECT_EQ(project.GetJpegQuality(), 85);
    EXPECT_EQ(project.GetThemeStyle(), 0);
    EXPECT_EQ(project.GetDecoration(), 0);
    EXPECT_EQ(project.GetLastFolder(), "/");
    EXPECT_EQ(project.GetDefaultURL(), "");
    EXPECT_EQ(project.bUseTitle, 1);
    EXPECT_EQ(project.bTruncateMusic, 1);
    EXPECT_EQ(project.bCheckNewVersion, 1);
    EXPECT_EQ(project.bOpenNimbalo, 1);
    EXPECT_EQ(project.nDefaultURLTarget, 0);
    EXPECT_EQ(project.GetSplitPhotoStep(), 320);
    EXPECT_EQ(project.GetSplitExplorer(), 180);
    EXPECT_EQ(project.GetSplitTransition(), 600);
    const std::string docs = temp_ / "Documents/Pictavo Professional";
    EXPECT_EQ(project.GetDocumentsFolder(), docs);
    EXPECT_EQ(project.GetOutputFolder(), docs + "/output/");
    EXPECT_EQ(project.GetTempFolder(), docs + "/temp/");
    // The default folders exist before anything is saved.
    // ProjectLifetimeAloneNeitherReadsNorWritesSettings shows that constructing a project does not
    // make them.
    EXPECT_TRUE(std::filesystem::is_directory(docs + "/output"));
    EXPECT_TRUE(std::filesystem::is_directory(docs + "/temp"));

    ASSERT_TRUE(project.SaveSettings());
    const auto stored = Stored();
    std::vector<std::string> names;
    for (const auto& v : stored) names.push_back(v.name);
    // Comparing whole vectors catches a missing, extra, repeated or reordered value in one check.
    EXPECT_EQ(names, kEighteen);
    for (const auto& v : stored) {
        // These four must be stored as text and the other fourteen must not be, since a value of
        // the wrong type is read back as missing.
        const bool isString = v.name == "OutputFolder" || v.name == "TempFolder" ||
                              v.name == "DefaultURL" || v.name == "LastFolder";
        EXPECT_EQ(std::holds_alternative<std::string>(v.data), isString) << v.name;
    }
}

// The first project is destroyed at the end of the inner block, so the second can get these values
// only from the file. The values set differ from the defaults expected on a first start, so a
// setting that was not saved shows up as a mismatch.
TEST_F(SettingsTest, ValuesSurviveSaveAndLoad) {
    {
        CAlbumProject project;
        project.LoadSettings(1920, 1080);
        project.SetOutputFolder(temp_ / "out");
        project.SetTempFolder(temp_ / "tmp");
        project.SetDefaultURL("https://example.com/");
        project.nDefaultURLTarget = 2;
        project.bUseTitle = 0;
        project.bTruncateMusic = 0;
        project.bCheckNewVersion = 0;
        project.bOpenNimbalo = 0;
        project.SetJpegQuality(93);
        project.SetBitrate(160);
        project.SetSampleRate(22050);
        project.SetStereo(0);
        project.SetLastFolder("/srv/photos/");
        project.SetSplitPhotoStep(500);
        project.SetSplitExplorer(300);
        project.SetSplitTransition(900);
        project.SetDecoration(7);
        project.SetThemeStyle(1);
        ASSERT_TRUE(project.SaveSettings());
    }
    CAlbumProject project;
    EXPECT_TRUE(project.LoadSettings(1920, 1080));
    // Set without a trailing slash, returned with one: "out" comes back as "out/".
    EXPECT_EQ(project.GetOutputFolder(), temp_ / "out/");
    EXPECT_EQ(project.GetTempFolder(), temp_ / "tmp/");
    EXPECT_EQ(project.GetDefaultURL(), "https://example.com/");
    EXPECT_EQ(project.nDefaultURLTarget, 2);
    EXPECT_EQ(project.bUseTitle + project.bTruncateMusic + project.bCheckNewVersion +
                  project.bOpenNimbalo,
              0);
    EXPECT_EQ(project.GetJpegQuality(), 93);
    EXPECT_EQ(project.GetBitrate(), 160);
    EXPECT_EQ(project.GetSampleRate(), 22050);
    EXPECT_EQ(project.GetStereo(), 0);
    EXPECT_EQ(project.GetLastFolder(), "/srv/photos/");
    EXPECT_EQ(project.GetSplitPhotoStep(), 500);
    EXPECT_EQ(project.GetSplitExplorer(), 300);
    EXPECT_EQ(project.GetSplitTransition(), 900);
    EXPECT_EQ(project.GetDecoration(), 7);
    EXPECT_EQ(project.GetDecorationId(), 7);  // new projects take the decoration setting
    EXPECT_EQ(project.GetThemeStyle(), 1);
}

TEST_F(SettingsTest, MissingValuesTakeTheirDefaultsAlone) {
    // Three values are enough for the load to succeed; the others fall back one by one. The 300
    // characters check that a long LastFolder is not cut, and it comes back although it is no
    // absolute path.
    Store({{"JPEGQuality", std::uint32_t{60}},
           {"SampleRate", std::uint32_t{48000}},
           {"LastFolder", std::string(300, 'x')}});
    CAlbumProject project;
    EXPECT_TRUE(project.LoadSettings(1024, 768));
    EXPECT_EQ(project.GetBitrate(), 112);
    EXPECT_EQ(project.GetJpegQuality(), 60);
    EXPECT_EQ(project.GetSampleRate(), 48000);
    EXPECT_EQ(project.GetLastFolder(), std::string(300, 'x'));
    EXPECT_EQ(project.GetStereo(), 1);
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeReadAsMissing) {
    // 128 is an accepted bitrate as a number, but the text "128" is not converted, so the default
    // 112 applies. In the same way the text "0" leaves bUseTitle at 1.
    Store({{"Bitrate", std::string("128")},
           {"LastFolder", std::uint32_t{5}},
           {"UseTitle", std::string("0")},
           {"OutputFolder", std::uint32_t{1}}});
    CAlbumProject project;
    EXPECT_TRUE(project.LoadSettings(1024, 768));
    EXPECT_EQ(project.GetBitrate(), 112);
    EXPECT_EQ(project.GetLastFolder(), "/");
    EXPECT_EQ(project.bUseTitle, 1);
    EXPECT_EQ(project.GetOutputFolder(), temp_ / "Documents/Pictavo Professional/output/");
}

TEST_F(SettingsTest, OutOfRangeValuesAreReplacedWhereTheyAreRead) {
    struct Case {
        const char* name;
        std::int64_t stored;  // as the signed DWORD
        // A plain function pointer suffices because the lambdas below capture nothing and convert
        // to it.
        int (*read)(const CAlbumProject&);
        int expected;
    };
    auto bitrate = [](const CAlbumProject& p) { return p.GetBitrate(); };
    auto rate = [](const CAlbumProject& p) { return p.GetSampleRate(); };
    auto quality = [](const CAlbumProject& p) { return p.GetJpegQuality(); };
    auto style = [](const CAlbumProject& p) { return p.GetThemeStyle(); };
    auto decoration = [](const CAlbumProject& p) { return p.GetDecoration(); };
    auto photoStep = [](const CAlbumProject& p) { return p.GetSplitPhotoStep(); };
    auto explorer = [](const CAlbumProject& p) { return p.GetSplitExplorer(); };
    auto transition = [](const CAlbumProject& p) { return p.GetSplitTransition(); };
    auto target = [](const CAlbumProject& p) { return p.nDefaultURLTarget; };
    // Refused values are mostly replaced by the default, not moved to the nearest limit: a
    // JPEGQuality of 120 gives 85, not 100. Bitrate takes particular values rather than a range,
    // as 113 is refused between the valid 112 and 128. ThemeStyle differs: 3 reads as 1, while 2
    // and -1 read as 0.
    const Case cases[] = {
        {"Bitrate", 128, bitrate, 128},
        {"Bitrate", 0, bitrate, 112},
        {"Bitrate", 113, bitrate, 112},
        {"Bitrate", -64, bitrate, 112},
        {"Bitrate", 100000, bitrate, 112},
        {"SampleRate", 22050, rate, 22050},
        {"SampleRate", 0, rate, 44100},
        {"SampleRate", 96000, rate, 44100},
        {"SampleRate", -44100, rate, 44100},
        {"JPEGQuality", 120, quality, 85},
        {"JPEGQuality", 49, quality, 85},
        {"JPEGQuality", 100, quality, 100},
        {"ThemeStyle", 1, style, 1},
        {"ThemeStyle", 3, style, 1},
        {"ThemeStyle", -1, style, 0},
        {"ThemeStyle", 2, style, 0},
        {"Decoration", 9, decoration, 9},
        {"Decoration", 10, decoration, 0},
        {"Decoration", -1, decoration, 0},
        {"SplitPhotoStep", 400, photoStep, 400},
        {"SplitPhotoStep", -5, photoStep, 320},
        {"SplitPhotoStep", 5000, photoStep, 320},
        {"SplitExplorer", 2000, explorer, 180},
        {"SplitTransition", -1, transition, 600},
        {"SplitTransition", 700, transition, 700},
        {"DefaultURLTarget", 3, target, 3},
        {"DefaultURLTarget", 4, target, 0},
        {"DefaultURLTarget", -1, target, 0},
    };
    for (const Case& c : cases) {
        // The cast wraps modulo 2^32, so -64 is stored as 4294967232, the same 32 bits. The file
        // is rewritten with this one value and a new project reads it, so no case affects the
        // next.
        Store({{c.name, static_cast<std::uint32_t>(c.stored)}});
        CAlbumProject project;
        ASSERT_TRUE(project.LoadSettings(1024, 768));
        EXPECT_EQ(c.read(project), c.expected) << c.name << " = " << c.stored;
    }
}

TEST_F(SettingsTest, RelativeFolderSettingFallsBackToTheDocumentsFolder) {
    // One relative and one absolute folder in the same file show that they are judged separately:
    // the first is replaced, the second is kept.
    Store({{"OutputFolder", std::string("out")}, {"TempFolder", std::string(temp_ / "t")}});
    CAlbumProject project;
    ASSERT_TRUE(project.LoadSettings(1024, 768));
    EXPECT_EQ(project.GetOutputFolder(), temp_ / "Documents/Pictavo Professional/output/");
    EXPECT_EQ(project.GetTempFolder(), temp_ / "t/");
    // Nothing in the test makes this folder, so it must come from the project.
    EXPECT_TRUE(std::filesystem::is_directory(temp_ / "t"));
}

TEST_F(SettingsTest, UnwritableStoreMakesTheSaveFail) {
    CAlbumProject project;
    // Loading comes before the key's path is turned into a folder, so that obstacle is met by the
    // save and not by the load.
    project.LoadSettings(1024, 768);
    // A folder in place of the key's file cannot be replaced, whoever runs the test.
    std::filesystem::create_directories(KeyFile());
    EXPECT_FALSE(project.SaveSettings());
}

TEST_F(SettingsTest, ProjectLifetimeAloneNeitherReadsNorWritesSettings) {
    Store({{"Bitrate", std::uint32_t{160}}});
    {
        CAlbumProject project;
        // The file holds 160, so seeing the default 112 proves that the constructor did not read
        // it.
        EXPECT_EQ(project.GetBitrate(), 112);  // not read by the constructor
        // Changed to a third value, so that a save in the destructor would be visible as 64
        // instead of 160.
        project.SetBitrate(64);
    }
    const auto stored = Stored();  // not written by the destructor
    // A size of 1 also rules out that the other settings were added to the file.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::get<std::uint32_t>(stored[0].data), 160u);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "Documents"));
}

// A store that fails on chosen names and counts what was asked of it.
class FakeStore : public CSettingsStore {
public:
    // Opening and closing succeed, so a failed exchange can be traced to a single value.
    bool OpenForRead() override { return true; }
    bool OpenForWrite() override { return true; }
    bool Close() override { return true; }
    bool IsTolerant() const override { return tolerant; }
    bool ExchangeString(const std::string& name, std::string& value, bool saving) override {
        // Recorded before the failure check, so a name that fails still counts as asked for; the
        // expected counts depend on this.
        asked.push_back(name);
        if (failing.count(name)) return false;
        if (saving) {
            strings[name] = value;
        } else if (strings.count(name)) {
            value = strings[name];
        } else {
            // Loading an unknown name fails and leaves value untouched, which is how this store
            // presents a missing setting. Strings and integers live in separate maps, so a name
            // stored under one type is missing under the other.
            return false;
        }
        return true;
    }
    bool ExchangeInt(const std::string& name, std::int32_t& value, bool saving) override {
        asked.push_back(name);
        if (failing.count(name)) return false;
        if (saving) {
            ints[name] = value;
        } else if (ints.count(name)) {
            value = ints[name];
        } else {
            return false;
        }
        return true;
    }

    // Returned by IsTolerant: true lets the exchange go on past a failing value, false ends it
    // there.
    bool tolerant = true;
    std::set<std::string> failing;
    std::vector<std::string> asked;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::int32_t> ints;
};

TEST(AppSettingsExchange, ToleranceDecidesWhetherAFailureStopsTheExchange) {
    {
        FakeStore store;
        store.tolerant = false;
        store.failing = {"UseTitle"};
        CAppSettings settings;
        EXPECT_FALSE(settings.Save(store));
        // UseTitle is fourth in kEighteen, after OutputFolder, TempFolder and DefaultURL, and the
        // failing request itself is counted.
        EXPECT_EQ(store.asked.size(), 4u);  // stopped at the failing value
    }
    {
        FakeStore store;
        // With two failing names, the full list in asked shows that the exchange went on after
        // both, yet a tolerant save still returns false.
        store.failing = {"UseTitle", "Bitrate"};
        CAppSettings settings;
        EXPECT_FALSE(settings.Save(store));
        EXPECT_EQ(store.asked, kEighteen);  // went on, but failed
    }
    {
        FakeStore store;
        // UseTitle is 0 in the store and in the object, so the expected 1 can come only from the
        // default. Unlike Save, a tolerant Load returns true even though a value failed and most
        // others are missing.
        store.ints = {{"Bitrate", 64}, {"UseTitle", 0}};
        store.failing = {"UseTitle"};
        CAppSettings settings;
        settings.nUseTitle = 0;
        EXPECT_TRUE(settings.Load(store));
        EXPECT_EQ(settings.nBitrate, 64);
        EXPECT_EQ(settings.nUseTitle, 1);  // default for the value that failed
        EXPECT_EQ(store.asked, kEighteen);
    }
}

// Every field set here differs from its default, so the four that keep their values were left
// alone and the three that change were really reset.
TEST(AppSettingsExchange, ResetLeavesFoldersLinkAndTarget) {
    CAppSettings settings;
    settings.strOutputFolder = "/o/";
    settings.strTempFolder = "/t/";
    settings.strDefaultURL = "https://x/";
    settings.nDefaultURLTarget = 3;
    settings.nBitrate = 64;
    settings.nThemeStyle = 1;
    settings.strLastFolder = "/p";
    settings.Reset();
    EXPECT_EQ(settings.strOutputFolder, "/o/");
    EXPECT_EQ(settings.strTempFolder, "/t/");
    EXPECT_EQ(settings.strDefaultURL, "https://x/");
    EXPECT_EQ(settings.nDefaultURLTarget, 3);
    EXPECT_EQ(settings.nBitrate, 112);
    EXPECT_EQ(settings.nThemeStyle, 0);
    EXPECT_EQ(settings.strLastFolder, "/");
}

}  // namespace

// Fault: a stored output or temporary folder that is refused was replaced by the documents
// folders without a word.
TEST_F(SettingsTest, RefusedFoldersAreReplacedAndReported) {
    Store({{"OutputFolder", std::string("relative/out")}, {"TempFolder", std::string("tmp")}});
    CAlbumProject project;
    EXPECT_TRUE(project.LoadSettings(1024, 768));
    // Ends in a slash because it is joined directly with "output/" and "temp/" in the paths and
    // messages below.
    const std::string documents = temp_ / "Documents/Pictavo Professional/";
    EXPECT_EQ(project.GetOutputFolder(), documents + "output/");
    EXPECT_EQ(project.GetTempFolder(), documents + "temp/");
    const std::vector<std::string> expected = {
        "The output folder \"relative/out\" is not an absolute folder; " + documents +
            "output/ is used instead.",
        "The temporary folder \"tmp\" is not an absolute folder; " + documents +
            "temp/ is used instead."};
    // Exact comparison fixes the wording, the order (output folder first) and the absence of
    // further warnings. Each message quotes the refused value and names the folder used instead,
    // while LoadSettings itself still returns true.
    EXPECT_EQ(project.GetSettingsWarnings(), expected);
}
