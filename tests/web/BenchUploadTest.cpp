/*
 * Runs the built command-line programs as child processes: one makes a project, the other
 * publishes it and uploads it to a fake service on loopback. Each test prepares the environment
 * that the child inherits, runs a shell command line, then checks the exit status, the printed
 * text and the requests the service recorded. The password goes through PICTAVO_PASSWORD and not
 * through the command line.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "FakeService.h"
#include "platform/AtomicFile.h"
#include "tests/support/ScopedTemp.h"

// The headless upload command, run as a user would, against the loopback service.

namespace {

const std::string kBin = std::string(PICTAVO_TEST_BINARY_DIR) + "/bin/";

// Runs a shell command line; its exit status and standard output.
std::pair<int, std::string> RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, output};
    char buffer[4096];
    // Reads until the child closes its output, and must do so before pclose: a child blocked on a
    // full pipe would never exit. Only standard output arrives here, so the callers add 2>&1 to
    // see errors too.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A child ended by a signal has no exit status and gives -1, which no real status (0 to 255)
    // can equal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class BenchUpload : public ::testing::Test {
protected:
    // The variables are set in this process before any child starts, which keeps documents,
    // settings and temporary files inside the test's own folder.
    void SetUp() override {
        env.Set("XDG_DOCUMENTS_DIR", temp / "documents");
        env.Set("XDG_CONFIG_HOME", temp / "config");
        env.Set("TMPDIR", temp.Path());
        const auto [status, output] =
            RunCommand(kBin + "pictavo-bench-make-project 3 320 240 '" + temp.Path() + "' 2>&1");
        ASSERT_EQ(status, 0) << output;
    }

    testsupport::ScopedTempFolder temp{"web-bench"};
    testsupport::ScopedEnv env;
    webtest::FakeService service;
};

TEST_F(BenchUpload, PublishesAndUploadsAClassicShow) {
    env.Set("PICTAVO_PASSWORD", "pw from env");
    // The path is joined before the strings are added, as the division binds tighter. The single
    // quotes keep it one shell argument even if it contains spaces.
    const auto [status, output] = RunCommand(kBin + "pictavo-bench-upload '" + temp / "bench.ptv" +
                                             "' " + service.Url() + " pat 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Connected."), std::string::npos) << output;
    EXPECT_NE(output.find("Uploading file 2 of 2 : "), std::string::npos) << output;
    EXPECT_NE(output.find("  ...  OK."), std::string::npos) << output;
    EXPECT_NE(output.find("page link   https://photos.example/album/"), std::string::npos);
    EXPECT_NE(output.find("movie link  https://photos.example/album/"), std::string::npos);
    const auto files = service.FileRequests();
    ASSERT_EQ(files.size(), 2u);
    // The file itself is the third part of each upload body; the thumbnail goes first.
    EXPECT_EQ(files[0].parts[2].filename, "nimbalo_thumbnail.jpg");
    // Skips the first byte, because it varies with the compression of a SWF file (FWS, CWS or
    // ZWS).
    EXPECT_EQ(files[1].parts[2].content.substr(1, 2), "WS");  // a SWF movie
    EXPECT_EQ(files[0].authorization, "Basic " + webtest::Base64("pat:pw from env"));
    ASSERT_EQ(service.EndRequests().size(), 1u);
    EXPECT_EQ(service.EndRequests()[0].Field("action"), "finished");
}

TEST_F(BenchUpload, PublishesAndUploadsATemplateShowAsAZip) {
    env.Set("PICTAVO_PASSWORD", "pw");
    // A folder of its own keeps this project apart from the classic one that SetUp made.
    const std::string folder = temp / "template-project";
    const auto [made, madeOutput] = RunCommand(kBin + "pictavo-bench-make-project 3 320 240 '" +
                                               folder + "' 3 classic/heritage.xml 2>&1");
    ASSERT_EQ(made, 0) << madeOutput;
    const auto [status, output] = RunCommand(kBin + "pictavo-bench-upload '" + folder +
                                             "/bench.ptv' " + service.Url() + " pat 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("page link   https://photos.example/album/"), std::string::npos)
        << output;
    const auto files = service.FileRequests();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, "/services/uploadNew.php");
    EXPECT_EQ(files[0].parts[2].filename, "nimbalo_thumbnail.jpg");
    EXPECT_EQ(files[1].parts[2].filename, "upload.zip");
    EXPECT_EQ(files[1].parts[2].content.substr(0, 4), std::string("PK\x03\x04"));
    // The shared sid ties the thumbnail and the archive to one upload.
    EXPECT_EQ(files[0].PartValue("sid"), files[1].PartValue("sid"));
    ASSERT_EQ(service.EndRequests().size(), 1u);
    EXPECT_EQ(service.EndRequests()[0].path, "/services/uploadNew.php");
    // The archive that arrived is whole and holds the show's configuration.
    const webtest::ReceivedPart& zip = files[1].parts[2];
    // size counts every byte that arrived, while content stops at a limit. If they differ, the
    // copy written below would be cut short and unzip would fail for that reason alone.
    ASSERT_EQ(zip.size, zip.content.size()) << "the test keeps only the first MiB";
    ASSERT_TRUE(platform::WriteFileAtomically(temp / "received.zip", zip.content));
    const auto [tested, listing] = RunCommand("unzip -l '" + temp / "received.zip" + "' 2>&1");
    EXPECT_EQ(tested, 0) << listing;
    EXPECT_NE(listing.find(".xml"), std::string::npos) << listing;
    EXPECT_NE(listing.find(".jpg"), std::string::npos) << listing;
}

TEST_F(BenchUpload, FailsWhenTheServiceRefuses) {
    env.Set("PICTAVO_PASSWORD", "pw");
    // Replaced before the command starts, because the service calls it from its own threads.
    service.fileAnswer = [](const webtest::ReceivedRequest&, int) {
        return std::string("704\nrefused\n\n");
    };
    const auto [status, output] = RunCommand(kBin + "pictavo-bench-upload '" + temp / "bench.ptv" +
                                             "' " + service.Url() + " pat 2>&1");
    EXPECT_NE(status, 0) << output;
    EXPECT_EQ(output.find("page link"), std::string::npos) << output;
}

TEST_F(BenchUpload, NeedsThePasswordInTheEnvironment) {
    // Removes a value that the surrounding environment may have set.
    env.Unset("PICTAVO_PASSWORD");
    const auto [status, output] = RunCommand(kBin + "pictavo-bench-upload '" + temp / "bench.ptv" +
                                             "' " + service.Url() + " pat 2>&1");
    EXPECT_EQ(status, 2) << output;
    // No request at all means that the command stopped before it contacted the service.
    EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
