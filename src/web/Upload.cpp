#include "web/Upload.h"

#include <sys/stat.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <random>

#include "document/AlbumProject.h"
#include "platform/Utf8.h"
#include "web/HttpClient.h"
#include "web/UploadLog.h"

namespace web {
namespace {

constexpr std::size_t kShownLength = 70;
// Only this much of an answer is looked at; the rest of a long answer is noise.
constexpr std::size_t kParsedAnswerBytes = 64 * 1024;
// The box that shows a refusal shows at most this much of the answer.
constexpr std::size_t kShownAnswerBytes = 2000;

std::string Shorten(const std::string& text) {
    if (text.size() < kShownLength) return text;
    return std::string(platform::Utf8Prefix(text, kShownLength)) + "...";
}

// Text from the service as the page may show it: valid UTF-8, no control characters but
// line feeds.
std::string Displayable(std::string_view text) {
    std::string utf8 = platform::AnsiToUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') continue;
        out += c;
    }
    return out;
}

}  // namespace

UploadResponse ParseUploadResponse(std::string_view text) {
    UploadResponse response;
    const std::size_t first = text.find('\n');
    if (first == std::string_view::npos || first == 0) return response;
    std::string_view codeText = text.substr(0, first);
    if (!codeText.empty() && codeText.back() == '\r') codeText.remove_suffix(1);
    int code = 0;
    const auto [ptr, ec] =
        std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    response.code = (ec == std::errc() && ptr == codeText.data() + codeText.size()) ? code : 0;
    auto line = [&](std::size_t from) -> std::pair<std::string, std::size_t> {
        if (from == std::string_view::npos || from > text.size())
            return {"", std::string_view::npos};
        const std::size_t end = text.find('\n', from);
        std::string_view value =
            text.substr(from, end == std::string_view::npos ? end : end - from);
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        return {std::string(value), end == std::string_view::npos ? end : end + 1};
    };
    auto [value1, next] = line(first + 1);
    response.value1 = std::move(value1);
    response.value2 = line(next).first;
    return response;
}

std::string MakeUploadSessionId() {
    static std::mutex mutex;
    static std::mt19937 random(std::random_device{}());
    unsigned draw = 0;
    {
        std::lock_guard lock(mutex);
        draw = static_cast<unsigned>(random() % 1000);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%lx%03x", static_cast<unsigned long>(std::time(nullptr)),
                  draw);
    return text;
}

std::string FormatUploadStatus(int number, int count, const std::string& path) {
    return Shorten("Uploading file " + std::to_string(number) + " of " + std::to_string(count) +
                   " : " + path);
}

std::string FormatUploadSpeed(std::uint64_t totalBytes, std::uint64_t totalSize,
                              std::chrono::milliseconds elapsed) {
    const long long ms = elapsed.count();
    if (ms <= 0) return {};
    const double speed = static_cast<double>(totalBytes) / static_cast<double>(ms);
    long long estimate = 0;
    if (speed > 0) {
        estimate = static_cast<long long>(static_cast<double>(totalSize) / (speed * 1000.0));
    }
    const long long seconds = ms / 1000;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Bytes: %llu / %llu kb   Speed: %.1f kb/s   Time: %02lld:%02lld:%02lld / "
                  "%02lld:%02lld:%02lld",
                  static_cast<unsigned long long>(totalBytes >> 10),
                  static_cast<unsigned long long>(totalSize >> 10), speed, seconds / 3600,
                  seconds / 60 % 60, seconds % 60, estimate / 3600, estimate / 60 % 60,
                  estimate % 60);
    return text;
}

std::string FormatSizeLimitText(double megabytes) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Exceed the upload size limit %.1f mb, please delete some photo and try again "
                  "later!",
                  megabytes);
    return text;
}

std::string ShortenLink(const std::string& link) {
    return Shorten(link);
}

