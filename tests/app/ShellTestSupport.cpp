#include "ShellTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "widgets/core/UIDataManager.h"
#include "document/AlbumProject.h"
#include "document/AppSettings.h"
#include "platform/RegistryStore.h"

namespace shelltest {

QMessageBox::StandardButton ScriptedPrompts::Ask(QWidget*, const QString& text,
                                                 const QString& caption,
                                                 QMessageBox::StandardButtons buttons) {
    asked.push_back({text, caption, buttons});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return QMessageBox::Cancel;
    }
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPrompts::Tell(QWidget*, const QString& text, const QString&, QMessageBox::Icon) {
    told << text;
}

std::optional<QString> ScriptedPrompts::NextPath() {
    ++pathRequests;
    const QString path = paths.empty() ? QString() : paths.front();
    if (!paths.empty()) {
        paths.pop_front();
    }
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

ShellFixture::ShellFixture() {
    env.Set("XDG_CONFIG_HOME", temp / "config");
    env.Set("HOME", temp / "home");
    env.Set("XDG_DOCUMENTS_DIR", temp / "home/Documents");
    std::filesystem::create_directories(temp / "config");
    std::filesystem::create_directories(temp / "home/Documents");
    // The start-up version check must not look up the real update server from a test: point
    // it at a closed loopback port, where it fails at once.
    CRegistryStore store(CAppSettings::kKeyPath);
    if (!store.OpenForWrite() || !store.WriteString("UpdateAddress", "http://127.0.0.1:9") ||
        !store.Close()) {
        ADD_FAILURE() << "cannot write the test settings";
    }
    app::GetUIDataManager().Clear();
    auto scripted = std::make_unique<ScriptedPrompts>();
    prompts = scripted.get();
    app = std::make_unique<app::CPictavoApp>(std::move(scripted));
    app->launcher = [this](const std::string& target, std::string*) {
        launched.push_back(target);
        return true;
    };
    app->runDialog = [](QWidget*) {};
    GetAlbumProject().NewProject();
    GetAlbumProject().SetModified(0);
}

ShellFixture::~ShellFixture() {
    app.reset();
    QCoreApplication::sendPostedEvents();
    GetAlbumProject().NewProject();
    GetAlbumProject().SetModified(0);
    app::GetUIDataManager().Clear();
}

void ShellFixture::Start() {
    app->InitInstance();
    QCoreApplication::processEvents();
}

void ShellFixture::AddPhotos(int count) {
    auto& project = GetAlbumProject();
    for (int i = 0; i < count; ++i) {
        const std::string path =
            temp / ("photo" + std::to_string(project.GetPhotoCount()) + ".jpg");
        std::ofstream(path) << "x";
        project.AddPhoto(project.CreatePhotoNode(path));
    }
    project.SetModified(1);
}

std::string ShellFixture::SettingsFile() const {
    return temp / "config/Qorvex/Pictavo Professional.conf";
}

void SaveScreenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("PICTAVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace shelltest
