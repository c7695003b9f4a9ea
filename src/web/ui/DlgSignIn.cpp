/*
 * Shows the account page in a dialog and keeps the dialog open until the page has finished
 * storing. OK goes to accept(), which lets the page check and apply the fields; when that starts a
 * store, closing_ is set and the page's busyChanged(false) ends the dialog later. The page's
 * accountRead makes the dialog fit its content and places the focus.
 */
#include "web/ui/DlgSignIn.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "web/WebSettings.h"
#include "web/ui/NimbaloID.h"

namespace webui {

CDlgSignIn::CDlgSignIn(QWidget* parent, web::SecretStore* keyring) : QDialog(parent) {
    setObjectName(QStringLiteral("CDlgSignIn"));
    setWindowTitle(
        tr("Sign in to Nimbalo - %1")
            .arg(QString::fromStdString(web::CWebSettings::LoadUser().strServiceAddress)));
    page_ = new CNimbaloID(this, keyring);
    btnOk_ = new QPushButton(tr("&OK"), this);
    btnOk_->setObjectName(QStringLiteral("IDOK"));
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &CDlgSignIn::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_, 1);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    connect(page_, &CNimbaloID::accountRead, this, [this] {
        FitToPage();
        FocusFirstEmptyField();
    });
    connect(page_, &CNimbaloID::busyChanged, this, [this](bool busy) {
        btnOk_->setEnabled(!busy);
        if (!busy && closing_) {
            closing_ = false;
            // QDialog::accept() is called directly: after a failed store, this class's accept()
            // would apply the account again and start another store.
            QDialog::accept();
        }
    });
    // The page starts reading in its own constructor, before busyChanged is connected, so the
    // button takes its first state from IsBusy().
    btnOk_->setEnabled(!page_->IsBusy());
    FocusFirstEmptyField();
}

void CDlgSignIn::FitToPage() {
    // The page's note may have grown to several lines since the dialog took its size: the
    // dialog grows with it (never shrinks).
    if (QLayout* box = layout()) box->activate();
    const QSize hint = sizeHint();
    resize(std::max(width(), hint.width()), std::max(height(), hint.height()));
}

void CDlgSignIn::FocusFirstEmptyField() {
    // Typing starts in the first empty field.
    QWidget* first = page_->IdEdit();
    if (!page_->IdEdit()->text().isEmpty()) {
        first = page_->PasswordEdit();
    }
    first->setFocus(Qt::OtherFocusReason);
}

void CDlgSignIn::accept() {
    if (closing_ || page_->IsBusy()) return;
    if (!page_->CheckAndApply()) return;
    // CheckAndApply() returns before the keyring has answered. An unchanged account starts no
    // store, and the dialog closes at once.
    if (page_->IsStoring()) {
        closing_ = true;
        return;
    }
    QDialog::accept();
}

}  // namespace webui