std::vector<std::string> MakeUploadFileList(const CAlbumProject& project,
                                            const std::function<bool()>& zipAlbum,
                                            std::string* failure,
                                            std::vector<std::string>* problems) {
    std::vector<std::string> files;
    std::string thumbnail;
    std::string why;
    if (project.MakeUploadThumbnail(thumbnail, &why)) {
        files.push_back(thumbnail);
    } else if (problems != nullptr) {
        problems->push_back("The album's thumbnail could not be made, so it is sent without one: " +
                            why);
    }
    if (project.GetThemeStyle() == 1) {
        if (!zipAlbum || !zipAlbum()) {
            if (failure)
                *failure = "The slide-show folder could not be packed into " +
                           project.GetUploadZipPath() + ", so nothing was sent.";
            return {};
        }
        files.push_back(project.GetUploadZipPath());
    } else {
        std::string folder = project.GetOutputFolder();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        files.push_back(folder + project.GetSwfFileName());
    }
    return files;
}

UploadSettings UploadSettingsFromProject(const CAlbumProject& project,
                                         const std::string& serviceAddress) {
    UploadSettings settings;
    settings.serviceUrl = serviceAddress;
    project.GetAccount(settings.user, settings.password);
    settings.themeStyle = project.GetThemeStyle();
    project.GetUploadInfo(settings.album.title, settings.album.description, settings.album.tags,
                          settings.album.privacy);
    settings.logPath = project.GetUploadLogPath();
    settings.openPageLink = project.bOpenNimbalo != 0;
    return settings;
}

// ---- The job

CUploadJob::CUploadJob(UploadSettings settings, platform::MessageSink& page,
                       platform::MessageSink& host, UploadPrompt& prompt)
    : settings_(std::move(settings)), page_(page), host_(host), prompt_(prompt) {}

CUploadJob::~CUploadJob() {
    abandon_ = true;
    cancel_ = true;
    Join();
}

void CUploadJob::Join() {
    if (worker_.joinable()) worker_.join();
}

std::uint64_t CUploadJob::GetTotalSize(std::vector<std::string>* unreadable) const {
    std::uint64_t total = 0;
    for (const std::string& file : settings_.files) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            if (unreadable) unreadable->push_back(file);
            continue;
        }
        total += static_cast<std::uint64_t>(info.st_size);
    }
    return total;
}

CUploadJob::StartResult CUploadJob::CheckFiles(std::uint64_t& total) {
    std::vector<std::string> unreadable;
    total = GetTotalSize(&unreadable);
    for (const std::string& file : unreadable) {
        prompt_.ShowMessage("\"" + file + "\" cannot be opened.", "Pictavo Professional", true);
    }
    if (total == 0) {
        prompt_.ShowMessage(kTextNothingToSend, "Pictavo Professional", false);
        return StartResult::NothingToSend;
    }
    if (total > kUploadSizeLimit) {
        prompt_.ShowMessage(FormatSizeLimitText(10.0), "Pictavo Professional", false);
        return StartResult::TooLarge;
    }
    return StartResult::Started;
}

CUploadJob::StartResult CUploadJob::Start() {
    if (worker_.joinable()) return StartResult::AlreadyRunning;
    std::uint64_t total = 0;
    if (!settings_.prepare) {
        const StartResult checked = CheckFiles(total);
        if (checked == StartResult::TooLarge) host_.Post(WM_UPLOAD_TOO_LARGE, 0, 0);
        if (checked != StartResult::Started) return checked;
    }
    Edit([&](UploadSnapshot& s) {
        s.totalSize = total;
        s.outcome = UploadOutcome::Running;
    });
    cancel_ = false;
    abandon_ = false;
    worker_ = std::thread([this] { UploadThreadProc(*this); });
    return StartResult::Started;
}

void CUploadJob::Finish(UploadOutcome outcome, const std::string& failure, std::uint32_t message) {
    connected_ = false;
    Edit([&](UploadSnapshot& s) {
        s.connected = false;
        s.outcome = outcome;
        s.failure = failure;
    });
    Update(UploadField::Connected, 0);
    host_.Post(message, 0, 0);
}

