// pictavo-bench-disc PROJECT.ptv IMAGE.iso
// Publishes a project by its theme style into a temporary folder and burns the show's disc
// through libburn's stdio: pseudo-drive into IMAGE.iso, printing the burn messages as they
// come and the time each step took. Exit status 0 only when the burn succeeded. Nothing is
// written outside the temporary folder (removed at the end) and IMAGE.iso.
#include "disc/DiscBurner.h"
#include "disc/DiscMessages.h"
#include "disc/DiscTree.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/AppFolder.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/DiscStartFiles.h"
#include "publish/HeadlessPublish.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Gives null for a message it does not list, which PrintingSink uses as its filter. A new burn
// message stays unprinted until it gets a case here.
const char* MessageName(std::uint32_t msg) {
    switch (msg) {
        case disc::WM_BURN_DONE:
            return "WM_BURN_DONE";
        case disc::WM_BLANK_BEGIN:
            return "WM_BLANK_BEGIN";
        case disc::WM_BLANK_OK:
            return "WM_BLANK_OK";
        case disc::WM_BLANK_FAILED:
            return "WM_BLANK_FAILED";
        case disc::WM_BURN_CACHE_WAIT_BEGIN:
            return "WM_BURN_CACHE_WAIT_BEGIN";
        case disc::WM_BURN_CACHE_WAIT_END:
            return "WM_BURN_CACHE_WAIT_END";
        case disc::WM_BURN_SYNC_BEGIN:
            return "WM_BURN_SYNC_BEGIN";
        case disc::WM_BURN_SYNC_END:
            return "WM_BURN_SYNC_END";
        case disc::WM_BURN_FORMAT_PLUSRW_BEGIN:
            return "WM_BURN_FORMAT_PLUSRW_BEGIN";
        case disc::WM_BURN_FORMAT_PLUSRW_END:
            return "WM_BURN_FORMAT_PLUSRW_END";
        case disc::WM_BURN_FORMAT_MINUSRW_BEGIN:
            return "WM_BURN_FORMAT_MINUSRW_BEGIN";
        case disc::WM_BURN_FORMAT_MINUSRW_END:
            return "WM_BURN_FORMAT_MINUSRW_END";
        case disc::WM_BURN_PROGRESS:
            return "WM_BURN_PROGRESS";
        case disc::WM_BURN_PADDING:
            return "WM_BURN_PADDING";
        default:
            return nullptr;
    }
}

