// pictavo-bench-window-stalls [WORKDIR [SCENARIO...]]
// The window thread's longest stall (the longest gap between ticks of a 5 ms timer, on Qt's
// offscreen platform) while a user:
//   1. publishes a classic show ("Publish Now!" to the completion page);
//   2. publishes a template show and uploads it to a loopback photo-sharing service through
//      the publish host's account, album and upload pages (Next, Upload, Close);
//   3. imports an audio CD from a CUE/BIN image ("Get Music From CD": the drive scan, the
//      track list, Extract until the tracks are ripped, Play a track until its played time
//      shows, Stop, Close, which lets the sound device go);
//   4. signs in, and later uploads with the stored account, over a keyring that takes 2 s to
//      answer each call on the thread that makes it;
//   5. plays a track on the theme step's music page until its played time shows, then the
//      page goes while it plays (a new project, or the program closing).
// Prints each scenario's longest stall, and that stall less the time the window thread waited
// for a processor (its own stall, which a busy machine does not lengthen), against the goal:
// an own stall under 50 ms. Exits 1 when a goal is missed or a scenario does not get to its
// end. The projects, the CD image and the user's settings and documents live in WORKDIR
// (default: a temporary folder, removed afterwards); naming scenarios (1, 2, 3, 4a, 4b, 5) after
// WORKDIR runs only those.
#include "AudioCdImage.h"
#include "FakeService.h"
#include "WindowStallMeter.h"

#include "disc/AudioCdRipper.h"
#include "disc/DriveManager.h"
#include "disc/DriveScan.h"
#include "disc/ui/AudioCdImport.h"
#include "disc/ui/CDlgImportAudioCD.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "publish/ui/CDlgPublishOK.h"
#include "steps/music/CDialogThemeMusic.h"
#include "web/Account.h"
#include "web/Keyring.h"
#include "web/ui/CDlgUpload.h"
#include "web/ui/CNimbaloInfo.h"
#include "web/ui/DlgSignIn.h"
#include "web/ui/NimbaloID.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/WindowMessage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kGoalMs = 50;  // the longest stall must stay under this
constexpr auto kKeyringDelay = 2s;

struct Outcome {
    std::string name;
    qint64 longestMs = 0;
    qint64 ownMs = 0;  // less the waits for a processor
    double seconds = 0;
    bool completed = false;
    std::string why;  // what went wrong when not completed
};

void Take(const bench::WindowStallMeter& meter, Outcome& outcome) {
    outcome.longestMs = meter.LongestMs();
    outcome.ownMs = meter.LongestOwnMs();
    outcome.seconds = meter.Seconds();
}

// A keyring in memory that answers each lookup and store only after `delay`, on the thread
// that made the call, as a locked keyring or a slow session bus does. Close() ends a wait.
class SlowKeyring : public web::SecretStore {
public:
    explicit SlowKeyring(std::chrono::milliseconds delay) : delay_(delay) {}
    ~SlowKeyring() override { Close(); }

    bool Store(const std::string& name, const std::string& secret, std::string* error) override {
        std::unique_lock lock(mutex_);
        if (!Answer(lock, error)) return false;
        secrets_[name] = secret;
        return true;
    }
    bool Lookup(const std::string& name, std::string& secret, std::string* error) override {
        std::unique_lock lock(mutex_);
        secret.clear();
        if (!Answer(lock, error)) return false;
        if (error) error->clear();
        const auto it = secrets_.find(name);
        if (it == secrets_.end()) return false;
        secret = it->second;
        return true;
    }
    bool Remove(const std::string& name, std::string*) override {
        std::lock_guard lock(mutex_);
        secrets_.erase(name);
        return true;
    }
    void Close() override {
        std::lock_guard lock(mutex_);
        closed_ = true;
        wake_.notify_all();
    }

    // Puts a secret in at once, as stored before the measured run.
    void Put(const std::string& name, const std::string& secret) {
        std::lock_guard lock(mutex_);
        secrets_[name] = secret;
    }
    std::string Secret(const std::string& name) const {
        std::lock_guard lock(mutex_);
        const auto it = secrets_.find(name);
        return it == secrets_.end() ? std::string() : it->second;
    }
    // Calls made on the window thread (each would have held it for the whole delay).
    int WindowThreadCalls() const {
        std::lock_guard lock(mutex_);
        return windowThreadCalls_;
    }

private:
    bool Answer(std::unique_lock<std::mutex>& lock, std::string* error) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++windowThreadCalls_;
        wake_.wait_for(lock, delay_, [this] { return closed_; });
        if (!closed_) return true;
        if (error) *error = "the keyring was closed";
        return false;
    }

    const std::chrono::milliseconds delay_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, std::string> secrets_;
    bool closed_ = false;
    int windowThreadCalls_ = 0;
};

