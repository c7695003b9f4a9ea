/*
 * Checks three helpers on plain values: the size text in kilobytes, the creation of nested
 * folders, and the conversion of single-byte text to UTF-8. The folder and text helpers hand their
 * result back through a reference argument, so those tests inspect the variable after the call.
 * Only the folder test touches the disk, inside a temporary folder.
 */
#include "document/CommonHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/ScopedTemp.h"

namespace {

TEST(FormatSizeKB, RoundsUpAndGroupsDigits) {
    struct Case {
        std::int64_t bytes;
        const char* expected;
    };
    // A started kilobyte counts as a whole one, so 1025 bytes give 2 KB, and a negative size is
    // shown as zero. The 5000000000000 row needs 64-bit arithmetic.
    const Case cases[] = {{0, "0 KB"},
                          {1, "1 KB"},
                          {1024, "1 KB"},
                          {1025, "2 KB"},
                          {1024 * 999, "999 KB"},
                          {1024 * 1000, "1,000 KB"},
                          {1263403008, "1,233,792 KB"},
                          {INT64_C(5000000000000), "4,882,812,500 KB"},
                          {-5, "0 KB"}};
    for (const Case& c : cases) EXPECT_EQ(FormatSizeKB(c.bytes), c.expected) << c.bytes;
}

TEST(EnsureFolderExists, AddsTheSlashAndCreatesEveryLevel) {
    testsupport::ScopedTempFolder temp("helpers");
    std::string folder = temp / "a/b/c";
    EnsureFolderExists(folder);
    EXPECT_EQ(folder, temp / "a/b/c/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The second call gets a path that already ends in a slash and already exists; it must neither
    // add another slash nor fail.
    EnsureFolderExists(folder);
    EXPECT_EQ(folder, temp / "a/b/c/");
}

TEST(AnsiToUtf8, IsTheIdentityOnUtf8AndConvertsSingleByteText) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7"},
        {"caf\xE9", "caf\xC3\xA9"},                        // Latin-1 e acute
        {"\x80 5", "\xE2\x82\xAC 5"},                      // the Windows euro sign
        {"\x81", "\xEF\xBF\xBD"},                          // unassigned
        {"\xC3", "\xC3\x83"},                              // a lead byte without its tail
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // an encoded surrogate is no UTF-8
    };
    for (const Case& c : cases) {
        // Starts with old content so that the empty input proves the output is replaced, not left
        // alone or appended to.
        std::string result = "stale";
        AnsiToUtf8(c.in, result);
        EXPECT_EQ(result, c.out);
    }
}

}  // namespace
