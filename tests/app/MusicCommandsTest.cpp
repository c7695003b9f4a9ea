// The Music menu and Save with the two music pages, in either theme style.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ShellTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "app/PanelWorkspace.h"
#include "document/AlbumProject.h"
#include "steps/music/CDialogStepThemeNewBkMusic.h"
#include "steps/music/CDialogThemeMusic.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

namespace {

// A 7-second WAV of silence-free noise-like samples.
void WriteWav(const std::string& path) {
    const std::uint32_t bytes = 7 * 176400;
    std::string wav(44, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) wav[at + i] = static_cast<char>(v >> (8 * i));
    };
    std::memcpy(wav.data(), "RIFF", 4);
    put32(4, 36 + bytes);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put32(20, 1 | 2u << 16);
    put32(24, 44100);
    put32(28, 176400);
    put32(32, 4 | 16u << 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((i * 7) & 0x3f));
    std::ofstream(path, std::ios::binary) << wav;
}

// Types `file` into the next file dialog, as a user does. The name field's completer may take
// the Return key or change the text under the keys: while the dialog stays open, the name is
// typed again where it changed and Return pressed again; after half a minute the dialog is
// closed, so that the test fails instead of hanging.
void AnswerFileDialog(const QString& file) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    auto ticks = std::make_shared<int>(0);
    auto typed = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, file, ticks, typed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (*typed) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (*typed && ++*ticks > 600) {
            dialog->reject();
            return;
        }
        if (*typed && *ticks % 4 != 0) return;
        // The folder first, then the name, as a user does; what was typed may have been
        // changed under the keys (the completer): type it again.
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

struct MusicCommands : ::testing::Test {
    shelltest::ShellFixture f;
    app::COrbaliaDialog* window = nullptr;
    steps::CDialogThemeMusic* classic = nullptr;
    steps::CDialogStepThemeNewBkMusic* modern = nullptr;
    void SetUp() override {
        f.env.Set("SDL_AUDIODRIVER", "dummy");
        f.Start();
        window = f.app->MainWindow();
        ASSERT_NE(window, nullptr);
        // The theme step's holders make the pages from the factories the shell registered.
        classic = qobject_cast<steps::CDialogThemeMusic*>(
            app::CreateRegisteredPage(QStringLiteral("CDialogThemeMusic"), window));
        modern = qobject_cast<steps::CDialogStepThemeNewBkMusic*>(
            app::CreateRegisteredPage(QStringLiteral("CDialogStepThemeNewBkMusic"), window));
        ASSERT_NE(classic, nullptr);
        ASSERT_NE(modern, nullptr);
        for (const char* n : {"one.wav", "two.wav"}) WriteWav(f.temp / n);
    }
    void TearDown() override {
        if (f.app->MainWindow()) f.app->ExitInstance();
    }
};

TEST_F(MusicCommands, AddMusicFileReachesThePageOfTheProjectsStyle) {
    AnswerFileDialog(QString::fromStdString(f.temp / "one.wav"));
    window->OnCommand(32813);
    EXPECT_EQ(window->Workspace()->CurrentStep(), app::StepPage::Theme);
    EXPECT_EQ(classic->List()->topLevelItemCount(), 1);
    EXPECT_EQ(modern->List()->topLevelItemCount(), 0);

    GetAlbumProject().SetThemeStyle(1);
    AnswerFileDialog(QString::fromStdString(f.temp / "two.wav"));
    window->OnCommand(32813);
    EXPECT_EQ(classic->List()->topLevelItemCount(), 1);
    EXPECT_EQ(modern->List()->topLevelItemCount(), 1);

    // Save stores the list of the style in use.
    f.prompts->paths.push_back(QString::fromStdString(f.temp / "show.ptv"));
    window->OnCommand(32773);
    EXPECT_EQ(GetAlbumProject().GetMusicList(), std::vector<std::string>{f.temp / "two.wav"});
    GetAlbumProject().SetThemeStyle(0);
    window->OnCommand(32773);
    EXPECT_EQ(GetAlbumProject().GetMusicList(), std::vector<std::string>{f.temp / "one.wav"});
}

}  // namespace
