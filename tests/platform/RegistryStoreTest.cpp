/*
 * Exercises a settings store that keeps each registry-style key in one text file below the config
 * folder. A store is opened for writing or reading, used through typed calls and then closed; the
 * tests check the result of Close after writing, because a save can still fail there. The fixture
 * points XDG_CONFIG_HOME at a temporary folder, so the user's own settings stay untouched. Parse
 * is also tried directly on damaged text, and the account-string functions are checked against the
 * one key they use.
 */
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/ScopedTemp.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::ScopedTempFolder;

// Backslashes separate the parts of the key; the leading Software part does not show up in the
// file's path.
constexpr const char* kKey = "Software\\Qorvex\\Pictavo Professional";

class RegistryStoreTest : public ::testing::Test {
protected:
    // Has to happen before a test asks for a path or opens a store, since both depend on this
    // variable.
    void SetUp() override { env_.Set("XDG_CONFIG_HOME", temp_.Path()); }

    std::string ReadFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Creates the parent folders first, because ofstream would fail silently without them.
    void WriteFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    // Declared before env_, so it is destroyed after it: the folder outlives the environment
    // object that refers to it.
    ScopedTempFolder temp_{"registry"};
    ScopedEnv env_;
};

TEST_F(RegistryStoreTest, KeyIsOneFileUnderTheConfigFolder) {
    struct Case {
        const char* key;
        std::string expected;  // relative to the config folder; empty: refused
    };
    // Either slash separates parts, doubled and trailing separators are ignored, and Software is
    // dropped in any letter case. A subkey becomes a file in a folder named after its parent,
    // beside the parent's own .conf file. Keys with "." or ".." parts are refused, which keeps the
    // path inside the config folder, and so is a key with nothing left after Software.
    const Case cases[] = {
        {"Software\\Qorvex\\Pictavo Professional", "Qorvex/Pictavo Professional.conf"},
        {"software/Qorvex/Pictavo", "Qorvex/Pictavo.conf"},
        {"Software\\Qorvex\\Pictavo Professional\\Recent File List",
         "Qorvex/Pictavo Professional/Recent File List.conf"},
        {"Qorvex\\\\Pictavo\\", "Qorvex/Pictavo.conf"},
        {"", ""},
        {"Software", ""},
        {"Software\\Qorvex\\..\\..\\etc", ""},
        {"Software\\.\\x", ""},
    };
    for (const Case& c : cases) {
        const std::string key = c.key;
        std::string error;
        const std::string path = CRegistryStore::FilePathForKey(key, &error);
        if (c.expected.empty()) {
            EXPECT_EQ(path, "") << key;
            EXPECT_FALSE(error.empty()) << key;
        } else {
            EXPECT_EQ(path, temp_.Path() + "/" + c.expected) << key;
        }
    }
    // The prefix with its backslash is 7 characters, so this key is exactly kMaxKeyPathLength long
    // and accepted; one more character is refused.
    const std::string longest =
        "Qorvex\\" + std::string(CRegistryStore::kMaxKeyPathLength - 7, 'k');
    EXPECT_NE(CRegistryStore::FilePathForKey(longest), "");
    EXPECT_EQ(CRegistryStore::FilePathForKey(longest + "k"), "");
}

TEST_F(RegistryStoreTest, TypedValuesRoundTrip) {
    CRegistryStore store(kKey);
    ASSERT_TRUE(store.OpenForWrite()) << store.LastError();
    std::string folder = "/home/u/Pictures/";
    std::int32_t quality = 85;
    std::int32_t negative = -5;
    // The last argument of the Exchange calls gives the direction: true saves the variable, false
    // loads into it.
    EXPECT_TRUE(store.ExchangeString("LastFolder", folder, true));
    EXPECT_TRUE(store.ExchangeInt("JPEGQuality", quality, true));
    // A negative number must come back with its sign, although Parse skips a dword line written
    // with a minus sign.
    EXPECT_TRUE(store.ExchangeInt("Offset", negative, true));
    // This is above the largest signed 32-bit number, so it shows that the full unsigned range is
    // kept.
    EXPECT_TRUE(store.WriteDword("Big", 0xFFFFFFF0u));
    ASSERT_TRUE(store.Close()) << store.LastError();

    CRegistryStore reader(kKey);
    ASSERT_TRUE(reader.OpenForRead());
    std::string s;
    std::int32_t n = 0;
    std::uint32_t u = 0;
    EXPECT_TRUE(reader.ExchangeString("LastFolder", s, false));
    EXPECT_EQ(s, folder);
    EXPECT_TRUE(reader.ExchangeInt("JPEGQuality", n, false));
    EXPECT_EQ(n, 85);
    EXPECT_TRUE(reader.ExchangeInt("Offset", n, false));
    EXPECT_EQ(n, -5);
    EXPECT_TRUE(reader.ReadDword("Big", u));
    EXPECT_EQ(u, 0xFFFFFFF0u);
    // Names are listed in the order they were first written, not sorted.
    EXPECT_EQ(reader.GetValueNames(),
              (std::vector<std::string>{"LastFolder", "JPEGQuality", "Offset", "Big"}));
}

