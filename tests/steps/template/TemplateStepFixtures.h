#pragma once

// Shared set-up of the template step's window tests: the program's template library read
// from a program folder (the build's data folder, or a copy the test may damage), a user data
// folder and a project with generated photos, all in a temporary folder.

#include "../../support/ScopedTemp.h"

#include <QString>

#include <functional>
#include <ostream>
#include <string>

class CAlbumProject;
class CThemeTemplateManager;

namespace tplfix {

class TemplateStepEnv {
public:
    // With `copyProgramFolder`, the template part of the program folder is copied into the
    // temporary folder first, so the test may change it.
    explicit TemplateStepEnv(bool copyProgramFolder = false);
    ~TemplateStepEnv();

    CThemeTemplateManager& Manager() const;
    CAlbumProject& Project() const;
    const std::string& AppFolder() const { return app_; }
    std::string DataFolder() const { return temp_ / "data"; }
    std::string Path(const std::string& name) const { return temp_ / name; }

    // Adds `count` generated camera-like JPEG photos of the size to the project.
    void AddPhotos(int count, int width, int height);

private:
    testsupport::ScopedTempFolder temp_{"pictavo-tplstep"};
    std::string app_;
};

// Dispatches events until `done` holds or `seconds` have passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, int seconds = 30);

// Where screenshots go (PICTAVO_SCREENSHOT_DIR, else build/screenshots).
std::string ScreenshotFolder();

}  // namespace tplfix

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
