#include "disc/ui/AudioCdImport.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>

#include "disc/AudioCdMessages.h"
#include "disc/DriveManager.h"
#include "disc/DriveScan.h"
#include "disc/ui/CDlgImportAudioCD.h"
#include "widgets/core/WindowMessage.h"

namespace discui {

namespace {

// Ends a local event loop when the drive scan says it has ended.
class ScanEnd : public QObject {
public:
    explicit ScanEnd(QEventLoop& loop) : loop_(loop) {}
    bool event(QEvent* e) override {
        if (e->type() == app::WindowMessageEvent::EventType() &&
            static_cast<app::WindowMessageEvent*>(e)->Msg() == disc::WM_DRIVESCAN_DONE) {
            loop_.quit();
            return true;
        }
        return QObject::event(e);
    }

private:
    QEventLoop& loop_;
};

}  // namespace

bool RunAudioCdImport(QWidget* owner, QObject* notifyTarget, std::uint32_t message,
                      const std::string& tempFolder) {
    std::unique_ptr<CDriveManager> manager;
    {
        QEventLoop loop;
        ScanEnd end(loop);
        app::QtMessageSink sink(&end);
        disc::CDriveScan scan;
        scan.Start({}, &sink, disc::WM_DRIVESCAN_DONE);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The window keeps painting while a slow drive answers; clicks wait for the scan.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
        // The loop also ends when the program quits: then nothing more is asked.
        if (!scan.Finished().IsSet()) return false;
        manager = scan.Take();
    }
    if (!manager || manager->GetDriveCount() == 0) {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(),
                        QObject::tr("No device found"), QMessageBox::Ok, owner);
        box.setObjectName(QStringLiteral("noDeviceBox"));
        box.exec();
        return false;
    }
    CDlgImportAudioCD dialog(owner);
    dialog.SetNotifyTarget(notifyTarget, message);
    dialog.SetTempFolder(tempFolder);
    dialog.SetDriveManager(std::move(manager));
    dialog.exec();
    return true;
}

}  // namespace discui
