#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "web/Keyring.h"
#include "widgets/core/UploadPages.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class QtMessageSink;
}

namespace web {
class AccountKeeper;
struct AccountAnswer;
}  // namespace web

namespace webui {

// The account page: the service ID and its password. It reads the stored account when it is
// made and stores it on apply: the ID in the settings, the password in the desktop keyring.
// Both run on a worker: the page shows at once, its fields disabled and "Reading the
// keyring..." until the answer is there. Without a keyring it says so, and the password lives
// only in the project for this run.
class CNimbaloID : public QWidget, public app::IUploadAccountPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 243;
    static constexpr int kIdEdit = 1005;
    static constexpr int kPasswordEdit = 1006;
    static constexpr int kCreateIdButton = 1152;

    // Shows one message to the user; tests record it instead.
    using MessageBox = std::function<void(QWidget* owner, const QString& text)>;
    // Hands an address to the desktop; false with a reason when it could not.
    using Launcher = std::function<bool(const std::string& target, std::string* error)>;

    // `keyring` stays the caller's, who lets its calls end (or closes it) before the page
    // goes; without one the page uses the desktop keyring.
    explicit CNimbaloID(QWidget* parent = nullptr, web::SecretStore* keyring = nullptr);
    ~CNimbaloID() override;

    // Moves the members into the edits, or (save) the edits into the members.
    void DoDataExchange(bool save);
    // Starts reading the stored account; the page shows it when the keyring has answered.
    void OnInitDialog();
    // Hands the account to the project and starts storing it (when it changed).
    void OnApply();
    // Opens the service's page for a new account.
    void OnCreateId();
    // 1 when both fields are filled and the account was applied; otherwise tells the user
    // what is missing, puts the focus in that edit and returns 0.
    int CheckAndApply() override;
    // 1 when the page holds both an ID and a password (as read from the store, or applied).
    int HasStoredAccount() const override {
        return !m_strID.empty() && !m_strPassword.empty() ? 1 : 0;
    }
    // 1 until the keyring has answered the first read.
    int IsReading() const override { return reads_ > 0 ? 1 : 0; }
    // 1 while the account is being stored.
    int IsStoring() const override { return stores_ > 0 ? 1 : 0; }
    int IsBusy() const override { return IsReading() || IsStoring() ? 1 : 0; }
    // busyChanged, for a holder that knows the page only as an account page.
    QMetaObject::Connection ConnectBusyChanged(QObject* receiver,
                                               std::function<void(bool)> slot) override {
        return connect(this, &CNimbaloID::busyChanged, receiver, std::move(slot));
    }

    // The service's page for creating an account, from the settings.
    static std::string CreateIdAddress();

    // Whether the keyring answered the page's read (true until it has).
    bool KeyringAvailable() const { return keyringAvailable_; }
    // What the page says about keeping the password; empty while a keyring is there.
    QString KeyringNote() const;
    QLabel* KeyringNoteLabel() const { return keyringNote_; }

    QLineEdit* IdEdit() const { return editId_; }
    QLineEdit* PasswordEdit() const { return editPassword_; }
    QPushButton* CreateIdButton() const { return btnCreateId_; }

    MessageBox messageBox;
    Launcher launcher;

    std::string m_strID;
    std::string m_strPassword;

signals:
    // Reading or storing started (true) or every one of them ended (false).
    void busyChanged(bool busy);
    // The stored account has been read and is shown.
    void accountRead();

protected:
    bool event(QEvent* e) override;

private:
    void OnAccountRead(const web::AccountAnswer& answer);
    void OnAccountStored(const web::AccountAnswer& answer);
    void ShowNote();

    std::unique_ptr<web::SecretStore> ownKeyring_;
    web::SecretStore* keyring_ = nullptr;
    std::unique_ptr<app::QtMessageSink> sink_;
    std::unique_ptr<web::AccountKeeper> keeper_;
    int reads_ = 0;
    int stores_ = 0;
    bool keyringAvailable_ = true;
    std::string keyringError_;
    // What the keyring and the settings hold (as read or last stored): an apply that
    // changes nothing does not ask the keyring again.
    std::string keptId_;
    std::string keptPassword_;
    bool kept_ = false;
    // The page has handed an account to the project: a late read does not replace it.
    bool applied_ = false;
    QLineEdit* editId_ = nullptr;
    QLineEdit* editPassword_ = nullptr;
    QPushButton* btnCreateId_ = nullptr;
    QLabel* keyringNote_ = nullptr;
};

}  // namespace webui