// A keyring call made on the window thread held it for the whole delay.
void NoteWindowThreadCalls(const SlowKeyring& keyring, Outcome& outcome) {
    if (keyring.WindowThreadCalls() == 0) return;
    if (!outcome.why.empty()) outcome.why += "; ";
    outcome.why +=
        std::to_string(keyring.WindowThreadCalls()) + " keyring calls on the window thread";
}

// What the account and upload pages of the publish hosts are made with (the program's own
// factories use the desktop keyring and the configured service).
struct PageSetup {
    web::SecretStore* keyring = nullptr;
    std::string serviceAddress;
};
PageSetup g_pages;

void RegisterUploadPages() {
    app::RegisterPageFactory(QStringLiteral("CNimbaloID"), [](QWidget* parent) {
        auto* page = new webui::CNimbaloID(parent, g_pages.keyring);
        page->messageBox = [](QWidget* owner, const QString& text) {
            app::ShowMessageBox(owner, QMessageBox::Warning, QStringLiteral("Pictavo Professional"),
                                text);
        };
        return page;
    });
    app::RegisterPageFactory(QStringLiteral("CNimbaloInfo"), [](QWidget* parent) {
        return new webui::CNimbaloInfo(GetAlbumProject(), parent);
    });
    app::RegisterPageFactory(QStringLiteral("CDlgUpload"), [](QWidget* parent) {
        auto* page = new webui::CDlgUpload(GetAlbumProject(), parent);
        page->serviceAddress = g_pages.serviceAddress;
        page->launcher = [](const std::string&, std::string*) { return true; };
        return page;
    });
}