TEST_F(RegistryStoreTest, ValueOfTheWrongTypeReadsAsMissing) {
    {
        CRegistryStore store(kKey);
        ASSERT_TRUE(store.OpenForWrite());
        // Each value is stored with the opposite type to the one read below.
        store.WriteString("Bitrate", "128");
        store.WriteDword("LastFolder", 7);
        ASSERT_TRUE(store.Close());
    }
    CRegistryStore store(kKey);
    ASSERT_TRUE(store.OpenForRead());
    // The starting values stand for a caller's defaults: a failed read must leave them as they
    // are, so 112 stays 112.
    std::int32_t n = 112;
    std::string s = "unchanged";
    std::uint32_t u = 3;
    EXPECT_FALSE(store.ExchangeInt("Bitrate", n, false));
    EXPECT_EQ(n, 112);
    EXPECT_FALSE(store.ReadDword("Bitrate", u));
    EXPECT_EQ(u, 3u);
    EXPECT_FALSE(store.ExchangeString("LastFolder", s, false));
    EXPECT_EQ(s, "unchanged");
    EXPECT_FALSE(store.ExchangeString("Missing", s, false));
}

TEST_F(RegistryStoreTest, TextWithLineBreaksEqualsSignsAndBackslashesSurvives) {
    // Holds the characters that have a meaning in the file format (equals sign, backslash, line
    // breaks), a NUL and a trailing blank. The NUL is added as a single char because a C string
    // literal converted to std::string would end at it.
    const std::string tricky = std::string("a=b\\c\nd\re") + '\0' + "f \xC3\xA9 ";
    const std::string longValue(300, 'L');
    {
        CRegistryStore store(kKey);
        ASSERT_TRUE(store.OpenForWrite());
        // The name contains " = " and a backslash too, so names need escaping as much as values,
        // or the line would be split too early.
        store.WriteString("odd name = x\\y", tricky);
        store.WriteString("LastFolder", longValue);
        store.WriteString("Empty", "");
        ASSERT_TRUE(store.Close());
    }
    CRegistryStore store(kKey);
    ASSERT_TRUE(store.OpenForRead());
    std::string s;
    EXPECT_TRUE(store.ReadString("odd name = x\\y", s));
    EXPECT_EQ(s, tricky);
    EXPECT_TRUE(store.ReadString("LastFolder", s));
    EXPECT_EQ(s, longValue);
    EXPECT_TRUE(store.ReadString("Empty", s));
    EXPECT_EQ(s, "");
}

TEST_F(RegistryStoreTest, WritingKeepsValuesItDidNotTouch) {
    {
        CRegistryStore store(kKey);
        ASSERT_TRUE(store.OpenForWrite());
        store.WriteString("File1", "/a.ptv");
        store.WriteDword("Stereo", 1);
        ASSERT_TRUE(store.Close());
    }
    {
        CRegistryStore store(kKey);
        ASSERT_TRUE(store.OpenForWrite());
        // Only Stereo is set here, so File1 survives only if opening for writing starts from the
        // values already in the file.
        store.WriteDword("Stereo", 0);
        ASSERT_TRUE(store.Close());
    }
    CRegistryStore store(kKey);
    ASSERT_TRUE(store.OpenForRead());
    std::string s;
    // Neither 1 nor 0, so reading 0 proves that the second write was found.
    std::uint32_t u = 9;
    EXPECT_TRUE(store.ReadString("File1", s));
    EXPECT_EQ(s, "/a.ptv");
    EXPECT_TRUE(store.ReadDword("Stereo", u));
    EXPECT_EQ(u, 0u);
}

TEST_F(RegistryStoreTest, MissingKeyCannotBeOpenedForReading) {
    CRegistryStore store(kKey);
    // Opening for reading does not create the key: the store stays closed and no file appears.
    EXPECT_FALSE(store.OpenForRead());
    EXPECT_FALSE(store.IsOpen());
    std::string s;
    EXPECT_FALSE(store.ReadString("x", s));
    EXPECT_TRUE(store.Close());  // closing a closed store succeeds
    EXPECT_FALSE(std::filesystem::exists(store.GetFilePath()));
}

