#pragma once

// Photos, folders and a project for the photo step's window tests.
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "../../support/ScopedTemp.h"
#include "document/AlbumProject.h"

namespace photofixtures {

// A landscape-like picture (sky, sun, hills, water) that differs by seed.
QImage Scene(int width, int height, int seed);
// Writes Scene() as a JPEG; false when it could not be written.
bool WriteSceneJpeg(const std::string& path, int width, int height, int seed);
// Writes a flat-coloured JPEG.
bool WriteFlatJpeg(const std::string& path, int width, int height, QColor colour);
void WriteBytes(const std::string& path, const std::string& bytes);

// Waits (dispatching events) until `done` holds or `ms` pass.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000);

// Screenshots go to $PICTAVO_SCREENSHOT_DIR when it is set.
void SaveScreenshot(QWidget& widget, const QString& name);

// A project with its settings folder and documents kept in a temporary home.
class TestHome {
public:
    TestHome();
    const std::string& Path() const { return temp_.Path(); }

private:
    testsupport::ScopedTempFolder temp_{"photostep"};
    testsupport::ScopedEnv env_;
};

}  // namespace photofixtures