// Every message box is told on standard error and answered Yes (or OK).
void AnswerBoxes() {
    app::SetMessageBoxHook([](QWidget*, QMessageBox::Icon, const QString& caption,
                              const QString& text, QMessageBox::StandardButtons buttons) {
        const std::string told = (caption + QStringLiteral(": ") + text).toStdString();
        std::fprintf(stderr, "message box: %s\n", told.c_str());
        return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
}

// Types into an edit as a user does: clicks into it, selects what is there and types over it.
void TypeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The project generator beside this program writes the photos and the project file.
std::string MakeProject(const fs::path& folder, int count, int width, int height,
                        const std::string& style) {
    const QString generator =
        QCoreApplication::applicationDirPath() + QStringLiteral("/pictavo-bench-make-project");
    QStringList arguments{QString::number(count), QString::number(width), QString::number(height),
                          QString::fromStdString(folder.string()), QString::number(count)};
    if (!style.empty()) arguments << QString::fromStdString(style);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(generator, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s could not make the project in %s\n",
                     generator.toStdString().c_str(), folder.string().c_str());
        std::exit(2);
    }
    // A user's temporary folder is there before an upload makes its thumbnail in it.
    fs::create_directories(folder / "temp");
    return (folder / "bench.ptv").string();
}

void LoadProject(const std::string& ptv, int outputType) {
    CAlbumProject& project = GetAlbumProject();
    project.NewProject();
    std::string why;
    if (!project.LoadFromFile(ptv, &why)) {
        std::fprintf(stderr, "cannot read %s: %s\n", ptv.c_str(), why.c_str());
        std::exit(2);
    }
    project.SetOutputType(outputType);
    project.SetAccount("", "");
    project.SetUploadInfo("", "", "", 0);
}

// "Publish Now!" on the publish page, measured until the host has closed; `drive` acts on the
// host once the show is written (Close enabled) and returns whether it got to its end.
void PublishFromPage(const std::string& out, bench::WindowStallMeter& meter, Outcome& outcome,
                     const std::function<bool(publishui::CDlgPublishHost&, std::string&)>& drive) {
    CAlbumProject& project = GetAlbumProject();
    publishui::CDlgPublish page(project);
    page.resize(900, 400);
    page.show();
    page.FolderEdit()->setText(QString::fromStdString(out));
    bool ended = false;
    page.runHost = [&](QDialog& dialog) {
        auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
        host.open();
        meter.Step("the publish run");
        if (!bench::RunLoopUntil(
                [&] { return host.CloseButton()->isEnabled() || !host.isVisible(); })) {
            outcome.why = "the publish did not end";
        } else if (!host.isVisible() || !host.FailureText().isEmpty()) {
            outcome.why = "the publish failed: " + host.FailureText().toStdString();
        } else {
            ended = drive(host, outcome.why);
        }
        meter.Step("Close");
        if (host.isVisible() && host.CloseButton()->isEnabled()) {
            QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
        }
        if (!bench::RunLoopUntil([&] { return !host.isVisible(); })) {
            if (outcome.why.empty()) outcome.why = "the host did not close";
            ended = false;
            host.done(QDialog::Rejected);
        }
        return host.result();
    };
    meter.Start("Publish Now!");
    QTest::mouseClick(page.PublishButton(), Qt::LeftButton);
    meter.Stop();
    Take(meter, outcome);
    outcome.completed = ended && page.LastHostResult() == QDialog::Accepted;
    if (!outcome.completed && outcome.why.empty()) outcome.why = "the host ended unexpectedly";
}

webui::CNimbaloID* AccountPage(publishui::CDlgPublishHost& host) {
    return qobject_cast<webui::CNimbaloID*>(host.AccountPage());
}

// After Upload: waits for the upload's end and reads how it went.
bool FinishUpload(publishui::CDlgPublishHost& host, bench::WindowStallMeter& meter,
                  std::string& why) {
    meter.Step("the upload");
    auto* upload = qobject_cast<webui::CDlgUpload*>(host.UploadPage());
    if (upload == nullptr || !upload->isVisible()) {
        why = "Upload did not show the upload page";
        return false;
    }
    if (!bench::RunLoopUntil([&] { return host.CloseButton()->isEnabled(); })) {
        why = "the upload did not end";
        return false;
    }
    if (!upload->Failure().isEmpty()) {
        why = "the upload failed: " + upload->Failure().toStdString();
        return false;
    }
    return true;
}

bool ServiceGotTheShow(const webtest::FakeService& service, std::size_t files, std::string& why) {
    const auto ends = service.EndRequests();
    if (service.FileRequests().size() != files || ends.size() != 1 ||
        ends[0].Field("action") != "finished") {
        why = "the service did not get the show (" + std::to_string(service.FileRequests().size()) +
              " files)";
        return false;
    }
    return true;
}

Outcome ClassicPublish(const fs::path& work) {
    Outcome outcome{"1 classic publish of 40 photos: Publish Now! to the completion page"};
    LoadProject(MakeProject(work / "classic", 40, 4000, 3000, "20"), 0);
    bench::WindowStallMeter meter;
    PublishFromPage((work / "classic/out").string(), meter, outcome,
                    [](publishui::CDlgPublishHost& host, std::string& why) {
                        if (host.CompletionPage()->isVisible()) return true;
                        why = "the completion page did not show";
                        return false;
                    });
    return outcome;
}

Outcome TemplateUpload(const fs::path& work) {
    Outcome outcome{"2 template publish of 20 photos: account page, Next, Upload, Close"};
    LoadProject(MakeProject(work / "template", 20, 4000, 3000, "fun/party.xml"), 2);
    SlowKeyring keyring(0ms);
    webtest::FakeService service;
    g_pages = {&keyring, service.Url()};
    bench::WindowStallMeter meter;
    PublishFromPage((work / "template/out").string(), meter, outcome,
                    [&](publishui::CDlgPublishHost& host, std::string& why) {
                        webui::CNimbaloID* account = AccountPage(host);
                        meter.Step("the account page");
                        if (account == nullptr ||
                            !bench::RunLoopUntil([&] { return account->IdEdit()->isEnabled(); })) {
                            why = "the account page did not show the stored account";
                            return false;
                        }
                        TypeInto(account->IdEdit(), QStringLiteral("anna"));
                        TypeInto(account->PasswordEdit(), QStringLiteral("secret"));
                        meter.Step("Next");
                        QTest::mouseClick(host.NextButton(), Qt::LeftButton);
                        if (!bench::RunLoopUntil([&] {
                                return host.InfoPage()->isVisible() &&
                                       host.UploadButton()->isEnabled();
                            })) {
                            why = "Next did not lead to the album page";
                            return false;
                        }
                        meter.Step("Upload");
                        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
                        return FinishUpload(host, meter, why) && ServiceGotTheShow(service, 2, why);
                    });
    g_pages = {};
    return outcome;
}

// Where the import dialog hands each ripped file (the music page in the program).
class RipTarget : public QObject {
public:
    static constexpr std::uint32_t kMessage = 0x8001;
    std::vector<std::string> paths;
    bool event(QEvent* e) override {
        if (e->type() != app::WindowMessageEvent::EventType()) return QObject::event(e);
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == kMessage) paths.push_back(disc::TakeRippedPath(m->WParam()));
        return true;
    }
};

