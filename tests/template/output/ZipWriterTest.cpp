/*
 * Builds small archives with CZipWriter in a scratch folder and checks them two ways: through the
 * writer's return values and counters, and through the system's unzip tool. The tests need unzip
 * on the path, since its printed text is what they compare. The writer must be closed before unzip
 * reads the archive.
 */
#include "publish/ZipWriter.h"

#include "../../support/ScopedTemp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    // Folds stderr into the result, so unzip's complaints show up in the text. The exit status is
    // dropped, and a failed popen gives an empty string.
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is flushed and closed when this statement ends, so a later utime on the
    // file is not overwritten by a delayed write.
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

TEST(ZipWriterTest, EntriesUseSlashesKeepTimesAndPassUnzip) {
    testsupport::ScopedTempFolder folder("pictavo-zip");
    const std::string a = folder / "src/a.txt";
    const std::string b = folder / "src/b.bin";
    WriteFile(a, std::string(5000, 'a') + "end");
    std::string binary;
    // Byte values repeat every 251 bytes (0, 138, 25, ...), so the data is binary yet
    // compressible, and at 70000 bytes it is longer than 64 KiB.
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7919 % 251);
    WriteFile(b, binary);
    // A fixed modification time: 2021-06-15 13:45:30 local time.
    std::tm when{};
    when.tm_year = 121;
    when.tm_mon = 5;
    when.tm_mday = 15;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 30;
    // Negative lets mktime work out daylight saving; a wrong fixed value could shift the hour.
    when.tm_isdst = -1;
    const utimbuf times{std::mktime(&when), std::mktime(&when)};
    ASSERT_EQ(::utime(a.c_str(), &times), 0);

    const std::string zip = folder / "out.zip";
    publish::CZipWriter writer(zip, folder / "src", false);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.AddFile("a.txt", ""));               // relative to the base folder
    EXPECT_TRUE(writer.AddFile(b, "deep\\er/"));            // either separator, one '/'
    EXPECT_FALSE(writer.AddFile(folder / "src/none", ""));  // a missing file is left out
    EXPECT_FALSE(writer.AddFile(a, "c:/x"));
    EXPECT_FALSE(writer.AddFile(a, "../up"));
    EXPECT_EQ(writer.GetEntryCount(), 2);
    // Only the two accepted files count: 5000 + 3 bytes, then 70000.
    EXPECT_EQ(writer.GetBytesRead(), 5003u + 70000u);
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.AddFile(a, ""));

    EXPECT_NE(Shell("unzip -t '" + zip + "'").find("No errors detected"), std::string::npos);
    const std::string listing = Shell("unzip -Z -T '" + zip + "'");
    EXPECT_NE(listing.find("20210615.134530 a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("deep/er/b.bin"), std::string::npos) << listing;
    EXPECT_EQ(listing.find('\\'), std::string::npos) << listing;
    EXPECT_NE(listing.find("defN"), std::string::npos);  // deflated

    const std::string out = folder / "x";
    // Output is ignored here: if extraction fails, the read below yields an empty string and the
    // comparison fails.
    Shell("unzip -q '" + zip + "' -d '" + out + "'");
    std::ifstream in(out + "/deep/er/b.bin", std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, binary);
}

TEST(ZipWriterTest, OpenRefusesEmptyPathsAndAppendsOnlyToExistingFiles) {
    testsupport::ScopedTempFolder folder("pictavo-zip");
    publish::CZipWriter writer;
    EXPECT_FALSE(writer.Open("", "", false));
    WriteFile(folder / "f.txt", "x");
    ASSERT_TRUE(writer.Open(folder / "new.zip", "", true));  // nothing to append to: created
    EXPECT_TRUE(writer.AddFile("f.txt", ""));                // base is the archive's folder
    EXPECT_TRUE(writer.Close());
    ASSERT_TRUE(writer.Open(folder / "new.zip", "", true));
    EXPECT_TRUE(writer.AddFile("f.txt", "again"));
    EXPECT_TRUE(writer.Close());
    const std::string listing = Shell("unzip -Z1 '" + (folder / "new.zip") + "'");
    // Exact match: the first entry survives the second Open, and the new one follows it.
    EXPECT_EQ(listing, "f.txt\nagain/f.txt\n");
    platform::LocalDateTime t;
    EXPECT_FALSE(publish::GetFileWriteTime(folder / "none", t, true));
    EXPECT_TRUE(publish::GetFileWriteTime(folder / "f.txt", t, false));
    EXPECT_GE(t.year, 2020);
}