// Prints the burn messages as they arrive; the publish run's own messages are not printed.
class PrintingSink : public platform::MessageSink {
public:
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t) override {
        const char* name = MessageName(msg);
        if (!name) return;
        // The lock keeps lines whole when messages come from more than one thread, and the flush
        // shows each at once even when the output goes to a pipe or file.
        std::lock_guard lock(mutex_);
        std::printf("%s %lu\n", name, static_cast<unsigned long>(wParam));
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

// Takes the messages of the publish run and drops them, so the output holds only burn messages,
// notices and timings.
class SilentSink : public platform::MessageSink {
public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

// Answers as a user who wants the output: yes to overwriting.
class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    // Goes to stderr, apart from the burn messages and timings on stdout.
    void ShowMessage(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

// Owns one temporary folder and removes it with everything in it when destroyed. It cannot be
// copied, since the first copy to go would delete the folder under the other.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pictavo-disc-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the string itself, hence the writable data(). The
        // added slash lets callers append "out/" directly. On failure the path stays empty, which
        // main checks and the destructor skips.
        if (::mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// Returns 2 for wrong usage, 1 when a step fails and 0 after a successful burn. It leaves by
// return, not by exit(), so that the destructor of the temporary folder runs.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROJECT.ptv IMAGE.iso\n", argv[0]);
        return 2;
    }
    const std::string projectPath = argv[1];
    // Made absolute so that the drive address and the path printed at the end do not depend on the
    // current folder.
    const std::string image = std::filesystem::absolute(argv[2]).string();
    // Declared before the project and the disc tree, so it is destroyed after them and their files
    // exist as long as they do.
    TempFolder temp;
    if (temp.Path().empty()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }

    const Clock::time_point start = Clock::now();
    // The templates must be known before the project is read, so that a project of a template
    // theme finds its template while loading.
    GetThemeTemplateManager()->LoadTemplateClasses();
    CAlbumProject project;
    project.NewProject();
    std::string why;
    if (!project.LoadFromFile(projectPath, &why)) {
        std::fprintf(stderr, "cannot read %s: %s\n", projectPath.c_str(), why.c_str());
        return 1;
    }
    project.SetTempFolder(temp.Path() + "temp/");
    YesPrompt prompt;
    // Nothing here sets this event, so the publish run is not cancelled.
    platform::ManualResetEvent cancel;
    SilentSink publishSink;
    const publish::HeadlessResult published =
        publish::PublishByThemeStyle(project, temp.Path() + "out/", publishSink, cancel, prompt);
    const Clock::time_point publishedAt = Clock::now();
    if (!published.ok) {
        for (const std::string& p : published.problems) std::fprintf(stderr, "%s\n", p.c_str());
        std::fprintf(stderr, "the show could not be published\n");
        return 1;
    }

    const std::string player = GetAppFolder() + "/ruffle";
    const std::string discTemp = temp.Path() + "temp/";
    // Style 0 is the classic movie, and any other value is handled as a show folder. The choice of
    // tree below uses the same test; the two must stay in step so that the start files match the
    // tree.
    publish::DiscStartFiles discStart =
        project.GetThemeStyle() == 0 ? publish::PrepareClassicDiscStart(project, player, discTemp)
                                     : publish::PrepareShowDiscStart(project, player, discTemp);
    // The values are given by position and must follow the member order of DiscSources. The
    // problems are moved out, so discStart.problems must not be read after this.
    const disc::DiscSources sources{GetAppFolder(),         discStart.startPage,
                                    discStart.autorun,      discStart.movieScript,
                                    discStart.playerFolder, std::move(discStart.problems)};
    auto tree = project.GetThemeStyle() == 0 ? disc::CreateDiscTreeFromSwf(project, sources)
                                             : disc::CreateDiscTreeFromFolder(project, sources);
    // The disc tree time therefore includes preparing the start files.
    const Clock::time_point treeAt = Clock::now();

    CDriveManager manager;
    // Without the scan, the image file is the only drive in the list, so selection 0 cannot be a
    // real burner of the machine.
    manager.SetScanSystemDrives(false);
    // The stdio: prefix makes libburn treat an ordinary file as a drive.
    manager.AddDriveAddress("stdio:" + image);
    if (manager.EnumerateDevices() != 1) {
        std::fprintf(stderr, "the image file %s cannot be written\n", image.c_str());
        return 1;
    }
    manager.SetSelection(0);
    // The test mode, speed and label come from the project as it was saved, not from the command
    // line.
    const _DISC_SETTINGS& stored = *project.GetDiscSettings();
    disc::BurnSettings settings;
    settings.testBurn = stored.bTestBurn != 0;
    settings.speedIndex = stored.nSpeedIndex;
    settings.label = stored.szLabel;
    // Three verdicts let the burn go on: Ok, a medium that cannot simulate, and a rewritable one
    // that is not empty. Any other verdict ends the program before the burn starts.
    const disc::MediumVerdict verdict =
        disc::CheckMediumState(disc::QueryMedium(manager), settings.testBurn);
    if (verdict == disc::MediumVerdict::SimulateUnsupported) {
        // As a user who answers Yes: the data is written.
        std::printf("%s\n", disc::MediumVerdictText(verdict).c_str());
        // Turns a test burn into a real one, since this medium cannot simulate.
        settings.testBurn = false;
    } else if (verdict == disc::MediumVerdict::NotEmptyRewritable) {
        std::printf("%s\n", disc::MediumVerdictText(verdict).c_str());
    } else if (verdict != disc::MediumVerdict::Ok) {
        std::fprintf(stderr, "%s\n", disc::MediumVerdictText(verdict).c_str());
        return 1;
    }

    PrintingSink sink;
    std::string error;
    // The tree is lent as a plain pointer and stays owned here; its file count and size are read
    // again below. A result of 0 means success.
    const int result = disc::BurnDisc(manager, tree.get(), settings, sink, sink, nullptr, &error);
    const Clock::time_point burnedAt = Clock::now();
    // The times are printed before the result is checked, so a failed burn shows them too. Each
    // span starts where the last one ended, so the three add up to the whole run.
    std::printf("publish               %.3f s\n", Seconds(start, publishedAt));
    std::printf("disc tree             %.3f s (%zu files, %.1f MiB)\n",
                Seconds(publishedAt, treeAt), tree->FileCount(),
                static_cast<double>(tree->ContentBytes()) / (1024.0 * 1024.0));
    // Also covers opening the pseudo-drive and checking the medium, as both happen after treeAt.
    std::printf("image and burn        %.3f s\n", Seconds(treeAt, burnedAt));
    if (result != 0) {
        std::fprintf(stderr, "the burn failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("image                 %s\n", image.c_str());
    return 0;
}