template <typename T>
T* ShownWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(w); found != nullptr && found->isVisible()) return found;
    }
    return nullptr;
}

Outcome AudioCdRip(const fs::path& work) {
    Outcome outcome{"3 audio-CD import: drive scan, Extract two tracks, Play, Stop, Close"};
    const fs::path folder = work / "audiocd";
    fs::create_directories(folder);
    constexpr int kTrackSectors = 75 * 120;  // two minutes
    const cdimage::Image image =
        cdimage::MakeImage(folder.string(), {kTrackSectors, kTrackSectors}, false, "bench");
    // The scan lists the image as the disc of its only drive.
    disc::SetDriveSetup([cue = image.cue](CDriveManager& manager) {
        manager.SetScanSystemDrives(false);
        manager.AddDriveAddress(cue);
    });
    RipTarget target;
    QWidget musicPage;
    musicPage.resize(800, 500);
    musicPage.show();

    bench::WindowStallMeter meter;
    // The user: waits for the tracks, checks them, Extract, waits for the end, plays the first
    // track for a moment, Close.
    enum class Step { List, Rip, Play, Stop, Close } step = Step::List;
    QElapsedTimer clock;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* box = ShownWindow<QMessageBox>()) {
            outcome.why = "the dialog said: " + box->text().toStdString();
            box->reject();
            return;
        }
        auto* dialog = ShownWindow<discui::CDlgImportAudioCD>();
        if (dialog == nullptr) return;
        if (clock.elapsed() > 120000 && step != Step::Close) {
            outcome.why = "the import did not end";
            step = Step::Close;
            dialog->reject();
            return;
        }
        switch (step) {
            case Step::List:
                if (dialog->IsDriveBusy() || dialog->TrackList()->topLevelItemCount() != 2) return;
                for (int row = 0; row < 2; ++row) {
                    dialog->TrackList()->topLevelItem(row)->setCheckState(0, Qt::Checked);
                }
                meter.Step("Extract");
                QTest::mouseClick(dialog->ExtractButton(), Qt::LeftButton);
                step = Step::Rip;
                break;
            case Step::Rip:
                if (dialog->GetMode() != discui::CDlgImportAudioCD::kIdle) return;
                if (!dialog->StatusText()->text().contains(QStringLiteral("ripped")) ||
                    target.paths.size() != 2) {
                    if (dialog->StatusText()->text().contains(QStringLiteral("stopped"))) {
                        outcome.why = dialog->StatusText()->text().toStdString();
                        step = Step::Close;
                        dialog->reject();
                    }
                    return;
                }
                meter.Step("Play");
                dialog->TrackList()->setCurrentItem(dialog->TrackList()->topLevelItem(0));
                QTest::mouseClick(dialog->PlayButton(), Qt::LeftButton);
                step = Step::Play;
                break;
            case Step::Play:
                if (!dialog->TrackStatus(0).startsWith(QStringLiteral("Playing...["))) return;
                meter.Step("Stop");
                QTest::mouseClick(dialog->StopButton(), Qt::LeftButton);
                step = Step::Stop;
                break;
            case Step::Stop:
                if (dialog->GetMode() != discui::CDlgImportAudioCD::kIdle) return;
                meter.Step("Close");
                QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
                step = Step::Close;
                break;
            case Step::Close:
                break;
        }
    });
    clock.start();
    user.start();
    meter.Start("Get Music From CD");
    const bool ran = discui::RunAudioCdImport(&musicPage, &target, RipTarget::kMessage,
                                              (folder / "temp").string());
    meter.Stop();
    user.stop();
    disc::SetDriveSetup({});
    Take(meter, outcome);
    if (!ran && outcome.why.empty()) outcome.why = "the import dialog did not run";
    if (ran && outcome.why.empty() && target.paths.size() == 2) {
        const auto wav = cdimage::ReadBytes(target.paths[1]);
        outcome.completed = wav.size() == 44 + image.pcm[1].size();
        if (!outcome.completed) outcome.why = "the second track's file is not whole";
    } else if (outcome.why.empty()) {
        outcome.why = std::to_string(target.paths.size()) + " tracks reached the music page";
    }
    return outcome;
}