bool CUploadJob::PrepareFiles() {
    // A template show is packed into one archive; a classic movie only needs its thumbnail.
    SetStatus(settings_.themeStyle == 1 ? kTextPacking : kTextPreparing);
    auto lastShown = std::chrono::steady_clock::now();
    const UploadProgressCheck progress = [&](std::uint64_t done, std::uint64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown >= std::chrono::milliseconds(200) || done == total) {
            lastShown = now;
            Edit([&](UploadSnapshot& s) {
                s.totalBytes = done;
                s.totalSize = total;
            });
            Update(UploadField::Progress, static_cast<std::intptr_t>(done));
        }
        return !cancel_;
    };
    std::vector<std::string> files;
    std::vector<std::string> problems;
    std::string failure;
    const bool made = settings_.prepare(files, problems, progress, &failure);
    Edit([&](UploadSnapshot& s) {
        s.totalBytes = 0;
        s.totalSize = 0;
        s.problems = problems;
    });
    if (cancel_) {
        SetLog(kLogStoppedEarly);
        SetStatus(kTextUploadCanceled);
        Finish(UploadOutcome::Canceled, {});
        return false;
    }
    if (!made) {
        if (failure.empty()) failure = "The files of the upload could not be made.";
        prompt_.ShowMessage("The slide show cannot be uploaded:\n" + failure, kCaptionUploadFailed,
                            true);
        SetStatus(kTextUploadFailed);
        Finish(UploadOutcome::Failed, failure);
        return false;
    }
    // From here on only this worker reads the list.
    settings_.files = std::move(files);
    std::uint64_t total = 0;
    switch (CheckFiles(total)) {
        case StartResult::NothingToSend:
            SetStatus(kTextUploadFailed);
            Finish(UploadOutcome::Failed, kTextNothingToSend);
            return false;
        case StartResult::TooLarge:
            SetStatus(kTextUploadFailed);
            Finish(UploadOutcome::Failed, FormatSizeLimitText(10.0), WM_UPLOAD_TOO_LARGE);
            return false;
        default:
            break;
    }
    Edit([&](UploadSnapshot& s) { s.totalSize = total; });
    Update(UploadField::Progress, 0);
    return true;
}

bool CUploadJob::CanClose() {
    if (!connected_) return true;
    prompt_.ShowMessage(kTextInProgress, "Pictavo Professional", false);
    return false;
}

UploadSnapshot CUploadJob::Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void CUploadJob::Update(UploadField field, std::intptr_t value) {
    page_.Post(WM_UPLOAD_PAGE_UPDATE, static_cast<std::uintptr_t>(field), value);
}

void CUploadJob::SetStatus(const std::string& text) {
    std::size_t count = 0;
    Edit([&](UploadSnapshot& s) {
        s.status = text;
        s.statusHistory.push_back(text);
        count = s.statusHistory.size();
    });
    Update(UploadField::Status, static_cast<std::intptr_t>(count));
}

void CUploadJob::SetLog(const std::string& text) {
    Edit([&](UploadSnapshot& s) { s.log = text; });
    Update(UploadField::Log, static_cast<std::intptr_t>(text.size()));
}

void CUploadJob::ShowUploadProgress(std::uint64_t fileBytes, std::uint64_t totalBytes, bool final) {
    const auto now = std::chrono::steady_clock::now();
    if (!final && displayed_ && now - lastDisplay_ < std::chrono::milliseconds(200)) return;
    displayed_ = true;
    lastDisplay_ = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    Edit([&](UploadSnapshot& s) {
        s.fileBytes = fileBytes;
        s.totalBytes = totalBytes;
        // The bytes sent include the part headers; the text never shows more than the whole.
        const std::string speed =
            FormatUploadSpeed(std::min(totalBytes, s.totalSize), s.totalSize, elapsed);
        if (!speed.empty()) s.speedText = speed;
    });
    Update(UploadField::Progress, static_cast<std::intptr_t>(totalBytes));
}

