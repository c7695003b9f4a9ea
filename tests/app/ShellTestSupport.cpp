/*
 * Supplies what the main-window tests share: scripted answers to prompts, a program with its own
 * settings and folders, and helpers that make input files, drive a file dialog and read a saved
 * project back. The fixture prepares the environment and the settings before it creates the
 * program, then hands it the prompts object and keeps a bare pointer, through which tests queue
 * answers and look at what was recorded. The project and the UI data manager outlive a fixture, so
 * both are reset on the way in and on the way out.
 */
#include "ShellTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "document/AlbumProject.h"
#include "document/AppSettings.h"
#include "platform/RegistryStore.h"
#include "widgets/core/UIDataManager.h"

namespace shelltest {

QMessageBox::StandardButton ScriptedPrompts::Ask(QWidget*, const QString& text,
                                                 const QString& caption,
                                                 QMessageBox::StandardButtons buttons) {
    asked.push_back({text, caption, buttons});
    // A question without a queued answer fails the test but still returns Cancel, so the program
    // carries on instead of waiting for a user.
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

// The open, save and folder choosers draw from one queue, so paths must be queued in the order the
// program asks for them. A queued empty string counts as cancelled, just like an empty queue,
// which lets a test cancel one request and answer the next. Cancelled requests are counted too.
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
    // These must be set before the store below is opened and before the program exists, so that
    // both find their settings under the temporary folder.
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
    // Taken before the move, because scripted is null afterwards. The pointer does not own the
    // object and must not be used once app has been reset.
    prompts = scripted.get();
    app = std::make_unique<app::CPictavoApp>(std::move(scripted));
    app->launcher = [this](const std::string& target, std::string*) {
        launched.push_back(target);
        return true;
    };
    // Does nothing, so a dialog run through this hook neither appears nor blocks the test.
    app->runDialog = [](QWidget*) {};
    GetAlbumProject().NewProject();
    GetAlbumProject().SetModified(0);
}

ShellFixture::~ShellFixture() {
    // The program goes first, while the project and the UI data manager still hold their content;
    // they are emptied only after the events still posted have been delivered.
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
        // The name comes from the current photo count: with 2 photos present, a call for 2 more
        // makes photo2.jpg and photo3.jpg. The single byte written is not a real picture, so these
        // files serve as records, not for decoding.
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

void WriteWav(const std::string& path) {
    // 44100 samples a second, each 2 channels of 2 bytes, give 176400 bytes a second and 1234800
    // bytes for 7 seconds.
    const std::uint32_t bytes = 7 * 176400;
    std::string wav(44, '\0');
    // Stores the low byte first, as RIFF requires, whatever the byte order of the machine.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) wav[at + i] = static_cast<char>(v >> (8 * i));
    };
    std::memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36 plus the data.
    put32(4, 36 + bytes);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    // Two 16-bit fields in one write: format 1 (PCM) in the low half, 2 channels in the high half.
    // Offset 32 is packed the same way, with 4 bytes per frame and 16 bits per sample.
    put32(20, 1 | 2u << 16);
    put32(24, 44100);
    put32(28, 176400);
    put32(32, 4 | 16u << 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((i * 7) & 0x3f));
    std::ofstream(path, std::ios::binary) << wav;
}

// The name field's completer may take the Return key or change the text under the keys: while
// the dialog stays open, the name is typed again where it changed and Return pressed again;
// after half a minute the dialog is closed, so that the test fails instead of hanging.
void AnswerFileDialog(const QString& file) {
    // The work is done from a timer because a modal dialog blocks the code that opens it. Call
    // this function before the action that opens the dialog; it returns at once.
    auto* timer = new QTimer;
    timer->setInterval(50);
    auto ticks = std::make_shared<int>(0);
    auto typed = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, file, ticks, typed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Before anything was typed, no dialog means it has not opened yet, so the timer keeps
            // waiting. Afterwards it means the dialog has closed, and the timer removes itself.
            if (*typed) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Ticks count only once typing has begun: 600 of them at 50 ms make the half minute.
        if (*typed && ++*ticks > 600) {
            dialog->reject();
            return;
        }
        // Retries come on every fourth tick, 200 ms apart, which gives the dialog time to act on
        // the last Return.
        if (*typed && *ticks % 4 != 0) return;
        // The folder first, then the name, as a user does.
        if (!*typed) dialog->setDirectory(QFileInfo(file).absolutePath());
        *typed = true;
        const QString fileName = QFileInfo(file).fileName();
        if (name->text() != fileName) {
            name->setFocus();
            name->clear();
            QTest::keyClicks(name, fileName);
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
    timer->start();
}

SavedProject ReadSavedProject(const std::string& path) {
    SavedProject saved;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        saved.error = file.errorString();
        return saved;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"Pictavo_Project") {
            saved.read = true;
            saved.title = a.value(QStringLiteral("Flash_Title")).toString();
            saved.themeId = a.value(QStringLiteral("Theme_id")).toInt();
            saved.decorationId = a.value(QStringLiteral("Decoration_id")).toInt();
            saved.background = a.value(QStringLiteral("Background_Color")).toString();
            saved.transition = a.value(QStringLiteral("duration_transition")).toInt();
            saved.show = a.value(QStringLiteral("duration_show")).toInt();
        } else if (xml.name() == u"Output_Folder") {
            saved.swfFile = a.value(QStringLiteral("Output_SWF")).toString();
            saved.htmlFile = a.value(QStringLiteral("Output_HTML")).toString();
        } else if (xml.name() == u"Background_Music") {
            // Reads on to the element's end tag; a child element inside would raise an error and
            // make the whole read fail.
            saved.music << xml.readElementText().trimmed();
        }
    }
    // An error further down the file comes after read was set, so it is cleared again here, though
    // the fields filled so far keep their values. Well-formed XML without the project element
    // leaves read false and error empty.
    if (xml.hasError()) {
        saved.read = false;
        saved.error = xml.errorString();
    }
    return saved;
}

}  // namespace shelltest
