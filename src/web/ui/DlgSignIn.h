#pragma once

#include <QDialog>

class QPushButton;

namespace web {
class SecretStore;
}

namespace webui {

class CNimbaloID;

// Signing in to the photo-sharing service: the account page and OK, which closes the dialog
// only once the page has both fields and has stored them. OK waits while the keyring is read
// or written.
class CDlgSignIn : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 244;

    // `keyring` stays the caller's; without one the page uses the desktop keyring.
    explicit CDlgSignIn(QWidget* parent = nullptr, web::SecretStore* keyring = nullptr);

    CNimbaloID* Page() const { return page_; }
    QPushButton* OkButton() const { return btnOk_; }

public slots:
    // OK: once the account is applied, the dialog closes when the keyring has taken it.
    void accept() override;

private:
    void FitToPage();
    void FocusFirstEmptyField();

    CNimbaloID* page_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    bool closing_ = false;
};

}  // namespace webui