// A 16-bit stereo WAV of a quiet tone, `seconds` long.
void WriteToneWav(const fs::path& path, int seconds) {
    constexpr std::uint32_t kRate = 44100;
    const std::uint32_t frames = kRate * static_cast<std::uint32_t>(seconds);
    std::string data;
    data.reserve(frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<std::int16_t>((i % 100) * 40 - 2000);
        for (int channel = 0; channel < 2; ++channel) {
            data += static_cast<char>(sample & 0xFF);
            data += static_cast<char>((sample >> 8) & 0xFF);
        }
    }
    std::string header = "RIFF....WAVEfmt ";
    auto put = [&header](std::uint32_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) header += static_cast<char>((value >> (8 * b)) & 0xFF);
    };
    put(16, 4), put(1, 2), put(2, 2), put(kRate, 4), put(kRate * 4, 4), put(4, 2), put(16, 2);
    header += "data";
    put(static_cast<std::uint32_t>(data.size()), 4);
    const auto riff = static_cast<std::uint32_t>(header.size() - 8 + data.size());
    for (int b = 0; b < 4; ++b) header[4 + b] = static_cast<char>((riff >> (8 * b)) & 0xFF);
    std::ofstream(path, std::ios::binary) << header << data;
}

Outcome MusicPageGoesWhilePlaying(const fs::path& work) {
    Outcome outcome{"5 music page: Play a track until its time shows, the page goes playing"};
    const fs::path folder = work / "music";
    fs::create_directories(folder);
    WriteToneWav(folder / "tone.wav", 20);
    CAlbumProject project;
    project.SetTempFolder((folder / "temp").string());
    project.GetMusicList() = {(folder / "tone.wav").string()};
    bench::WindowStallMeter meter;
    meter.Start("music page");
    {
        auto page = std::make_unique<steps::CDialogThemeMusic>(project);
        page->resize(600, 200);
        page->show();
        QCoreApplication::processEvents();
        meter.Step("Play");
        page->List()->setCurrentItem(page->List()->topLevelItem(0));
        QTest::mouseClick(page->PlayButton(), Qt::LeftButton);
        if (!page->IsPlaying()) {
            outcome.why = "Play did not start the preview";
        } else if (!bench::RunLoopUntil(
                       [&] { return page->PlayButton()->text().startsWith("Stop[00:01/"); },
                       std::chrono::seconds(30))) {
            outcome.why =
                "the played time never showed: " + page->PlayButton()->text().toStdString();
        } else {
            meter.Step("the page goes while it plays");
            page.reset();
            bench::RunLoopUntil([] { return false; }, std::chrono::milliseconds(200));
            outcome.completed = true;
        }
    }
    meter.Stop();
    Take(meter, outcome);
    return outcome;
}

Outcome SignInOverSlowKeyring() {
    Outcome outcome{"4a sign-in over a 2 s keyring: read, type, OK until stored"};
    SlowKeyring keyring(kKeyringDelay);
    bench::WindowStallMeter meter;
    meter.Start("Sign in");
    {
        webui::CDlgSignIn dialog(nullptr, &keyring);
        dialog.open();
        webui::CNimbaloID* page = dialog.Page();
        meter.Step("reading the keyring");
        if (!bench::RunLoopUntil([&] { return !page->IsReading(); })) {
            outcome.why = "the keyring's answer never showed";
        } else {
            TypeInto(page->IdEdit(), QStringLiteral("bert"));
            TypeInto(page->PasswordEdit(), QStringLiteral("pw"));
            meter.Step("OK");
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            meter.Step("storing in the keyring");
            if (!bench::RunLoopUntil([&] { return !dialog.isVisible(); })) {
                outcome.why = "OK did not close the dialog";
            } else if (dialog.result() != QDialog::Accepted ||
                       keyring.Secret(web::kAccountPasswordValue) != "pw") {
                outcome.why = "the keyring did not get the password";
            } else {
                outcome.completed = true;
            }
        }
        meter.Step("closing the dialog");
        keyring.Close();  // the dialog's owner lets an unfinished call go before it goes
    }
    meter.Stop();
    Take(meter, outcome);
    NoteWindowThreadCalls(keyring, outcome);
    return outcome;
}

