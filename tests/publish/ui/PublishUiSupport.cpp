/*
 * Prepares projects on disk and answers message boxes so that publish dialogs can be tested
 * without a person. While a BoxRecorder lives, its hook receives the boxes, stores them and
 * returns a scripted or default answer. FillProject resets a project to a classic show, and
 * MakeTemplateProject then turns it into a template show, so they must be called in that order.
 */
#include "PublishUiSupport.h"

#include "Fixtures.h"
#include "document/AlbumProject.h"
#include "widgets/core/MessageBoxHook.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <filesystem>

namespace publishuitest {

BoxRecorder::BoxRecorder() {
    app::SetMessageBoxHook([this](QWidget*, QMessageBox::Icon, const QString& caption,
                                  const QString& text, QMessageBox::StandardButtons buttons) {
        // Stored before an answer is picked, so boxes with default answers are counted too.
        boxes.push_back({caption, text, buttons});
        if (!answers.empty()) {
            // A scripted answer is returned as it is, without checking that the box offers that
            // button.
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        }
        if (buttons & QMessageBox::Yes) return QMessageBox::Yes;
        if (buttons & QMessageBox::Cancel) return QMessageBox::Cancel;
        return QMessageBox::Ok;
    });
}

BoxRecorder::~BoxRecorder() {
    // The hook captured `this`, so it must not outlive the recorder.
    app::SetMessageBoxHook({});
}

bool BoxRecorder::Any(const QString& needle) const {
    for (const Box& box : boxes) {
        if (box.text.contains(needle) || box.caption.contains(needle)) return true;
    }
    return false;
}

QString BoxRecorder::All() const {
    QStringList all;
    for (const Box& box : boxes) all << box.caption + ": " + box.text;
    return all.join(QStringLiteral(" | "));
}

void FillProject(CAlbumProject& project, const TempFolder& dir, int count) {
    project.NewProject();
    std::filesystem::create_directories(dir / "photos");
    project.SetOutputFolder(dir / "out");
    project.SetTempFolder(dir / "temp");
    project.SetDurations(1, 2);
    project.SetThemeStyle(0);
    project.SetOutputType(0);
    for (int i = 0; i < count; ++i) {
        // Files are numbered from 0, so a count of 3 writes p0.jpg to p2.jpg, and a later call
        // overwrites them.
        const std::string path = dir / ("photos/p" + std::to_string(i) + ".jpg");
        fixtures::WriteSolidJpeg(path, 320, 240, fixtures::PhotoColor(i));
        project.AddPhoto(project.CreatePhotoNode(path));
    }
}

void MakeTemplateProject(CAlbumProject& project, const std::string& presetClass,
                         const std::string& presetFile) {
    project.SetThemeStyle(1);
    project.strXmlFile = presetFile;
    project.strXmlPath = "template/preset/" + presetClass;
    project.strPresetXmlFile = presetFile;
    project.strPresetXmlPath = "template/preset/" + presetClass;
}

void Screenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("PICTAVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace publishuitest
