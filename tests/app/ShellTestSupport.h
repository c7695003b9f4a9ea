#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../support/ScopedTemp.h"
#include "app/PictavoApp.h"
#include "app/ShellPrompts.h"

namespace shelltest {

// Answers the main window's questions from a script and records what it asked and said.
class ScriptedPrompts : public app::CShellPrompts {
public:
    struct Question {
        QString text;
        QString caption;
        QMessageBox::StandardButtons buttons;
    };
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> paths;  // for the open and save choosers; empty: cancelled
    std::vector<Question> asked;
    QStringList told;
    int pathRequests = 0;

    QMessageBox::StandardButton Ask(QWidget*, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons buttons) override;
    void Tell(QWidget*, const QString& text, const QString&, QMessageBox::Icon) override;
    std::optional<QString> OpenProjectPath(QWidget*) override { return NextPath(); }
    std::optional<QString> SaveProjectPath(QWidget*) override { return NextPath(); }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return NextPath(); }

private:
    std::optional<QString> NextPath();
};

// A program with its own settings, documents and program folders, whose prompts and
// launcher are scripted. The project (a process-wide object) starts empty and unmodified.
class ShellFixture {
public:
    ShellFixture();
    ~ShellFixture();

    void Start();  // InitInstance
    // Adds `count` photo records (files made in the temporary folder) and marks the project
    // modified.
    void AddPhotos(int count);
    std::string SettingsFile() const;

    testsupport::ScopedTempFolder temp{"pictavo-shell"};
    testsupport::ScopedEnv env;
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<app::CPictavoApp> app;
    std::vector<std::string> launched;
};

// Writes a PNG of `widget` to $PICTAVO_SCREENSHOT_DIR/name.png when that is set.
void SaveScreenshot(class QWidget* widget, const QString& name);

// A 7-second stereo WAV the music pages accept.
void WriteWav(const std::string& path);

// Types `file` into the next file dialog, as a user does (see the definition).
void AnswerFileDialog(const QString& file);

// What a saved project file holds of the values the theme and publish steps edit.
struct SavedProject {
    bool read = false;
    QString error;  // why it could not be read
    QString title;
    int themeId = -1;
    int decorationId = -1;
    QStringList music;
    QString swfFile;
    QString htmlFile;
    QString background;  // "0x" and six hex digits
    int transition = -1;
    int show = -1;
};
SavedProject ReadSavedProject(const std::string& path);

}  // namespace shelltest

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
