#include "disc/ui/AudioCdImport.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>

#include <chrono>

#include "disc/DriveManager.h"
#include "disc/DriveScan.h"
#include "disc/ui/CDlgImportAudioCD.h"

namespace discui {

bool RunAudioCdImport(QWidget* owner, QObject* notifyTarget, std::uint32_t message,
                      const std::string& tempFolder) {
    disc::CDriveScan scan;
    scan.Start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window keeps painting while a slow drive answers; clicks wait for the scan.
    while (!scan.Finished().IsSet()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        scan.Finished().WaitFor(std::chrono::milliseconds(10));
    }
    QApplication::restoreOverrideCursor();
    std::unique_ptr<CDriveManager> manager = scan.Take();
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