Outcome HostOverSlowKeyring(const fs::path& work) {
    Outcome outcome{"4b publish of 3 photos, upload with the account from a 2 s keyring"};
    LoadProject(MakeProject(work / "account", 3, 800, 600, "0"), 2);
    // The account the user stored earlier: the ID in the settings, the password in the
    // keyring (put there without the wait, which is not measured).
    SlowKeyring keyring(kKeyringDelay);
    {
        SlowKeyring earlier(0ms);
        if (!web::SaveAccount(earlier, "bert", "pw")) std::exit(2);
        keyring.Put(web::kAccountPasswordValue, "pw");
    }
    webtest::FakeService service;
    g_pages = {&keyring, service.Url()};
    bench::WindowStallMeter meter;
    PublishFromPage((work / "account/out").string(), meter, outcome,
                    [&](publishui::CDlgPublishHost& host, std::string& why) {
                        webui::CNimbaloID* account = AccountPage(host);
                        meter.Step("reading the keyring");
                        if (account == nullptr ||
                            !bench::RunLoopUntil([&] { return host.InfoPage()->isVisible(); })) {
                            why = "the stored account did not lead to the album page";
                            return false;
                        }
                        meter.Step("Upload");
                        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
                        return FinishUpload(host, meter, why) && ServiceGotTheShow(service, 2, why);
                    });
    keyring.Close();
    g_pages = {};
    NoteWindowThreadCalls(keyring, outcome);
    return outcome;
}

// The main window has been painted before the user publishes: fonts and the style are ready.
void PaintAWindowFirst() {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Pictavo Professional"), &window);
    auto* edit = new QLineEdit(&window);
    edit->move(0, 30);
    window.resize(300, 80);
    window.show();
    (void)label;
    (void)window.grab();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s [WORKDIR [SCENARIO...]]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");

    std::error_code ec;
    const bool ownWork = argc < 2;
    const fs::path work =
        ownWork ? fs::temp_directory_path() /
                      ("pictavo-bench-window-stalls-" + std::to_string(std::random_device{}()))
                : fs::absolute(argv[1]);
    fs::create_directories(work / "user/config");
    fs::create_directories(work / "user/data");
    fs::create_directories(work / "user/documents");
    // A user of the benchmark's own: the account, the upload log and the settings stay here,
    // and no session bus (nor the desktop keyring) is reached.
    setenv("XDG_CONFIG_HOME", (work / "user/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "user/data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (work / "user/documents").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (work / "user/no-bus").string()).c_str(), 1);

    QApplication application(argc, argv);
    AnswerBoxes();
    RegisterUploadPages();
    GetThemeTemplateManager()->LoadTemplateClasses();
    PaintAWindowFirst();

    // Which scenarios run: all, or those named after WORKDIR (1, 2, 3, 4a, 4b, 5).
    const std::vector<std::pair<std::string, std::function<Outcome()>>> scenarios{
        {"1", [&] { return ClassicPublish(work); }},
        {"2", [&] { return TemplateUpload(work); }},
        {"3", [&] { return AudioCdRip(work); }},
        {"4a", [&] { return SignInOverSlowKeyring(); }},
        {"4b", [&] { return HostOverSlowKeyring(work); }},
        {"5", [&] { return MusicPageGoesWhilePlaying(work); }},
    };
    const std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
    std::vector<Outcome> outcomes;
    for (const auto& [name, run] : scenarios) {
        if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end()) {
            outcomes.push_back(run());
        }
    }
    bool ok = true;
    std::printf(
        "The window thread's longest stall, and that stall less the time the thread "
        "waited for a processor\n(its own: the goal is under %lld ms in each "
        "scenario)%s\n",
        static_cast<long long>(kGoalMs),
        bench::ProcessorWaitNs() < 0 ? "; processor waits are unknown here" : "");
    std::printf("%-68s %8s %8s %8s\n", "scenario", "stall", "own", "time");
    for (Outcome& o : outcomes) {
        std::replace(o.why.begin(), o.why.end(), '\n', ' ');  // one line per scenario
        const bool met = o.completed && o.ownMs < kGoalMs;
        ok = ok && met;
        std::printf("%-68s %5lld ms %5lld ms %6.2f s  %s%s%s\n", o.name.c_str(),
                    static_cast<long long>(o.longestMs), static_cast<long long>(o.ownMs), o.seconds,
                    !o.completed ? "DID NOT COMPLETE" : (met ? "met" : "MISSED"),
                    o.why.empty() ? "" : ": ", o.why.c_str());
    }
    if (ownWork) fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
