#include "TemplateStepFixtures.h"

#include "ImageFixtures.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/AppFolder.h"
#include "steps/template/TemplatePreviewState.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifdef PICTAVO_SANITIZED
// The system's web engine library frees some of its own objects with a mismatched size; the
// sanitizer sees that inside the library, not in this code. Only that check is relaxed, for
// this binary only.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
// The web engine keeps objects of its own (and of the font library it loads) until the
// process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

namespace fs = std::filesystem;

namespace tplfix {

TemplateStepEnv::TemplateStepEnv(bool copyProgramFolder) {
    app_ = GetAppFolder();
    if (copyProgramFolder) {
        const std::string copy = temp_ / "app/";
        fs::create_directories(copy);
        fs::copy(fs::path(app_) / "template", fs::path(copy) / "template",
                 fs::copy_options::recursive);
        app_ = copy;
    }
    app::GetUIDataManager().Clear();
    app::ClearPageFactories();
    tplui::TemplatePreviewState::Instance().Reset();
    CThemeTemplateManager& m = Manager();
    m.Clear();
    m.SetFolders(app_, DataFolder());
    CAlbumProject& p = Project();
    p.NewProject();
    p.SetTempFolder(temp_ / "tmp/");
    p.SetOutputFolder(temp_ / "out/");
}

TemplateStepEnv::~TemplateStepEnv() {
    Manager().Clear();
    Project().ClearPhotoList();
    Project().GetMusicList().clear();
    app::GetUIDataManager().Clear();
}

CThemeTemplateManager& TemplateStepEnv::Manager() const {
    return *GetThemeTemplateManager();
}

CAlbumProject& TemplateStepEnv::Project() const {
    return GetAlbumProject();
}

void TemplateStepEnv::AddPhotos(int count, int width, int height) {
    fs::create_directories(temp_ / "photos");
    const std::string jpeg = fixtures::Jpeg(fixtures::Quadrants(width, height), 90);
    for (int i = 0; i < count; ++i) {
        const std::string path = temp_ / ("photos/p" + std::to_string(i) + ".jpg");
        std::ofstream(path, std::ios::binary) << jpeg;
        Project().AddPhoto(Project().CreatePhotoNode(path));
    }
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
    QDeadlineTimer deadline{std::chrono::seconds(seconds)};
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

std::string ScreenshotFolder() {
    const char* dir = std::getenv("PICTAVO_SCREENSHOT_DIR");
    std::string folder = dir && *dir ? dir : std::string(PICTAVO_TEST_BINARY_DIR) + "/screenshots";
    fs::create_directories(folder);
    return folder;
}

}  // namespace tplfix
