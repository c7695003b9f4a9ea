#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageSink.h"

class CAlbumProject;

namespace web {

// Messages to the upload page's host; the numbers are part of the system's message table.
inline constexpr std::uint32_t WM_UPLOAD_FINISHED = 0xC35;    // the worker has ended
inline constexpr std::uint32_t WM_UPLOAD_TOO_LARGE = 0xC37;   // the files pass the size limit
inline constexpr std::uint32_t WM_UPLOAD_ZIP_OUTPUT = 0xC9D;  // zip the album folder now
// To the page: one of its controls changed (wParam an UploadField); the page reads
// CUploadJob::Snapshot(). For Progress, lParam is the total of bytes sent; for Status and Log,
// the number of texts shown so far.
inline constexpr std::uint32_t WM_UPLOAD_PAGE_UPDATE = 0xCA0;

enum class UploadField : std::uintptr_t {
    Status = 1,
    Log = 2,
    Progress = 3,  // the file and total bars and the speed text
    Result = 4,    // the result link, "View Upload Log..." and the hidden bar and log
    Connected = 5,
};

inline constexpr const char* kUploadAgent = "Nimbalo Uploader";
inline constexpr const char* kUploadPathTemplate = "/services/uploadNew.php";
inline constexpr const char* kUploadPathClassic = "/services/upload.php";
// The largest upload the service takes (exactly this much is accepted).
inline constexpr std::uint64_t kUploadSizeLimit = 10485760;

// The texts of the page.
inline constexpr const char* kTextConnecting = "Connecting...";
inline constexpr const char* kTextConnected = "Connected.";
inline constexpr const char* kTextConnectFailed = "Connecting to server failed";
inline constexpr const char* kTextUploadFailed = "Upload failed.";
inline constexpr const char* kTextUploadCanceled = "Upload canceled.";
inline constexpr const char* kTextUploadSucceeded =
    "Upload successfully.Please click the link below to open.";
inline constexpr const char* kTextNothingToSend = "No file contents to be sent";
inline constexpr const char* kTextInProgress = "Uploading in progress, please stop it first!";
inline constexpr const char* kCaptionUploadFailed = "Upload Failed";
inline constexpr const char* kTextPacking = "Packing the slide show for the upload...";
inline constexpr const char* kTextPreparing = "Preparing the upload...";
// The log's last line after a stop.
inline constexpr const char* kLogStoppedEarly = "Upload stopped before anything was sent.\n";
inline constexpr const char* kLogStopped =
    "Upload stopped: the service was told to drop what it received.\n";
inline constexpr const char* kLogStoppedUnanswered =
    "Upload stopped: the service did not answer the notice to drop what it received.\n";

// One answer of the service: the code on its first line, then two values on the next lines.
// The code is 0 when the first line feed is missing, at the start, or the line is not a number.
struct UploadResponse {
    int code = 0;
    std::string value1;
    std::string value2;
};
UploadResponse ParseUploadResponse(std::string_view text);

// "%x%03x" of the seconds since 1970 and a random number below 1000.
std::string MakeUploadSessionId();

// "Uploading file %d of %d : %s", cut to its first 70 bytes and "..." when it is longer.
std::string FormatUploadStatus(int number, int count, const std::string& path);
// "Bytes: ... kb   Speed: ... kb/s   Time: hh:mm:ss / hh:mm:ss"; empty when no time passed.
std::string FormatUploadSpeed(std::uint64_t totalBytes, std::uint64_t totalSize,
                              std::chrono::milliseconds elapsed);
// The upload limit text for a limit in MiB.
std::string FormatSizeLimitText(double megabytes);
// A link as the result control shows it: its first 70 bytes and "..." when longer.
std::string ShortenLink(const std::string& link);

// Album values sent with the end request.
struct UploadAlbumInfo {
    std::string title;
    std::string description;
    std::string tags;
    int privacy = 0;  // 1 private, else public
};

// The questions and notices of an upload; the page shows message boxes and opens links.
class UploadPrompt {
public:
    virtual ~UploadPrompt() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption, bool error) = 0;
    // The service's page link after a confirmed upload when the user wants it opened.
    virtual void OpenPage(const std::string& link) = 0;
};

// (bytes done, bytes in all) of a long step; false asks the step to stop.
using UploadProgressCheck = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Packs a template show into the archive its upload sends. The publish host that made the
// show provides it; the upload worker calls it.
class ShowPacker {
public:
    virtual ~ShowPacker() = default;
    // Writes the archive at `zipPath`, telling `progress` how far it got; false (with `why`)
    // when it could not, or when `progress` asked it to stop.
    virtual bool Pack(const std::string& zipPath, const UploadProgressCheck& progress,
                      std::string* why) = 0;
};

// Makes the files of an upload on the upload worker, before anything is sent (the thumbnail,
// the show's archive). False, with the reason in `failure`, when nothing can be sent; what the
// upload goes without (a thumbnail that could not be made) is added to `problems`.
using PrepareUploadFiles =
    std::function<bool(std::vector<std::string>& files, std::vector<std::string>& problems,
                       const UploadProgressCheck& progress, std::string* failure)>;

struct UploadSettings {
    std::string serviceUrl;  // the service's address (a setting)
    std::string user;
    std::string password;
    int themeStyle = 0;              // 1 template: the upload path for zips
    std::vector<std::string> files;  // in sending order
    // When set, the worker makes the files first (and checks them then, not Start).
    PrepareUploadFiles prepare;
    UploadAlbumInfo album;
    std::string logPath;  // the upload log page; empty: no log entry
    bool openPageLink = false;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds stallTimeout{60000};
    // How long a stopped upload waits for the service to take the notice to drop it.
    std::chrono::milliseconds stopNoticeTimeout{5000};
};

