/*
 * Drives web::CUploadJob against a fake upload service and checks the helpers around it: answer
 * parsing, status and speed texts, the file list, session ids and the upload log page. A job test
 * writes small files into a temporary folder, builds UploadSettings, starts the job and waits on
 * the host sink for the ending message. It then compares the job's snapshot with the requests the
 * service recorded and the boxes the prompt kept. Jobs and service handlers work on other threads
 * than the test, so flags shared with them are atomics or stand under a mutex, and ends are
 * awaited instead of assumed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "FakeService.h"
#include "document/AlbumProject.h"
#include "image/Image.h"
#include "image/JpegCodec.h"
#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"
#include "platform/Utf8.h"
#include "tests/support/ScopedTemp.h"
#include "web/Upload.h"
#include "web/UploadLog.h"

namespace {

using web::CUploadJob;
using web::UploadOutcome;

// Stands in for the user interface: it keeps what the job would have shown or opened instead of
// blocking on a dialog. The job may call it from its worker, so both methods take the mutex; tests
// that read the lists without it do so once the job has ended.
class RecordingPrompt : public web::UploadPrompt {
public:
    struct Box {
        std::string text;
        std::string caption;
        bool error;
    };
    void ShowMessage(const std::string& text, const std::string& caption, bool error) override {
        std::lock_guard lock(mutex);
        boxes.push_back({text, caption, error});
    }
    void OpenPage(const std::string& link) override {
        std::lock_guard lock(mutex);
        opened.push_back(link);
    }
    std::mutex mutex;
    std::vector<Box> boxes;
    std::vector<std::string> opened;
};

// Walks the text one sequence at a time. A length of 0 marks bytes that start no valid sequence,
// and it has to end the walk there, since adding 0 to the index would loop forever. An empty text
// counts as valid.
bool IsValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = platform::Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Waits for something the upload's worker or the service does; false if it never comes.
bool Eventually(const std::function<bool()>& done,
                std::chrono::seconds timeout = std::chrono::seconds(30)) {
    // The steady clock keeps the deadline right when the system time is changed. The condition is
    // tested before the deadline, so one that already holds succeeds even with a timeout of zero.
    // It runs on the test's thread about every 10 ms, so whatever it reads must be safe to share
    // with the thread that writes it.
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Shared ground for the job tests: a fresh folder, service, sinks and prompt for each test, so
// requests and messages counted in one test never come from another.
class UploadTest : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the path is returned and a job can measure it at once. Binary mode keeps zip and
    // movie bytes from being changed by line-end translation.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = temp / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Gives settings that work as they are; tests then change the one field they are about. The
    // album's values are title, description, tags and privacy in that order, and privacy 1 reaches
    // the service as "private". The 5 second stall time keeps a stuck connection from holding up
    // the run.
    web::UploadSettings Settings(std::vector<std::string> files) {
        web::UploadSettings settings;
        settings.serviceUrl = service.Url();
        settings.user = "pat";
        settings.password = "pw";
        settings.files = std::move(files);
        settings.album = {"My show", "Holiday", "sea sun", 1};
        settings.logPath = temp / "upload.html";
        settings.stallTimeout = std::chrono::seconds(5);
        return settings;
    }

    // Runs a job to its end.
    web::UploadSnapshot Run(CUploadJob& job) {
        // These are EXPECT checks because ASSERT can only be used in functions returning void, so
        // a job that does not start still goes through the 20 second wait. Join comes before
        // Snapshot so that the state returned is the final one. Only for jobs that end with
        // WM_UPLOAD_FINISHED: a too large upload ends with another message.
        EXPECT_EQ(job.Start(), CUploadJob::StartResult::Started);
        EXPECT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(20)));
        job.Join();
        return job.Snapshot();
    }

    // Counts the finish messages so that tests can demand exactly one. Each comparison adds 0 or 1
    // to the sum.
    int FinishedCount() const {
        int n = 0;
        for (const auto number : host.Numbers()) n += number == web::WM_UPLOAD_FINISHED;
        return n;
    }

    // Members are destroyed from the last to the first, so the folder outlives the service. A job
    // is a local of the test body and is therefore gone before the sinks and prompt given to its
    // constructor.
    testsupport::ScopedTempFolder temp{"web-upload"};
    webtest::FakeService service;
    platform::RecordingMessageSink page;
    platform::RecordingMessageSink host;
    RecordingPrompt prompt;
};

TEST_F(UploadTest, ClassicShowIsSentFileByFileAndConfirmed) {
    const std::string thumb = Write("nimbalo_thumbnail.jpg", std::string(3000, 'j'));
    // The movie is 3 + 20000 = 20003 bytes, the size expected of the received part below. With the
    // 3000 byte thumbnail the contents come to 23003 bytes.
    const std::string movie = Write("show.swf", "FWS" + std::string(20000, 'm'));
    web::UploadSettings settings = Settings({thumb, movie});
    settings.openPageLink = true;
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);

    EXPECT_EQ(s.outcome, UploadOutcome::Succeeded) << s.failure;
    const auto files = service.FileRequests();
    ASSERT_EQ(files.size(), 2u);
    // The session id is made by the job, so the test cannot know it beforehand. It takes the id
    // from the first request and requires the same one in the second file, in the end request and
    // in both links.
    const std::string sid = files[0].PartValue("sid");
    EXPECT_FALSE(sid.empty());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(files[i].path, "/services/upload.php");
        EXPECT_EQ(files[i].PartValue("sid"), sid);
        EXPECT_EQ(files[i].PartValue("action"), "upload");
        EXPECT_EQ(files[i].authorization, "Basic " + webtest::Base64("pat:pw"));
        EXPECT_EQ(files[i].userAgent, "Nimbalo Uploader");
    }
    // Index 2 is the file itself, after the parts for the session id and the action, so these
    // checks also pin the order of the parts in the form.
    EXPECT_EQ(files[0].parts[2].filename, "nimbalo_thumbnail.jpg");
    EXPECT_EQ(files[1].parts[2].filename, "show.swf");
    EXPECT_EQ(files[1].parts[2].size, 20003u);

    const auto ends = service.EndRequests();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Field("sid"), sid);
    EXPECT_EQ(ends[0].Field("action"), "finished");
    EXPECT_EQ(ends[0].Field("title"), "My show");
    EXPECT_EQ(ends[0].Field("description"), "Holiday");
    EXPECT_EQ(ends[0].Field("tag"), "sea sun");
    EXPECT_EQ(ends[0].Field("privacy"), "private");

    EXPECT_EQ(s.statusHistory.front(), "Connecting...");
    EXPECT_EQ(s.statusHistory[1], "Connected.");
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // "begins with". The rest of the line is the file's path, which differs between runs and may
    // be cut short.
    EXPECT_EQ(s.statusHistory[2].rfind("Uploading file 1 of 2 : ", 0), 0u) << s.statusHistory[2];
    EXPECT_EQ(s.statusHistory[3].rfind("Uploading file 2 of 2 : ", 0), 0u);
    EXPECT_EQ(s.statusHistory.back(), web::kTextUploadSucceeded);
    EXPECT_EQ(s.log, "File nimbalo_thumbnail.jpg  ...  OK.\nFile show.swf  ...  OK.\n");
    EXPECT_EQ(s.pageLink, "https://photos.example/album/" + sid + ".html");
    EXPECT_EQ(s.movieLink, "https://photos.example/album/" + sid + ".swf");
    EXPECT_TRUE(s.resultVisible);
    EXPECT_TRUE(s.viewLogVisible);
    EXPECT_FALSE(s.progressVisible);
    EXPECT_FALSE(s.connected);
    // The page is opened once, and only because openPageLink was switched on above; the template
    // test leaves that setting alone and expects nothing to be opened.
    EXPECT_EQ(prompt.opened, std::vector<std::string>{s.pageLink});
    EXPECT_TRUE(prompt.boxes.empty());

    // Progress: in order, never backwards, ending at the whole of what was sent.
    std::intptr_t last = -1;
    int progressCount = 0;
    // The page sink receives updates for several fields through one message number, with the field
    // in wParam and its value in lParam. Only progress is compared here. Starting from -1 lets a
    // first progress of 0 pass.
    for (const auto& m : page.Messages()) {
        if (m.msg != web::WM_UPLOAD_PAGE_UPDATE ||
            m.wParam != static_cast<std::uintptr_t>(web::UploadField::Progress)) {
            continue;
        }
        EXPECT_GE(m.lParam, last);
        last = m.lParam;
        ++progressCount;
    }
    EXPECT_GE(progressCount, 2);
    EXPECT_EQ(static_cast<std::uint64_t>(last), s.totalBytes);
    EXPECT_GT(s.totalBytes, 23003u);  // the files and their part headers
    EXPECT_EQ(FinishedCount(), 1);
    // The finish message has to be the last one the host gets, since the host may take it as the
    // sign that the job is over.
    EXPECT_EQ(host.Numbers().back(), web::WM_UPLOAD_FINISHED);

    std::string log;
    ASSERT_TRUE(platform::ReadWholeFile(temp / "upload.html", log));
    EXPECT_NE(log.find("<a href=\"" + s.pageLink + "\">"), std::string::npos) << log;
}

// Theme style 1 sends both the file requests and the end request to uploadNew.php, where the
// classic show uses upload.php. The thumbnail still goes first, and both files share one session
// id.
TEST_F(UploadTest, TemplateShowSendsThumbnailThenZip) {
    const std::string thumb = Write("nimbalo_thumbnail.jpg", "jpeg");
    const std::string zip =
        Write("upload.zip", webtest::MakeZip({{"index.html", "<html></html>"}, {"a.jpg", "x"}}));
    web::UploadSettings settings = Settings({thumb, zip});
    settings.themeStyle = 1;
    settings.album = {"", "", "", 0};
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(s.outcome, UploadOutcome::Succeeded) << s.failure;
    const auto files = service.FileRequests();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, "/services/uploadNew.php");
    EXPECT_EQ(files[0].parts[2].filename, "nimbalo_thumbnail.jpg");
    EXPECT_EQ(files[1].parts[2].filename, "upload.zip");
    // These four bytes open the first entry of a zip archive, so finding them shows that the
    // archive's start arrived unaltered.
    EXPECT_EQ(files[1].parts[2].content.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(files[0].PartValue("sid"), files[1].PartValue("sid"));
    const auto ends = service.EndRequests();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].path, "/services/uploadNew.php");
    // Empty album texts are not sent; privacy 0 is public.
    EXPECT_EQ(ends[0].fields.count("title"), 0u);
    // The check is on the field's presence, not on an empty value: a blank description or tag must
    // be left out of the form altogether.
    EXPECT_EQ(ends[0].fields.count("description"), 0u);
    EXPECT_EQ(ends[0].fields.count("tag"), 0u);
    EXPECT_EQ(ends[0].Field("privacy"), "public");
    EXPECT_TRUE(prompt.opened.empty());
}

// Code 704 for a file ends the whole upload: the second file is not sent, and the service is told
// "canceled" instead of "finished". The user sees the raw answer in a box, while the log gets its
// second and third lines as "Failed: quota, [your space is full]".
TEST_F(UploadTest, RefusalStopsTheUploadAndCancelsIt) {
    service.fileAnswer = [](const webtest::ReceivedRequest&, int) {
        return std::string("704\nquota\nyour space is full\n");
    };
    CUploadJob job(Settings({Write("a.jpg", "a"), Write("b.swf", "b")}), page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(service.FileRequests().size(), 1u);
    const auto ends = service.EndRequests();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Field("action"), "canceled");
    EXPECT_EQ(ends[0].fields.size(), 2u);  // sid and action only
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text, "704\nquota\nyour space is full\n");
    EXPECT_EQ(prompt.boxes[0].caption, "Upload Failed");
    EXPECT_EQ(s.log, "Failed: quota, [your space is full]\n");
    EXPECT_EQ(s.outcome, UploadOutcome::Failed);
    EXPECT_EQ(s.status, web::kTextUploadFailed);
    EXPECT_EQ(FinishedCount(), 1);
}

// A code such as 500 concerns one file only, unlike 704. It is logged as failed, the next file is
// still sent, and the upload as a whole succeeds because the end request is answered with links.
// Requests are numbered from 1.
TEST_F(UploadTest, OtherAnswersAreLoggedAndTheUploadGoesOn) {
    service.fileAnswer = [](const webtest::ReceivedRequest&, int number) {
        return number == 1 ? std::string("500\nthumb.jpg\nbad picture\n")
                           : std::string("200\nb.swf\n\n");
    };
    CUploadJob job(Settings({Write("a.jpg", "a"), Write("b.swf", "b")}), page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(s.log, "Failed: thumb.jpg, [bad picture]\nFile b.swf  ...  OK.\n");
    EXPECT_EQ(service.FileRequests().size(), 2u);
    EXPECT_EQ(s.outcome, UploadOutcome::Succeeded);
}

// The files went through, but the answer to the end request decides the outcome. Without links
// there is nothing to show or record, so the result stays hidden and no log page is created.
TEST_F(UploadTest, AnEndWithoutLinksIsAFailure) {
    service.endAnswer = [](const webtest::ReceivedRequest&) { return std::string("500\n"); };
    CUploadJob job(Settings({Write("a.swf", "a")}), page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(s.outcome, UploadOutcome::Failed);
    EXPECT_EQ(s.status, web::kTextUploadFailed);
    EXPECT_FALSE(s.resultVisible);
    EXPECT_FALSE(platform::RegularFileExists(temp / "upload.html"));
    EXPECT_EQ(FinishedCount(), 1);
}

TEST_F(UploadTest, StopDuringTheFirstFileSendsCanceledAndNothingMore) {
    // Holding the answer pins the job in the middle of the first file, so the stop cannot come too
    // late. The handler's flag is atomic because it is set outside the test's thread.
    service.HoldFileAnswers();
    std::atomic<bool> arrived{false};
    service.onFileRequest = [&](int) { arrived = true; };
    CUploadJob job(Settings({Write("a.jpg", "a"), Write("b.swf", "b")}), page, host, prompt);
    ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
    ASSERT_TRUE(Eventually([&] { return arrived.load(); }));
    // While connected the job must not be closed; CanClose turns true again once it has ended, as
    // checked after Join.
    EXPECT_TRUE(job.IsConnected());
    EXPECT_FALSE(job.CanClose());
    const auto stopped = std::chrono::steady_clock::now();
    job.Stop();
    // Well before the 15 s the connection may take: stopped, not timed out.
    ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(7));
    job.Join();
    // The answer is let go only after the job has ended, so the ending can only have come from
    // Stop and not from the first file completing.
    service.Release();
    const web::UploadSnapshot s = job.Snapshot();
    EXPECT_EQ(s.outcome, UploadOutcome::Canceled);
    EXPECT_EQ(s.status, web::kTextUploadCanceled);
    EXPECT_TRUE(job.CanClose());
    const auto ends = service.EndRequests();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Field("action"), "canceled");
    // The held first request is recorded once released; the second file never went out.
    EXPECT_TRUE(Eventually([&] { return !service.FileRequests().empty(); }));
    EXPECT_LE(service.FileRequests().size(), 1u);
    for (const auto& r : service.FileRequests()) EXPECT_EQ(r.parts[2].filename, "a.jpg");
}

TEST_F(UploadTest, AConnectionDroppedMidFileFails) {
    // The file is 4 MiB, 32 times the 128 KiB given to the server, so the connection is lost while
    // most of the body is still to be sent. The job must end as failed and take the progress
    // display away.
    webtest::DroppingServer dropping(128 * 1024);
    const std::string big = temp / "big.swf";
    ASSERT_TRUE(webtest::MakeSparseFile(big, 4 << 20));
    web::UploadSettings settings = Settings({big});
    settings.serviceUrl = dropping.Url();
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(s.outcome, UploadOutcome::Failed);
    EXPECT_EQ(s.status, web::kTextUploadFailed);
    EXPECT_FALSE(s.progressVisible);
    EXPECT_EQ(FinishedCount(), 1);
}

TEST_F(UploadTest, AnUnreachableServiceEndsWithTheConnectMessage) {
    // A service is started only to learn a port that was free and is then destroyed at the end of
    // the block, so that nothing listens there when the job connects.
    int port = 0;
    {
        webtest::FakeService gone;
        port = gone.Port();
    }
    web::UploadSettings settings = Settings({Write("a.swf", "a")});
    settings.serviceUrl = "http://127.0.0.1:" + std::to_string(port);
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text, web::kTextConnectFailed);
    EXPECT_EQ(s.outcome, UploadOutcome::Failed);
    EXPECT_EQ(FinishedCount(), 1);
}

// Plain http is accepted for the loopback address in the other tests, but not for a remote host.
// Names under .invalid never resolve, so the connection would fail anyway; the word "https" in the
// box is what tells this refusal from an ordinary connection failure.
TEST_F(UploadTest, AnUnencryptedRemoteServiceGetsNoPassword) {
    web::UploadSettings settings = Settings({Write("a.swf", "a")});
    settings.serviceUrl = "http://upload.example.invalid";
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text.rfind(web::kTextConnectFailed, 0), 0u);
    EXPECT_NE(prompt.boxes[0].text.find("https"), std::string::npos) << prompt.boxes[0].text;
    EXPECT_EQ(s.outcome, UploadOutcome::Failed);
}

// The limit is inclusive: a total equal to it is sent. Adding the one byte thumbnail puts the
// total one byte over, which shows that the sum of the files counts and not each file alone.
TEST_F(UploadTest, SizeLimitIsTenMebibytes) {
    const std::string exact = temp / "exact.swf";
    ASSERT_TRUE(webtest::MakeSparseFile(exact, web::kUploadSizeLimit));
    {
        CUploadJob job(Settings({exact}), page, host, prompt);
        EXPECT_EQ(job.GetTotalSize(), web::kUploadSizeLimit);
        EXPECT_EQ(job.Start(), CUploadJob::StartResult::Started);
        ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(20)));
        EXPECT_EQ(job.Snapshot().outcome, UploadOutcome::Succeeded);
    }
    // The first job's messages are dropped because the host's whole list is compared below. A
    // refused start reports WM_UPLOAD_TOO_LARGE and no finish message, so waiting for the latter
    // would run into its timeout.
    host.Clear();
    const std::string thumb = Write("t.jpg", "t");
    CUploadJob job(Settings({thumb, exact}), page, host, prompt);
    EXPECT_EQ(job.Start(), CUploadJob::StartResult::TooLarge);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text,
              "Exceed the upload size limit 10.0 mb, please delete some photo and try again "
              "later!");
    EXPECT_EQ(host.Numbers(), std::vector<std::uint32_t>{web::WM_UPLOAD_TOO_LARGE});
}

// Cut to 32 bits, 5000000000 would become 705032704, which is still over the limit, so only the
// GetTotalSize check would notice. The second size would become 1 and be let through, so it tests
// the refusal itself.
TEST_F(UploadTest, HugeFilesAreRefusedWithoutSendingAnything) {
    // 5 GB, and 4 GiB + 1 byte (which a 32-bit total would count as 1 byte).
    for (const std::uint64_t size : {5000000000ull, (4ull << 30) + 1}) {
        SCOPED_TRACE(size);
        const std::string huge = temp / "huge.zip";
        ASSERT_TRUE(webtest::MakeSparseFile(huge, size));
        host.Clear();
        CUploadJob job(Settings({huge}), page, host, prompt);
        EXPECT_EQ(job.GetTotalSize(), size);
        EXPECT_EQ(job.Start(), CUploadJob::StartResult::TooLarge);
        EXPECT_EQ(host.Numbers(), std::vector<std::uint32_t>{web::WM_UPLOAD_TOO_LARGE});
    }
    EXPECT_TRUE(service.Requests().empty());
}

// A file that does not exist and an empty one both add nothing to the total. The host gets no
// message at all in this case, so a caller has to act on the value returned by Start instead of
// waiting for an ending.
TEST_F(UploadTest, NothingToSendIsRefused) {
    CUploadJob job(Settings({temp / "missing.swf", Write("empty.swf", "")}), page, host, prompt);
    EXPECT_EQ(job.Start(), CUploadJob::StartResult::NothingToSend);
    ASSERT_FALSE(prompt.boxes.empty());
    EXPECT_EQ(prompt.boxes.back().text, web::kTextNothingToSend);
    // The refusal comes before any connection is made, so the service has no request on record.
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_TRUE(host.Numbers().empty());
}

// Album texts are free text from the user. Line breaks must arrive inside their own field and must
// not start a new header or a new request.
TEST_F(UploadTest, LineBreaksInAlbumTextsStayInTheirFields) {
    web::UploadSettings settings = Settings({Write("a.swf", "a")});
    settings.album.title = "Title\r\nX-Injected: 1";
    settings.album.tags = "a\r\n\r\nGET / HTTP/1.1";
    settings.album.description = "caf\xE9 line\nnext";  // an old single-byte text
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(s.outcome, UploadOutcome::Succeeded);
    const auto ends = service.EndRequests();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Field("title"), "Title\r\nX-Injected: 1");
    EXPECT_EQ(ends[0].Field("tag"), "a\r\n\r\nGET / HTTP/1.1");
    // The single byte E9 is é in the old western encodings. It is sent as the UTF-8 pair C3 A9,
    // and the line feed is kept.
    EXPECT_EQ(ends[0].Field("description"), "caf\xC3\xA9 line\nnext");
    EXPECT_EQ(ends[0].headers.count("X-Injected"), 0u);
    // One file request and one end request. A third would mean that the "GET" line in the tags had
    // been read as a request of its own.
    EXPECT_EQ(service.Requests().size(), 2u);
}

// Answers come from outside and end up in the log text and in an HTML page, so neither may be
// broken by odd bytes or markup. None of this fails the upload, as the end answer still carries
// links.
TEST_F(UploadTest, StrangeAnswersNeverBreakThePage) {
    service.fileAnswer = [](const webtest::ReceivedRequest&, int number) {
        if (number == 1) return std::string(1 << 20, 'z');  // 1 MB without a line feed
        return std::string("200\n\xFF\xFE\xC3(bad\x01\n\n");
    };
    // The value holds two links separated by a comma: the first tries to close its attribute and
    // add a script, the second is not a web address.
    service.endAnswer = [](const webtest::ReceivedRequest&) {
        return std::string("601\nhttps://p.example/a\"><script>x</script>,javascript:alert(1)\n");
    };
    CUploadJob job(Settings({Write("a.jpg", "a"), Write("b.swf", "b")}), page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_TRUE(IsValidUtf8(s.log));
    // A text without a line feed has no code and no values, so the megabyte of "z" leaves only the
    // 13 characters of an empty failure line.
    EXPECT_EQ(s.log.substr(0, 13), "Failed: , []\n");
    EXPECT_EQ(s.log.find('\x01'), std::string::npos);
    EXPECT_EQ(s.outcome, UploadOutcome::Succeeded);
    std::string log;
    ASSERT_TRUE(platform::ReadWholeFile(temp / "upload.html", log));
    EXPECT_EQ(log.find("<script>"), std::string::npos);
    // The checks are on the page's source: the script must appear in escaped form, and the second
    // link must not become something that can be clicked.
    EXPECT_EQ(log.find("href=\"javascript"), std::string::npos);
    EXPECT_NE(log.find("&lt;script&gt;"), std::string::npos);
}

// The first line is the code and the next two are the values; later lines are ignored and a
// carriage return before the line feed is dropped. The code must be a whole number that fits:
// "12abc" and "99999999999999" both give 0, with the value "x" still read. Without any line feed
// nothing is read, yet a last line lacking one counts, as in "704\nquota\nfull". An empty first
// line gives no values, even when text follows.
TEST(ParseUploadResponse, ReadsCodeAndValues) {
    struct Case {
        std::string text;
        int code;
        const char* value1;
        const char* value2;
    } cases[] = {
        {"200\nmyalbum.swf\n\n", 200, "myalbum.swf", ""},
        {"601\nhttp://a/p.html,http://a/m.swf\n", 601, "http://a/p.html,http://a/m.swf", ""},
        {"704\nquota\nfull\nmore\n", 704, "quota", "full"},
        {"704\nquota\nfull", 704, "quota", "full"},
        {"200\r\nwin\r\nline\r\n", 200, "win", "line"},
        {"200", 0, "", ""},  // no line feed at all
        {"\n200\n", 0, "", ""},
        {"abc\nx\n", 0, "x", ""},
        {"12abc\nx\n", 0, "x", ""},
        {"99999999999999\nx\n", 0, "x", ""},
        {"", 0, "", ""},
        {"200\n", 200, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const web::UploadResponse r = web::ParseUploadResponse(c.text);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.value1, c.value1);
        EXPECT_EQ(r.value2, c.value2);
    }
}

TEST(UploadTexts, StatusSpeedAndLinks) {
    EXPECT_EQ(web::FormatUploadStatus(1, 2, "/a/b.swf"), "Uploading file 1 of 2 : /a/b.swf");
    const std::string longPath =
        "/home/someone/Documents/Pictavo Professional/output/a-rather-long-name.swf";
    const std::string status = web::FormatUploadStatus(2, 2, longPath);
    // The cut leaves 70 characters and adds three dots. "Uploading file 2 of 2 : " takes 24 of
    // them, so 46 characters of the path remain. The limit is on the whole line and not on the
    // path alone.
    EXPECT_EQ(status.size(), 73u);
    EXPECT_EQ(status.substr(70), "...");
    // A cut never splits a character.
    const std::string accented = web::FormatUploadStatus(
        1, 1, std::string(60, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_TRUE(IsValidUtf8(accented));
    // The boundary lies at 70: a link of 69 characters is returned unchanged, while one of exactly
    // 70 keeps all its characters and gets the dots as well.
    EXPECT_EQ(web::ShortenLink(std::string(69, 'a')), std::string(69, 'a'));
    EXPECT_EQ(web::ShortenLink(std::string(70, 'a')), std::string(70, 'a') + "...");

    // Sizes are divided by 1024, so 2048000 shows as 2000. The speed is bytes per millisecond,
    // 2048000 / 2000 = 1024.0. The second time is the estimated total, elapsed time multiplied by
    // total over sent: 2 s * 2 = 4 s.
    EXPECT_EQ(web::FormatUploadSpeed(2048000, 4096000, std::chrono::milliseconds(2000)),
              "Bytes: 2000 / 4000 kb   Speed: 1024.0 kb/s   Time: 00:00:02 / 00:00:04");
    // An extreme estimate: 3723 s for one byte of 4000000 gives 14892000000 s, more than 32 bits
    // can hold. The hours are not wrapped into days, so it shows as 4136666:40:00.
    EXPECT_EQ(web::FormatUploadSpeed(1, 4000000, std::chrono::milliseconds(3723000)),
              "Bytes: 0 / 3906 kb   Speed: 0.0 kb/s   Time: 01:02:03 / 4136666:40:00");
    // With nothing sent yet the estimate would divide by zero, so it is shown as zero. Half a
    // second and 10 bytes are both rounded down to 0.
    EXPECT_EQ(web::FormatUploadSpeed(0, 10, std::chrono::milliseconds(500)),
              "Bytes: 0 / 0 kb   Speed: 0.0 kb/s   Time: 00:00:00 / 00:00:00");
    // With no time elapsed there is no speed to compute, so the text is empty.
    EXPECT_EQ(web::FormatUploadSpeed(10, 10, std::chrono::milliseconds(0)), "");
}

// The id is the time in seconds as lowercase hex, followed by three more hex digits whose value
// stays below 1000, so between 000 and 3e7. The time takes eight digits at present, which gives
// the minimum length of 11.
TEST(UploadSessionId, IsHexTimeAndThreeDigits) {
    const std::string id = web::MakeUploadSessionId();
    ASSERT_GE(id.size(), 11u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    const long long seconds = std::stoll(id.substr(0, id.size() - 3), nullptr, 16);
    // The clock is read again after the id was made, so a few seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr)), 5.0);
    EXPECT_LT(std::stoi(id.substr(id.size() - 3), nullptr, 16), 1000);
}

// Entries are added at the top, so the second address has to be found before the first. The
// ampersand in it is written as &amp;amp; in the page, which is why the search uses that form.
TEST(UploadLog, NewestEntryComesFirstAndTheOldFileIsKept) {
    testsupport::ScopedTempFolder temp("web-log");
    const std::string path = temp / "upload.html";
    ASSERT_TRUE(
        web::AppendUploadLogEntry(path, "https://p.example/1.html", "https://p.example/1.swf"));
    ASSERT_TRUE(web::AppendUploadLogEntry(path, "https://p.example/2.html?a=1&b=2", "ftp://x"));
    std::string page;
    ASSERT_TRUE(platform::ReadWholeFile(path, page));
    const std::size_t second = page.find("https://p.example/2.html?a=1&amp;b=2");
    const std::size_t first = page.find("https://p.example/1.html");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);
    // An address that is not a web link is still recorded, but as plain text.
    EXPECT_EQ(page.find("href=\"ftp://"), std::string::npos);
    EXPECT_NE(page.find("ftp://x"), std::string::npos);

    // A page the program did not write is left alone.
    const std::string foreign = temp / "other.html";
    ASSERT_TRUE(platform::WriteFileAtomically(foreign, "<html>mine</html>"));
    std::string error;
    // The refusal returns false, gives a reason through the optional last argument and leaves the
    // file's content as it was. The job relies on this to report a log problem without failing.
    EXPECT_FALSE(web::AppendUploadLogEntry(foreign, "https://p.example/", "", &error));
    EXPECT_FALSE(error.empty());
    std::string kept;
    ASSERT_TRUE(platform::ReadWholeFile(foreign, kept));
    EXPECT_EQ(kept, "<html>mine</html>");
}

}  // namespace

namespace {

// Checks that the project's account, album texts, privacy, style and log path are carried over,
// and that the project's 0 flag switches off opening the page.
TEST(UploadSettingsFromProject, TakesAccountAlbumAndStyle) {
    testsupport::ScopedTempFolder temp("web-project");
    testsupport::ScopedEnv env;
    // Set before the project is created, so that paths it takes from the documents folder fall
    // inside the temporary one and not in the user's own.
    env.Set("XDG_DOCUMENTS_DIR", temp / "documents");
    CAlbumProject project;
    project.NewProject();
    project.SetAccount("pat", "pw");
    project.SetUploadInfo("T", "D", "tag1 tag2", 1);
    project.SetThemeStyle(1);
    project.bOpenNimbalo = 0;
    const web::UploadSettings s = web::UploadSettingsFromProject(project, "https://s.example");
    EXPECT_EQ(s.serviceUrl, "https://s.example");
    EXPECT_EQ(s.user, "pat");
    EXPECT_EQ(s.password, "pw");
    EXPECT_EQ(s.themeStyle, 1);
    EXPECT_EQ(s.album.title, "T");
    EXPECT_EQ(s.album.description, "D");
    EXPECT_EQ(s.album.tags, "tag1 tag2");
    EXPECT_EQ(s.album.privacy, 1);
    EXPECT_FALSE(s.openPageLink);
    EXPECT_EQ(s.logPath, project.GetUploadLogPath());
    EXPECT_NE(s.logPath.find("upload.html"), std::string::npos);
    // Only the settings are copied here. The files come separately, either from a list such as
    // MakeUploadFileList gives or from the prepare step.
    EXPECT_TRUE(s.files.empty());
}

}  // namespace

namespace {

// The function makes no archive itself: it calls the function it is given, and only for a template
// show. The counter shows that a classic show never asks for one.
TEST(MakeUploadFileList, MovieOrZipAfterTheThumbnail) {
    testsupport::ScopedTempFolder temp("web-files");
    CAlbumProject project;
    project.NewProject();
    project.SetOutputFolder(temp / "out");
    project.SetTempFolder(temp / "tmp");
    // No photos: no thumbnail, only the movie.
    int zips = 0;
    auto files = web::MakeUploadFileList(project, [&] {
        ++zips;
        return true;
    });
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], temp / "out/" + project.GetSwfFileName());
    EXPECT_EQ(zips, 0);
    project.SetThemeStyle(1);
    files = web::MakeUploadFileList(project, [&] {
        ++zips;
        return true;
    });
    // The callback's answer is taken at its word. No archive was written here, yet its path is
    // listed because true was returned.
    EXPECT_EQ(files, std::vector<std::string>{project.GetUploadZipPath()});
    EXPECT_EQ(zips, 1);
    // A zip that could not be made sends nothing at all, and says why.
    std::string why;
    EXPECT_TRUE(web::MakeUploadFileList(
                    project, [] { return false; }, &why)
                    .empty());
    EXPECT_NE(why.find(project.GetUploadZipPath()), std::string::npos) << why;
}

// Fault: a template upload made its thumbnail before anything had made the temporary folder (the
// packer makes it later), so the album was sent without a thumbnail and nothing said so.
TEST(MakeUploadFileList, ATemplateUploadWithoutItsTemporaryFolderWentWithoutItsThumbnail) {
    // A real photo is needed here, because the thumbnail is made from the project's photos and has
    // to end up as a file on disk.
    testsupport::ScopedTempFolder temp("web-thumb");
    std::string error;
    ASSERT_TRUE(
        image::SaveJpeg(image::Image(400, 300, {200, 120, 40}), temp / "photo.jpg", 90, error))
        << error;
    CAlbumProject project;
    project.NewProject();
    project.SetOutputFolder(temp / "out");
    project.SetThemeStyle(1);
    project.AddPhoto(project.CreatePhotoNode(temp / "photo.jpg"));
    project.SetTempFolder(temp / "tmp");
    // Removed after the project is set up, so that the folder is certainly absent when the list is
    // made, whichever earlier call may have created it.
    std::filesystem::remove_all(temp / "tmp");
    std::vector<std::string> problems;
    auto files = web::MakeUploadFileList(
        project, [] { return true; }, nullptr, &problems);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], temp / "tmp/nimbalo_thumbnail.jpg");
    EXPECT_TRUE(std::filesystem::is_regular_file(files[0]));
    EXPECT_EQ(files[1], project.GetUploadZipPath());
    EXPECT_TRUE(problems.empty());

    // A thumbnail that cannot be made at all is told; the album goes without it.
    project.ClearPhotoList();
    // The node points to a photo that does not exist. The list then holds the archive alone, and
    // the problem names both the thumbnail and the photo so that the user can tell what to mend.
    project.AddPhoto(project.CreatePhotoNode(temp / "missing.jpg"));
    files = web::MakeUploadFileList(
        project, [] { return true; }, nullptr, &problems);
    EXPECT_EQ(files, std::vector<std::string>{project.GetUploadZipPath()});
    // The same vector was passed to the first call, which added nothing, so the single entry
    // belongs to this one.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("thumbnail"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("missing.jpg"), std::string::npos) << problems[0];
}

}  // namespace

namespace {

// Stop has to reach a job that has not finished connecting, when no request is under way yet.
// Ending this way counts as canceled and shows no connection error.
TEST(UploadStop, WorksWhileConnecting) {
    testsupport::ScopedTempFolder temp("web-stop");
    std::ofstream(temp / "a.swf") << "FWS";
    webtest::DroppingServer silent(std::size_t(1) << 30);
    web::UploadSettings settings;
    // Cutting off the first four characters, "http", and putting "https" in front makes the client
    // begin a TLS handshake with a server that does not speak it, which leaves the job waiting in
    // the connect step.
    settings.serviceUrl = "https" + silent.Url().substr(4);
    settings.files = {temp / "a.swf"};
    platform::RecordingMessageSink page;
    platform::RecordingMessageSink host;
    RecordingPrompt prompt;
    CUploadJob job(settings, page, host, prompt);
    ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
    // Gives the worker time to enter the connect step; nothing in this setup signals that it has
    // got there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto stopped = std::chrono::steady_clock::now();
    job.Stop();
    // Well before the 15 s the connection may take: stopped, not timed out.
    ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(7));
    job.Join();
    EXPECT_EQ(job.Snapshot().outcome, UploadOutcome::Canceled);
    EXPECT_TRUE(prompt.boxes.empty());
}

}  // namespace

namespace {

// By the time the end request is out, all files have arrived. A stop must still win over the
// answer with links: the outcome is canceled and no log entry is written.
TEST(UploadStop, DuringTheEndRequestCancelsTheUpload) {
    testsupport::ScopedTempFolder temp("web-stop-end");
    std::ofstream(temp / "a.swf") << "FWS";
    std::mutex mutex;
    std::condition_variable cv;
    bool endArrived = false;
    bool release = false;
    webtest::FakeService service;  // after what its handler uses, so it stops first
    // Holds the answer until the test releases it. Waiting gives the mutex back, so the test can
    // read the flag meanwhile, and the 5 second bound keeps a failed test from hanging here.
    service.endAnswer = [&](const webtest::ReceivedRequest&) {
        std::unique_lock lock(mutex);
        endArrived = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        return std::string("601\nhttps://p.example/a.html,https://p.example/a.swf\n");
    };
    web::UploadSettings settings;
    settings.serviceUrl = service.Url();
    settings.files = {temp / "a.swf"};
    settings.logPath = temp / "upload.html";
    platform::RecordingMessageSink page;
    platform::RecordingMessageSink host;
    RecordingPrompt prompt;
    CUploadJob job(settings, page, host, prompt);
    ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return endArrived; }));
    }
    job.Stop();
    // Two seconds is shorter than the 5 the handler may hold its answer, so an ending within that
    // time cannot be due to the answer arriving.
    ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(2)));
    job.Join();
    {
        std::lock_guard lock(mutex);
        release = true;
        cv.notify_all();
    }
    EXPECT_EQ(job.Snapshot().outcome, UploadOutcome::Canceled);
    EXPECT_FALSE(platform::RegularFileExists(temp / "upload.html"));
    // Waits for both end requests to be recorded, as the held one may only appear after its
    // release. The result is not used, because the size check that follows reports a shortfall
    // itself.
    Eventually([&] { return service.EndRequests().size() >= 2; });
    const auto ends = service.EndRequests();
    ASSERT_EQ(ends.size(), 2u);
    std::vector<std::string> actions{ends[0].Field("action"), ends[1].Field("action")};
    // Either request may be recorded first, so the actions are sorted before they are compared.
    std::sort(actions.begin(), actions.end());
    EXPECT_EQ(actions, (std::vector<std::string>{"canceled", "finished"}));
}

// The log path already holds a page the program did not write. It is refused as in the log's own
// test, and the snapshot carries the reason in logProblem, while the album itself was delivered
// and the outcome stays successful.
TEST(UploadLogProblem, IsReportedWithoutFailingTheUpload) {
    testsupport::ScopedTempFolder temp("web-log-problem");
    std::ofstream(temp / "a.swf") << "FWS";
    ASSERT_TRUE(platform::WriteFileAtomically(temp / "upload.html", "<html>someone else's</html>"));
    webtest::FakeService service;
    web::UploadSettings settings;
    settings.serviceUrl = service.Url();
    settings.files = {temp / "a.swf"};
    settings.logPath = temp / "upload.html";
    platform::RecordingMessageSink page;
    platform::RecordingMessageSink host;
    RecordingPrompt prompt;
    CUploadJob job(settings, page, host, prompt);
    ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
    ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(10)));
    job.Join();
    const web::UploadSnapshot s = job.Snapshot();
    EXPECT_EQ(s.outcome, UploadOutcome::Succeeded);
    EXPECT_NE(s.logProblem.find("upload log"), std::string::npos) << s.logProblem;
}

}  // namespace

namespace {

// A stopped upload's notice to the service once waited up to the whole stall time (a minute)
// with no way to stop it, while the page's Close stayed disabled.
TEST_F(UploadTest, StopEndsPromptlyWhenTheServiceNeverAnswersTheStopNotice) {
    service.HoldFileAnswers();
    // Both kinds of answer are held: the file's, so that the job is caught in the middle of a
    // request, and the notice's, so that the job has to give up on it by itself.
    service.HoldStopNotices();
    std::atomic<bool> arrived{false};
    service.onFileRequest = [&](int) { arrived = true; };
    web::UploadSettings settings = Settings({Write("a.jpg", "a"), Write("b.swf", "b")});
    // Raised from the usual 5 seconds so that the two limits can be told apart: a notice that
    // waited for the stall time would outlast the 30 second wait below.
    settings.stallTimeout = std::chrono::seconds(60);
    CUploadJob job(settings, page, host, prompt);
    ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
    ASSERT_TRUE(Eventually([&] { return arrived.load(); }));
    job.Stop();
    // The notice waits a few seconds at most: far below the minute of the stall time.
    ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(30)));
    job.Join();
    EXPECT_EQ(service.StopNoticesArrived(), 1);
    const web::UploadSnapshot s = job.Snapshot();
    EXPECT_EQ(s.outcome, UploadOutcome::Canceled);
    EXPECT_EQ(s.status, web::kTextUploadCanceled);
    EXPECT_TRUE(s.logVisible);
    // Checked before the cut below, because a log shorter than the expected ending would make the
    // subtraction wrap and substr throw.
    ASSERT_GE(s.log.size(), std::string(web::kLogStoppedUnanswered).size());
    EXPECT_EQ(s.log.substr(s.log.size() - std::string(web::kLogStoppedUnanswered).size()),
              web::kLogStoppedUnanswered)
        << s.log;
    EXPECT_FALSE(s.connected);
    EXPECT_EQ(FinishedCount(), 1);
}

// The counterpart of the unanswered notice: file answers are held but stop notices are not, so the
// log gets the text for an acknowledged stop.
TEST_F(UploadTest, AnAnsweredStopNoticeIsLogged) {
    service.HoldFileAnswers();
    std::atomic<bool> arrived{false};
    service.onFileRequest = [&](int) { arrived = true; };
    CUploadJob job(Settings({Write("a.jpg", "a")}), page, host, prompt);
    ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
    ASSERT_TRUE(Eventually([&] { return arrived.load(); }));
    job.Stop();
    ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(30)));
    job.Join();
    const web::UploadSnapshot s = job.Snapshot();
    EXPECT_EQ(s.outcome, UploadOutcome::Canceled);
    EXPECT_NE(s.log.find(web::kLogStopped), std::string::npos) << s.log;
}

// The files an upload makes itself (the thumbnail, the show's archive) are made on its worker,
// which the Stop button reaches; nothing is sent then.
TEST_F(UploadTest, StopWhileTheFilesAreMadeSendsNothing) {
    std::atomic<bool> preparing{false};
    std::atomic<bool> toldToStop{false};
    // The list may be empty here because prepare supplies the files later. Without it, a start
    // with nothing to send is refused.
    web::UploadSettings settings = Settings({});
    settings.themeStyle = 1;
    settings.prepare = [&](std::vector<std::string>& files, std::vector<std::string>&,
                           const web::UploadProgressCheck& progress, std::string*) {
        preparing = true;
        // The loop has no other way out than the progress check returning false, so it ends only
        // if Stop reaches the preparing step. The remainder keeps the reported amount between 0
        // and 999 of 1000.
        for (std::uint64_t done = 0;; ++done) {
            if (!progress(done % 1000, 1000)) break;
            std::this_thread::yield();
        }
        toldToStop = true;
        // A file is handed over although the step reports failure, to show that the list is
        // ignored after a stop.
        files = {Write("a.jpg", "a")};
        return false;
    };
    CUploadJob job(settings, page, host, prompt);
    ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
    ASSERT_TRUE(Eventually([&] { return preparing.load(); }));
    EXPECT_EQ(job.Snapshot().status, web::kTextPacking);
    job.Stop();
    ASSERT_TRUE(host.WaitFor(web::WM_UPLOAD_FINISHED, std::chrono::seconds(10)));
    job.Join();
    EXPECT_TRUE(toldToStop);
    const web::UploadSnapshot s = job.Snapshot();
    EXPECT_EQ(s.outcome, UploadOutcome::Canceled);
    EXPECT_EQ(s.status, web::kTextUploadCanceled);
    EXPECT_EQ(s.log, web::kLogStoppedEarly);
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_EQ(FinishedCount(), 1);
}

// The size is not known when the job starts, so Start returns Started for both archives and the
// limit is checked on the worker. An archive one byte over then ends with WM_UPLOAD_TOO_LARGE in
// place of the finish message, and nothing is sent.
TEST_F(UploadTest, PreparedFilesAreSentAndCheckedAgainstTheLimitOnceMade) {
    const std::string exact = temp / "exact.zip";
    ASSERT_TRUE(webtest::MakeSparseFile(exact, web::kUploadSizeLimit));
    const std::string over = temp / "over.zip";
    ASSERT_TRUE(webtest::MakeSparseFile(over, web::kUploadSizeLimit + 1));
    struct Case {
        std::string zip;
        UploadOutcome outcome;
        std::uint32_t ending;
        std::size_t filesSent;
    };
    const Case cases[] = {
        {exact, UploadOutcome::Succeeded, web::WM_UPLOAD_FINISHED, 1},
        {over, UploadOutcome::Failed, web::WM_UPLOAD_TOO_LARGE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zip);
        host.Clear();
        // The service keeps its requests over both passes, so the count is taken as a difference,
        // while the host's messages and the boxes are cleared for each pass.
        const std::size_t before = service.FileRequests().size();
        {
            std::lock_guard lock(prompt.mutex);
            prompt.boxes.clear();
        }
        web::UploadSettings settings = Settings({});
        settings.themeStyle = 1;
        settings.prepare = [&](std::vector<std::string>& files, std::vector<std::string>&,
                               const web::UploadProgressCheck&, std::string*) {
            files = {c.zip};
            return true;
        };
        CUploadJob job(settings, page, host, prompt);
        ASSERT_EQ(job.Start(), CUploadJob::StartResult::Started);
        ASSERT_TRUE(host.WaitFor(c.ending, std::chrono::seconds(30)));
        job.Join();
        const web::UploadSnapshot s = job.Snapshot();
        EXPECT_EQ(s.outcome, c.outcome) << s.failure;
        // One ending only.
        EXPECT_EQ(host.Numbers(), std::vector<std::uint32_t>{c.ending});
        EXPECT_EQ(service.FileRequests().size() - before, c.filesSent);
        if (c.outcome == UploadOutcome::Failed) {
            std::lock_guard lock(prompt.mutex);
            ASSERT_EQ(prompt.boxes.size(), 1u);
            EXPECT_EQ(prompt.boxes[0].text, web::FormatSizeLimitText(10.0));
            EXPECT_EQ(s.status, web::kTextUploadFailed);
        }
    }
}

// Fault: what an upload went without (a thumbnail that could not be made) was told nowhere: the
// album reached the service as if whole.
TEST_F(UploadTest, WhatTheUploadWentWithoutWasToldNowhere) {
    const std::string zip = Write("upload.zip", "PK" + std::string(500, 'z'));
    const std::string missing = "The album's thumbnail could not be made: no photo.";
    web::UploadSettings settings = Settings({});
    settings.themeStyle = 1;
    // Reports success together with a problem: the upload goes on with what could be made. The
    // text must reach the snapshot unchanged and also open the log.
    settings.prepare = [&](std::vector<std::string>& files, std::vector<std::string>& problems,
                           const web::UploadProgressCheck&, std::string*) {
        files = {zip};
        problems.push_back(missing);
        return true;
    };
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(s.outcome, UploadOutcome::Succeeded) << s.failure;
    EXPECT_EQ(s.problems, std::vector<std::string>{missing});
    // The log says it first, then how each file went.
    EXPECT_EQ(s.log.rfind(missing + "\n", 0), 0u) << s.log;
    EXPECT_NE(s.log.find("  ...  OK."), std::string::npos) << s.log;
    EXPECT_EQ(service.FileRequests().size(), 1u);
}

// Here the step itself fails without having been stopped, so the outcome is failed and not
// canceled. The reason is kept as it is in the snapshot and placed under a fixed first line in the
// box. The job still ends with one ordinary finish message.
TEST_F(UploadTest, FilesThatCannotBeMadeAreReportedAndNothingIsSent) {
    web::UploadSettings settings = Settings({});
    settings.prepare = [](std::vector<std::string>&, std::vector<std::string>&,
                          const web::UploadProgressCheck&, std::string* failure) {
        *failure = "the disk is full";
        return false;
    };
    CUploadJob job(settings, page, host, prompt);
    const web::UploadSnapshot s = Run(job);
    EXPECT_EQ(s.outcome, UploadOutcome::Failed);
    EXPECT_EQ(s.failure, "the disk is full");
    EXPECT_EQ(s.status, web::kTextUploadFailed);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text, "The slide show cannot be uploaded:\nthe disk is full");
    EXPECT_EQ(prompt.boxes[0].caption, web::kCaptionUploadFailed);
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_EQ(FinishedCount(), 1);
}

}  // namespace
