#pragma once

#include <QMetaObject>
#include <QStringList>

#include <functional>

class QObject;

namespace web {
class ShowPacker;
}

namespace app {

// The pages an upload goes through live beside the publish hosts that hold them, not under
// them: the hosts make them by name (the page table) and drive them through these
// interfaces, so a page that lacks a call fails to build instead of ignoring it.

// The account page: the service ID and its password, read from and stored in the keyring on
// a worker.
class IUploadAccountPage {
public:
    virtual ~IUploadAccountPage() = default;
    // 1 when both fields are filled and the account was applied; otherwise tells the user what
    // is missing and returns 0.
    virtual int CheckAndApply() = 0;
    // 1 when the page holds both an ID and a password.
    virtual int HasStoredAccount() const = 0;
    // 1 until the keyring has answered the first read.
    virtual int IsReading() const = 0;
    // 1 while the account is being stored.
    virtual int IsStoring() const = 0;
    virtual int IsBusy() const = 0;
    // Calls `slot` (in `receiver`'s thread, while `receiver` lives) when reading or storing
    // starts (true) or every one of them has ended (false).
    virtual QMetaObject::Connection ConnectBusyChanged(QObject* receiver,
                                                       std::function<void(bool)> slot) = 0;
};

// The album information page: what goes with an upload.
class IUploadInfoPage {
public:
    virtual ~IUploadInfoPage() = default;
    // The page into the project; 1 when the upload may go on.
    virtual int CheckAndApply() = 0;
};

// The upload page: runs the upload on its worker and tells the host its end.
class IUploadPage {
public:
    virtual ~IUploadPage() = default;
    // What the publish run that made the show left out; told again where the upload ends.
    virtual void SetRunProblems(const QStringList& problems) = 0;
    virtual void StartUpload() = 0;
    virtual void StopUpload() = 0;
};

// The host of an upload page: what packs the show for the upload (null when there is nothing
// to pack). Called on the window thread; the packer is used on the upload worker.
class IUploadPackerSource {
public:
    virtual ~IUploadPackerSource() = default;
    virtual web::ShowPacker* UploadPacker() = 0;
};

}  // namespace app
