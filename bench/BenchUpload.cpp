// pictavo-bench-upload PROJECT.ptv SERVICE_URL USER
// Publishes a project by its theme style into a temporary folder and uploads the result to the
// photo-sharing service at SERVICE_URL under USER, with the album texts of the project. The
// password comes from the environment variable PICTAVO_PASSWORD, never from the command line.
// Prints the progress and, when the service confirms the upload, the page and movie links.
// Exit status 0 only when the upload was confirmed.
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/SpecialFolders.h"
#include "publish/HeadlessPublish.h"
#include "publish/OutputJob.h"
#include "web/Upload.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

class QuietPublishSink : public platform::MessageSink {
public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

class AnswerYes : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

class PrintingPrompt : public web::UploadPrompt {
public:
    void ShowMessage(const std::string& text, const std::string& caption, bool) override {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
    void OpenPage(const std::string&) override {}
};

// Prints each new status, log and progress line of the upload page.
class PrintingPage : public platform::MessageSink {
public:
    void Attach(const web::CUploadJob* job) { job_ = job; }
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t) override {
        if (msg != web::WM_UPLOAD_PAGE_UPDATE || job_ == nullptr) return;
        const web::UploadSnapshot s = job_->Snapshot();
        std::lock_guard lock(mutex_);
        switch (static_cast<web::UploadField>(wParam)) {
            case web::UploadField::Status:
                std::printf("%s\n", s.status.c_str());
                break;
            case web::UploadField::Log:
                if (s.log.size() > printedLog_) {
                    std::printf("%s", s.log.substr(printedLog_).c_str());
                    printedLog_ = s.log.size();
                }
                break;
            case web::UploadField::Progress:
                if (!s.speedText.empty()) std::printf("  %s\n", s.speedText.c_str());
                break;
            default:
                break;
        }
        std::fflush(stdout);
    }

private:
    const web::CUploadJob* job_ = nullptr;
    std::mutex mutex_;
    std::size_t printedLog_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROJECT.ptv SERVICE_URL USER\n", argv[0]);
        return 2;
    }
    const char* password = std::getenv("PICTAVO_PASSWORD");
    if (password == nullptr) {
        std::fprintf(stderr, "set the password in the environment variable PICTAVO_PASSWORD\n");
        return 2;
    }
    std::error_code ec;
    std::string outDir =
        (std::filesystem::temp_directory_path(ec) / "pictavo-upload-XXXXXX").string();
    if (ec || ::mkdtemp(outDir.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    outDir += "/";
    // The published show is only needed until it is sent.
    struct RemoveAtExit {
        std::string folder;
        ~RemoveAtExit() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removeAtExit{outDir};

    GetThemeTemplateManager()->LoadTemplateClasses();
    CAlbumProject project;
    project.NewProject();
    if (!project.LoadFromFile(argv[1])) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    project.SetTempFolder(outDir + "temp/");

    const Clock::time_point start = Clock::now();
    std::printf("Publishing %s ...\n", argv[1]);
    std::fflush(stdout);
    QuietPublishSink publishSink;
    platform::ManualResetEvent cancel;
    AnswerYes answerYes;
    const publish::HeadlessResult published =
        publish::PublishByThemeStyle(project, outDir, publishSink, cancel, answerYes);
    for (const std::string& problem : published.problems) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    if (!published.ok) return 1;
    std::printf("Published into %s (%.1f s)\n", published.showFolder.c_str(),
                std::chrono::duration<double>(Clock::now() - start).count());

    // A template show goes as a zip of its slide-show folder, made where the program makes it.
    const std::vector<std::string> files = web::MakeUploadFileList(project, [&] {
        platform::CreateDirectories(project.GetTempFolder());
        publish::COutputJob zipper;
        if (zipper.ZipFolder(project.GetUploadZipPath(), published.showFolder)) return true;
        std::fprintf(stderr, "cannot pack %s into %s\n", published.showFolder.c_str(),
                     project.GetUploadZipPath().c_str());
        return false;
    });
    if (project.GetThemeStyle() == 1 &&
        (files.empty() || files.back() != project.GetUploadZipPath())) {
        return 1;
    }

    project.SetAccount(argv[3], password);
    web::UploadSettings settings = web::UploadSettingsFromProject(project, argv[2]);
    settings.files = files;
    settings.openPageLink = false;  // nothing is opened from a headless run

    PrintingPage page;
    platform::RecordingMessageSink host;
    PrintingPrompt prompt;
    web::CUploadJob job(settings, page, host, prompt);
    page.Attach(&job);
    const Clock::time_point uploadStart = Clock::now();
    if (job.Start() != web::CUploadJob::StartResult::Started) return 1;
    job.Join();
    const double uploadSeconds = std::chrono::duration<double>(Clock::now() - uploadStart).count();
    const web::UploadSnapshot s = job.Snapshot();
    if (s.outcome != web::UploadOutcome::Succeeded) {
        if (!s.failure.empty()) std::fprintf(stderr, "%s\n", s.failure.c_str());
        return 1;
    }
    std::printf("page link   %s\nmovie link  %s\n", s.pageLink.c_str(), s.movieLink.c_str());
    std::printf("sent        %llu bytes in %.2f s\n", static_cast<unsigned long long>(s.totalBytes),
                uploadSeconds);
    std::printf("total       %.1f s\n",
                std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}