enum class UploadOutcome { NotStarted, Running, Succeeded, Canceled, Failed };

// What the page shows.
struct UploadSnapshot {
    std::string status;
    std::vector<std::string> statusHistory;  // every status in order
    std::string log;
    std::string speedText;
    std::uint64_t fileBytes = 0;
    std::uint64_t fileSize = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t totalSize = 0;
    bool progressVisible = true;
    bool logVisible = true;
    bool resultVisible = false;
    bool viewLogVisible = false;
    std::string resultText;
    std::string pageLink;
    std::string movieLink;
    bool connected = false;
    UploadOutcome outcome = UploadOutcome::NotStarted;
    std::string failure;     // why it failed, for a failed or refused upload
    std::string logProblem;  // why the upload log was not written, after a confirmed upload
    // What the upload went without (the thumbnail), also at the head of the log.
    std::vector<std::string> problems;
};

// The files of a project's upload: the thumbnail (when it can be made), then the zip of the
// album folder (template style; `zipAlbum` makes it and says whether it worked) or the movie.
// A template show whose zip could not be made gives no files at all, with the reason in
// `failure`: the thumbnail alone would reach the service as a complete album. A thumbnail that
// cannot be made is told in `problems`; the album goes without it.
std::vector<std::string> MakeUploadFileList(const CAlbumProject& project,
                                            const std::function<bool()>& zipAlbum,
                                            std::string* failure = nullptr,
                                            std::vector<std::string>* problems = nullptr);

// The values of an upload of `project` to the service at `serviceAddress`: the account and
// album texts the project holds, its theme style, the upload log and the "open the page"
// preference. The files are the caller's (MakeUploadFileList).
UploadSettings UploadSettingsFromProject(const CAlbumProject& project,
                                         const std::string& serviceAddress);

// One upload: the checks of the Start button, then the worker thread that sends the files and
// ends the upload. The owner keeps the job alive until WM_UPLOAD_FINISHED; destroying a
// running job stops and joins its worker.
class CUploadJob {
public:
    enum class StartResult { Started, NothingToSend, TooLarge, AlreadyRunning };

    CUploadJob(UploadSettings settings, platform::MessageSink& page, platform::MessageSink& host,
               UploadPrompt& prompt);
    ~CUploadJob();
    CUploadJob(const CUploadJob&) = delete;
    CUploadJob& operator=(const CUploadJob&) = delete;

    // Sum of the file sizes (64-bit: a file of 4 GiB and more is counted whole); a file that
    // cannot be read counts 0 and is named in `unreadable`.
    std::uint64_t GetTotalSize(std::vector<std::string>* unreadable = nullptr) const;
    // The Start button: refuses an empty or too large upload (with its message box and, for
    // the latter, WM_UPLOAD_TOO_LARGE to the host), else starts the worker. A job runs once.
    // With settings.prepare the worker starts at once and makes those checks itself once the
    // files are made; it then ends a refused upload with WM_UPLOAD_TOO_LARGE instead of
    // WM_UPLOAD_FINISHED (the host treats both alike).
    StartResult Start();
    // The Stop button and the host's Cancel: the worker stops within a tenth of a second,
    // then tells the service to drop the upload, waiting at most settings.stopNoticeTimeout
    // for it (a second Stop does not wait at all).
    void Stop() {
        if (cancel_.exchange(true)) abandon_ = true;
    }
    void Join();
    bool IsConnected() const { return connected_; }
    // The Close request while connected: false (with the "please stop it first" box).
    bool CanClose();
    UploadSnapshot Snapshot() const;

private:
    friend void UploadThreadProc(CUploadJob& job);
    // The size checks of the Start button; `total` gets the sum of the file sizes.
    StartResult CheckFiles(std::uint64_t& total);
    // The worker's first step with settings.prepare: false when the upload ended there.
    bool PrepareFiles();
    // The worker's end: the outcome, and `message` to the host.
    void Finish(UploadOutcome outcome, const std::string& failure,
                std::uint32_t message = WM_UPLOAD_FINISHED);
    void SetStatus(const std::string& text);
    void SetLog(const std::string& text);
    void ShowUploadProgress(std::uint64_t fileBytes, std::uint64_t totalBytes, bool final);
    void Update(UploadField field, std::intptr_t value = 0);
    template <typename F>
    void Edit(F&& change) {
        std::lock_guard lock(mutex_);
        change(state_);
    }

    UploadSettings settings_;
    platform::MessageSink& page_;
    platform::MessageSink& host_;
    UploadPrompt& prompt_;
    std::atomic<bool> cancel_{false};
    // Not even the notice to the service is waited for.
    std::atomic<bool> abandon_{false};
    std::atomic<bool> connected_{false};
    bool aborted_ = false;
    bool failedSend_ = false;  // the cancel came from a failure, not from the user
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDisplay_;
    bool displayed_ = false;
    mutable std::mutex mutex_;
    UploadSnapshot state_;
    std::thread worker_;
};

// The worker: connects, sends every file in its own request, ends the upload and posts
// WM_UPLOAD_FINISHED to the host exactly once.
void UploadThreadProc(CUploadJob& job);

}  // namespace web
