#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "web/Keyring.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace webui {

// The account page: the service ID and its password. It reads the stored account when it is
// made and stores it on apply: the ID in the settings, the password in the desktop keyring.
// Without a keyring it says so, and the password lives only in the project for this run.
class CNimbaloID : public QWidget {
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

    // `keyring` stays the caller's; without one the page uses the desktop keyring.
    explicit CNimbaloID(QWidget* parent = nullptr, web::SecretStore* keyring = nullptr);
    ~CNimbaloID() override;

    // Moves the members into the edits, or (save) the edits into the members.
    void DoDataExchange(bool save);
    // Reads the stored account and shows it.
    void OnInitDialog();
    // Stores the account and hands it to the project.
    void OnApply();
    // Opens the service's page for a new account.
    void OnCreateId();
    // 1 when both fields are filled and the account was applied; otherwise tells the user
    // what is missing, puts the focus in that edit and returns 0.
    Q_INVOKABLE int CheckAndApply();
    // 1 when the page holds both an ID and a password (as read from the store, or applied).
    Q_INVOKABLE int HasStoredAccount() const {
        return !m_strID.empty() && !m_strPassword.empty() ? 1 : 0;
    }

    // The service's page for creating an account, from the settings.
    static std::string CreateIdAddress();

    // Whether the desktop keyring answered when the page was made.
    bool KeyringAvailable() const { return keyringAvailable_; }
    // What the page says about keeping the password; empty while a keyring is there.
    QString KeyringNote() const;

    QLineEdit* IdEdit() const { return editId_; }
    QLineEdit* PasswordEdit() const { return editPassword_; }
    QPushButton* CreateIdButton() const { return btnCreateId_; }

    MessageBox messageBox;
    Launcher launcher;

    std::string m_strID;
    std::string m_strPassword;

private:
    std::unique_ptr<web::SecretStore> ownKeyring_;
    web::SecretStore* keyring_ = nullptr;
    bool keyringAvailable_ = false;
    QLineEdit* editId_ = nullptr;
    QLineEdit* editPassword_ = nullptr;
    QPushButton* btnCreateId_ = nullptr;
    QLabel* keyringNote_ = nullptr;
};

}  // namespace webui