TEST_F(RegistryStoreTest, StoreOpenedForReadingRefusesWrites) {
    {
        CRegistryStore store(kKey);
        ASSERT_TRUE(store.OpenForWrite());
        store.WriteDword("A", 1);
        ASSERT_TRUE(store.Close());
    }
    CRegistryStore store(kKey);
    ASSERT_TRUE(store.OpenForRead());
    EXPECT_FALSE(store.WriteDword("A", 2));
    std::int32_t n = 5;
    // The saving direction of an exchange counts as a write and is refused in the same way.
    EXPECT_FALSE(store.ExchangeInt("A", n, true));
}

TEST_F(RegistryStoreTest, UnwritableKeyFileMakesTheSaveFail) {
    CRegistryStore store(kKey);
    // A folder where the key's file should be (this holds for root too, unlike permission
    // bits): the save fails at opening or at the replacing rename, and says why.
    std::filesystem::create_directories(store.GetFilePath());
    // The chain stops at the first failing step, so LastError is read with no later call in
    // between.
    const bool saved = store.OpenForWrite() && store.WriteDword("A", 1) && store.Close();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(store.LastError().empty());
}

TEST_F(RegistryStoreTest, ConfigFolderThatCannotBeCreatedMakesOpenFail) {
    // A regular file stands where the config folder should be, so no folder can be created below
    // it.
    WriteFile(temp_ / "not-a-folder", "x");
    env_.Set("XDG_CONFIG_HOME", temp_ / "not-a-folder");
    CRegistryStore store(kKey);
    EXPECT_FALSE(store.OpenForWrite());
    EXPECT_FALSE(store.LastError().empty());
}

TEST_F(RegistryStoreTest, DamagedLinesAreSkippedAndTheRestIsRead) {
    // Each bad line breaks one rule: 4294967296 is one more than 32 bits can hold, a dword takes
    // neither a sign nor trailing letters, \q is no known escape, blob is no known type, and a
    // value needs both an equals sign and a name.
    const std::string text =
        "# comment\n"
        "dword Good=42\n"
        "dword Negative=-1\n"
        "dword TooBig=4294967296\n"
        "dword Junk=12x\n"
        "sz NoEquals\n"
        "sz Bad\\qEscape=1\n"
        "blob Unknown=1\n"
        "sz =nameless\n"
        "\n"
        "sz Text=hello world\n"
        "dword Good=43\n"
        "sz Tail=no newline";
    const auto values = CRegistryStore::Parse(text);
    // Good, Text and Tail are left. The second Good replaces the value of the first but keeps its
    // place at the front, and the last line counts even without a line break.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "Good");
    EXPECT_EQ(std::get<std::uint32_t>(values[0].data), 43u);  // the last line wins
    EXPECT_EQ(values[1].name, "Text");
    EXPECT_EQ(std::get<std::string>(values[1].data), "hello world");
    EXPECT_EQ(values[2].name, "Tail");
    EXPECT_EQ(std::get<std::string>(values[2].data), "no newline");
}

TEST_F(RegistryStoreTest, AccountStringsLiveUnderTheirOwnKey) {
    std::string value = "stale";
    // Unlike the store's own reads, a failed read here clears the caller's string.
    EXPECT_FALSE(ReadRegistryString("UserName", value));
    EXPECT_EQ(value, "");
    ASSERT_TRUE(WriteRegistryString("UserName", "someone@example.org"));
    EXPECT_TRUE(ReadRegistryString("UserName", value));
    EXPECT_EQ(value, "someone@example.org");
    EXPECT_TRUE(std::filesystem::exists(temp_ / "Qorvex/Pictavo.conf"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "Qorvex/Pictavo Professional.conf"));
}

TEST_F(RegistryStoreTest, AccountStringLimits) {
    struct Case {
        std::string stored;
        std::string expected;
    };
    // 2047 characters is the longest string that can be read back. At 2048 the write still
    // succeeds and only the read fails.
    const Case cases[] = {
        {std::string(2047, 'a'), std::string(2047, 'a')},
        {std::string(2048, 'a'), ""},  // longer than the buffer: empty
        {"", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteRegistryString("Name", c.stored));
        std::string value = "stale";
        // The result is true only for text that is not empty, so a stored empty string is reported
        // like a missing one.
        EXPECT_EQ(ReadRegistryString("Name", value), !c.expected.empty());
        EXPECT_EQ(value, c.expected);
    }
    // A DWORD under that name is not a string.
    CRegistryStore store("Software\\Qorvex\\Pictavo");
    ASSERT_TRUE(store.OpenForWrite());
    store.WriteDword("Name", 5);
    ASSERT_TRUE(store.Close());
    std::string value = "stale";
    EXPECT_FALSE(ReadRegistryString("Name", value));
    EXPECT_EQ(value, "");
}

}  // namespace