void UploadThreadProc(CUploadJob& job) {
    const UploadSettings& settings = job.settings_;
    const std::string uploadPath =
        settings.themeStyle == 1 ? kUploadPathTemplate : kUploadPathClassic;
    job.aborted_ = false;
    job.failedSend_ = false;
    job.Edit([](UploadSnapshot& s) { s.resultVisible = false; });
    if (settings.prepare && !job.PrepareFiles()) return;
    job.SetStatus(kTextConnecting);
    // What the upload goes without heads its log.
    std::string log;
    for (const std::string& problem : job.Snapshot().problems) log += problem + "\n";
    job.SetLog(log);

    const std::string sid = MakeUploadSessionId();
    CHttpClient client;
    client.SetTimeouts(settings.connectTimeout, settings.stallTimeout);
    auto finish = [&](UploadOutcome outcome, const std::string& failure) {
        client.CloseHandles();
        job.Finish(outcome, failure);
    };
    // A stopped upload tells the service to drop what it has, but waits only a little for
    // it: the user asked to stop, whatever the service does.
    auto tellServiceStopped = [&] {
        client.ClearArguments();
        client.AddArgument("sid", sid);
        client.AddArgument("action", "canceled");
        client.SetTimeouts(std::min(settings.connectTimeout, settings.stopNoticeTimeout),
                           std::min(settings.stallTimeout, settings.stopNoticeTimeout));
        const auto deadline = std::chrono::steady_clock::now() + settings.stopNoticeTimeout;
        client.SetProgressCallback([&](std::uint64_t, std::uint64_t) {
            return !job.abandon_ && std::chrono::steady_clock::now() < deadline;
        });
        const bool told = client.Request(uploadPath, CHttpClient::kMethodPostUrlEncoded);
        client.SetProgressCallback(nullptr);
        return told;
    };

    // Stop works while connecting too.
    client.SetProgressCallback([&](std::uint64_t, std::uint64_t) { return !job.cancel_; });
    const bool opened =
        client.Open(settings.serviceUrl, &settings.user, &settings.password, kUploadAgent);
    client.SetProgressCallback(nullptr);
    if (!opened && client.LastFailure() == CHttpClient::Failure::Canceled) {
        job.SetLog(kLogStoppedEarly);
        job.SetStatus(kTextUploadCanceled);
        finish(UploadOutcome::Canceled, {});
        return;
    }
    if (!opened) {
        std::string text = kTextConnectFailed;
        if (client.LastFailure() == CHttpClient::Failure::Refused) {
            text += "\n\n" + client.LastError();
        }
        job.prompt_.ShowMessage(text, "Pictavo Professional", true);
        job.SetStatus(kTextUploadFailed);
        finish(UploadOutcome::Failed, client.LastError());
        return;
    }
    job.SetStatus(kTextConnected);
    job.connected_ = true;
    job.Edit([](UploadSnapshot& s) { s.connected = true; });
    job.Update(UploadField::Connected, 1);
    job.start_ = std::chrono::steady_clock::now();

    std::string failure;
    std::uint64_t totalSent = 0;
    const int count = static_cast<int>(settings.files.size());
    for (int i = 0; i < count && !job.cancel_; ++i) {
        const std::string& path = settings.files[static_cast<std::size_t>(i)];
        client.ClearArguments();
        client.AddArgument("sid", sid);
        client.AddArgument("action", "upload");
        client.AddArgument("filename[]", path, true);
        job.SetStatus(FormatUploadStatus(i + 1, count, path));

        const std::uint64_t before = totalSent;
        std::uint64_t fileSent = 0;
        client.SetProgressCallback([&](std::uint64_t sent, std::uint64_t total) {
            fileSent = sent;
            job.Edit([&](UploadSnapshot& s) { s.fileSize = total; });
            job.ShowUploadProgress(sent, before + sent, false);
            return !job.cancel_;
        });
        const bool sent = client.PostMultipart(uploadPath);
        client.SetProgressCallback(nullptr);
        totalSent = before + fileSent;
        if (!sent) {
            switch (client.LastFailure()) {
                case CHttpClient::Failure::Canceled:
                    break;  // the user's stop
                case CHttpClient::Failure::ConnectionLost:
                    job.aborted_ = true;
                    break;
                default:
                    job.failedSend_ = true;
                    job.cancel_ = true;
                    break;
            }
            // A file the user's stop cut short did not fail: the log's last line says why it
            // ended.
            if (client.LastFailure() == CHttpClient::Failure::Canceled) continue;
            failure = client.LastError();
            log += "Failed: " + Displayable(path) + ", [" + Displayable(client.LastError()) + "]\n";
            job.SetLog(log);
            if (job.aborted_) break;
            continue;
        }
        job.ShowUploadProgress(fileSent, totalSent, true);

        const std::string& answer = client.Response();
        const UploadResponse response =
            ParseUploadResponse(std::string_view(answer).substr(0, kParsedAnswerBytes));
        if (response.code == 200) {
            log += "File " + Displayable(response.value1) + "  ...  OK.\n";
        } else {
            log += "Failed: " + Displayable(response.value1) + ", [" +
                   Displayable(response.value2) + "]\n";
            if (response.code == 704) {
                job.prompt_.ShowMessage(
                    Displayable(std::string_view(answer).substr(0, kShownAnswerBytes)),
                    kCaptionUploadFailed, true);
                failure = "The service refused the upload.";
                job.failedSend_ = true;
                job.cancel_ = true;
            }
        }
        job.SetLog(log);
    }

    client.ClearArguments();
    client.AddArgument("sid", sid);
    auto hideProgress = [&] {
        job.Edit([](UploadSnapshot& s) {
            s.progressVisible = false;
            s.logVisible = false;
        });
        job.Update(UploadField::Result, 0);
    };
    // After the user's stop the log stays, saying what became of the upload.
    auto showStopped = [&](bool told) {
        log += told ? kLogStopped : kLogStoppedUnanswered;
        job.SetLog(log);
        job.Edit([](UploadSnapshot& s) { s.progressVisible = false; });
        job.Update(UploadField::Result, 0);
    };
    if (job.aborted_) {
        job.SetStatus(kTextUploadFailed);
        hideProgress();
        finish(UploadOutcome::Failed, failure.empty() ? "The connection was lost." : failure);
        return;
    }
    if (job.cancel_) {
        const bool told = tellServiceStopped();
        if (job.failedSend_) {
            hideProgress();
            job.SetStatus(kTextUploadFailed);
            finish(UploadOutcome::Failed, failure);
        } else {
            showStopped(told);
            job.SetStatus(kTextUploadCanceled);
            finish(UploadOutcome::Canceled, {});
        }
        return;
    }

    client.AddArgument("action", "finished");
    const UploadAlbumInfo& album = settings.album;
    if (!album.title.empty()) client.AddArgument("title", platform::AnsiToUtf8(album.title));
    if (!album.description.empty()) {
        client.AddArgument("description", platform::AnsiToUtf8(album.description));
    }
    if (!album.tags.empty()) client.AddArgument("tag", platform::AnsiToUtf8(album.tags));
    client.AddArgument("privacy", album.privacy == 1 ? "private" : "public");
    // The end request may take the service a while; it is cancellable too.
    client.SetProgressCallback([&](std::uint64_t, std::uint64_t) { return !job.cancel_; });
    const bool ended = client.Request(uploadPath, CHttpClient::kMethodPostUrlEncoded);
    client.SetProgressCallback(nullptr);
    if (!ended && client.LastFailure() == CHttpClient::Failure::Canceled) {
        // Stopped while the service was finishing: it is told to drop the upload.
        showStopped(tellServiceStopped());
        job.SetStatus(kTextUploadCanceled);
        finish(UploadOutcome::Canceled, {});
        return;
    }
    const UploadResponse response =
        ended
            ? ParseUploadResponse(std::string_view(client.Response()).substr(0, kParsedAnswerBytes))
            : UploadResponse{};
    std::string pageLink;
    std::string movieLink;
    if (response.code == 601) {
        const std::size_t comma = response.value1.find(',');
        pageLink = Displayable(response.value1.substr(0, comma));
        if (comma != std::string::npos) movieLink = Displayable(response.value1.substr(comma + 1));
    }
    if (pageLink.empty()) {
        hideProgress();
        job.SetStatus(kTextUploadFailed);
        finish(UploadOutcome::Failed,
               ended ? "The service did not confirm the upload." : client.LastError());
        return;
    }
    std::string logError;
    if (!settings.logPath.empty() &&
        !AppendUploadLogEntry(settings.logPath, pageLink, movieLink, &logError)) {
        logError = "The upload log could not be written: " + logError;
    }
    job.Edit([&](UploadSnapshot& s) {
        s.logProblem = logError;
        s.progressVisible = false;
        s.logVisible = false;
        s.viewLogVisible = true;
        s.resultVisible = true;
        s.resultText = ShortenLink(pageLink);
        s.pageLink = pageLink;
        s.movieLink = movieLink;
    });
    job.Update(UploadField::Result, 1);
    if (settings.openPageLink) job.prompt_.OpenPage(pageLink);
    job.SetStatus(kTextUploadSucceeded);
    finish(UploadOutcome::Succeeded, {});
}

}  // namespace web
