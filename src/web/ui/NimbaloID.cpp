/*
 * Lets the user enter a service ID and password, while web::AccountKeeper does the keyring work
 * and its answers come back as window messages. OnInitDialog() starts a read and OnApply() a
 * store; each raises its counter first, event() takes the answer, and the matching handler lowers
 * the counter and emits busyChanged. The kept values remember what is stored, so an unchanged
 * account is not stored twice. applied_ keeps a late read from replacing an account already given
 * to the project.
 */
#include "web/ui/NimbaloID.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "document/AlbumProject.h"
#include "platform/Launcher.h"
#include "web/Account.h"
#include "web/AccountKeeper.h"
#include "web/WebSettings.h"
#include "widgets/core/Skin.h"
#include "widgets/core/WindowMessage.h"

namespace webui {

namespace {

constexpr int kIconId = 128;
constexpr int kIconSize = 40;

// An address without a scheme parses as a path and leaves the host empty; the whole text is then
// returned instead.
QString ServiceHost(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    return url.host().isEmpty() ? QString::fromStdString(address) : url.host();
}

}  // namespace

CNimbaloID::CNimbaloID(QWidget* parent, web::SecretStore* keyring) : QWidget(parent) {
    setObjectName(QStringLiteral("CNimbaloID"));
    if (keyring == nullptr) {
        ownKeyring_ = std::make_unique<web::DesktopKeyring>();
        keyring = ownKeyring_.get();
    }
    keyring_ = keyring;
    // This hook and the launcher are public members, so a holder can replace them after
    // construction; nothing in the constructor calls them.
    messageBox = [](QWidget* owner, const QString& text) {
        QMessageBox::warning(owner, QStringLiteral("Pictavo Professional"), text);
    };
    launcher = [](const std::string& target, std::string* error) {
        return platform::OpenWithDesktop(target, error);
    };

    const QString host = ServiceHost(web::CWebSettings::LoadUser().strServiceAddress);

    auto* icon = new QLabel(this);
    if (const QPixmap pixmap = app::LoadSkinPixmap(kIconId); !pixmap.isNull()) {
        icon->setPixmap(
            pixmap.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The label keeps its 40 by 40 space even when no pixmap could be loaded, so the text beside
    // it stays in place.
    icon->setFixedSize(kIconSize, kIconSize);
    auto* explanation = new QLabel(
        tr("Uploading your slide shows to Nimbalo needs a Nimbalo ID. The ID is free."), this);
    explanation->setWordWrap(true);
    btnCreateId_ = new QPushButton(tr("Create a free Nimbalo ID at %1").arg(host), this);
    btnCreateId_->setObjectName(QStringLiteral("CreateId"));
    auto* use = new QLabel(tr("Use Nimbalo ID below for uploading:"), this);
    editId_ = new QLineEdit(this);
    editId_->setObjectName(QStringLiteral("NimbaloId"));
    editPassword_ = new QLineEdit(this);
    editPassword_->setObjectName(QStringLiteral("NimbaloPassword"));
    editPassword_->setEchoMode(QLineEdit::Password);
    keyringNote_ = new QLabel(this);
    keyringNote_->setObjectName(QStringLiteral("KeyringNote"));
    keyringNote_->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* intro = new QVBoxLayout;
    intro->addWidget(explanation);
    intro->addWidget(btnCreateId_, 0, Qt::AlignLeft);
    top->addLayout(intro, 1);

    auto* fields = new QGridLayout;
    // The edits are named by their labels for screen readers.
    auto* idLabel = new QLabel(tr("Nimbalo ID:"), this);
    idLabel->setBuddy(editId_);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setBuddy(editPassword_);
    fields->addWidget(idLabel, 0, 0);
    fields->addWidget(editId_, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(editPassword_, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(use);
    layout->addLayout(fields);
    layout->addWidget(keyringNote_);
    layout->addStretch(1);

    connect(btnCreateId_, &QPushButton::clicked, this, &CNimbaloID::OnCreateId);
    sink_ = std::make_unique<app::QtMessageSink>(this);
    // The keeper is built on the keyring and the sink, so both must exist by now. OnInitDialog()
    // comes last because it uses the edits, the note and the keeper.
    keeper_ = std::make_unique<web::AccountKeeper>(*keyring_, *sink_);
    OnInitDialog();
}

CNimbaloID::~CNimbaloID() {
    // An unlock prompt left open must not hold the window: our own keyring gives up at once.
    if (ownKeyring_) ownKeyring_->Close();
    // The keeper goes first, while the sink and the keyring it was built on still exist.
    keeper_.reset();
}

// The text crosses as UTF-8 and unchanged, with no trimming or checking here; CheckAndApply() does
// the checking.
void CNimbaloID::DoDataExchange(bool save) {
    if (save) {
        m_strID = editId_->text().toStdString();
        m_strPassword = editPassword_->text().toStdString();
    } else {
        editId_->setText(QString::fromStdString(m_strID));
        editPassword_->setText(QString::fromStdString(m_strPassword));
    }
}

void CNimbaloID::OnInitDialog() {
    // Nothing can be typed before the stored account is shown, so it never replaces what
    // the user typed.
    editId_->setEnabled(false);
    editPassword_->setEnabled(false);
    // Raised before ShowNote(), which chooses the reading text by this count.
    ++reads_;
    ShowNote();
    keeper_->Read();
    emit busyChanged(true);
}

bool CNimbaloID::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const std::uint32_t msg = static_cast<app::WindowMessageEvent*>(e)->Msg();
        if (msg == web::WM_ACCOUNT_READ || msg == web::WM_ACCOUNT_STORED) {
            // The answer's kind, not the message number, picks the handler. A message with no
            // answer left to take is still consumed.
            if (const std::optional<web::AccountAnswer> answer = keeper_->TakeAnswer()) {
                if (answer->kind == web::AccountAnswer::Kind::Read) {
                    OnAccountRead(*answer);
                } else {
                    OnAccountStored(*answer);
                }
            }
            return true;
        }
    }
    return QWidget::event(e);
}

void CNimbaloID::OnAccountRead(const web::AccountAnswer& answer) {
    const web::StoredAccount& account = answer.account;
    // Clamped at zero: a negative count would make IsReading() say 0 while a later read is still
    // running.
    reads_ = std::max(0, reads_ - 1);
    keyringAvailable_ = account.keyringError.empty();
    keyringError_ = account.keyringError;
    keptId_ = account.id;
    // A password still in the settings file is not in the keyring yet.
    keptPassword_ = account.plainValueLeft ? std::string() : account.password;
    kept_ = true;
    // After an apply the members hold what the project was given and must stay. Before one, the
    // members take the stored account, but only empty edits are filled.
    if (!applied_) {
        m_strID = account.id;
        m_strPassword = account.password;
        if (editId_->text().isEmpty()) editId_->setText(QString::fromStdString(m_strID));
        if (editPassword_->text().isEmpty()) {
            editPassword_->setText(QString::fromStdString(m_strPassword));
        }
    }
    // The edits are enabled before accountRead is emitted, because the sign-in dialog answers that
    // signal by setting the focus, which a disabled edit does not take.
    editId_->setEnabled(true);
    editPassword_->setEnabled(true);
    ShowNote();
    emit accountRead();
    emit busyChanged(IsBusy() != 0);
}

void CNimbaloID::ShowNote() {
    const QString note = IsReading() ? tr("Reading the keyring...") : KeyringNote();
    keyringNote_->setText(note);
    // An empty note hides the label, so it takes no room in the layout.
    keyringNote_->setVisible(!note.isEmpty());
}

QString CNimbaloID::KeyringNote() const {
    if (keyringAvailable_) {
        return {};
    }
    QString note =
        tr("No keyring is available on this desktop, so your password will not be stored: "
           "it will be asked for each time you start the program.");
    if (!keyringError_.empty()) {
        note += QLatin1Char('\n') +
                tr("The keyring said: %1").arg(QString::fromStdString(keyringError_));
    }
    return note;
}

void CNimbaloID::OnApply() {
    DoDataExchange(true);
    // Set before the early return below: the project has the account either way, and a late read
    // must not replace it.
    applied_ = true;
    GetAlbumProject().SetAccount(m_strID, m_strPassword);
    // Applying what is stored already does not ask the keyring again (which may want to be
    // unlocked for it).
    if (kept_ && m_strID == keptId_ && m_strPassword == keptPassword_) return;
    // Counted before Save(), so IsStoring() is already 1 when CheckAndApply() returns and the
    // sign-in dialog knows to wait.
    ++stores_;
    keeper_->Save(m_strID, m_strPassword);
    emit busyChanged(true);
}

void CNimbaloID::OnAccountStored(const web::AccountAnswer& answer) {
    // The count drops before the message box, but busyChanged follows it, so with the default,
    // modal box a waiting dialog closes only after the user has dismissed the message. A failed
    // store leaves the kept values alone, and applying the same account again starts a new store.
    stores_ = std::max(0, stores_ - 1);
    if (answer.stored) {
        keptId_ = answer.account.id;
        keptPassword_ = answer.account.password;
        kept_ = true;
    } else if (keyringAvailable_) {
        // Without a keyring the page has said so already; a keyring that refuses is news.
        messageBox(this, tr("Your password could not be stored in the keyring:\n%1\nIt is used "
                            "until the program ends and will be asked for again next time.")
                             .arg(QString::fromStdString(answer.error)));
    }
    emit busyChanged(IsBusy() != 0);
}

void CNimbaloID::OnCreateId() {
    std::string error;
    if (!launcher(CreateIdAddress(), &error)) {
        messageBox(this, QString::fromStdString(error));
    }
}

int CNimbaloID::CheckAndApply() {
    DoDataExchange(true);
    const web::AccountCheck check = web::CheckAccountFields(m_strID, m_strPassword);
    if (check != web::AccountCheck::Ok) {
        messageBox(this, QString::fromLatin1(web::AccountCheckMessage(check)));
        // Results other than Ok and MissingId lead to the password edit. The focus is set after
        // the message box has returned, so it lands in the edit the user has to correct.
        QLineEdit* edit = check == web::AccountCheck::MissingId ? editId_ : editPassword_;
        edit->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    OnApply();
    return 1;
}

// Asks the settings at each call, while the button's caption keeps the host read in the
// constructor.
std::string CNimbaloID::CreateIdAddress() {
    return web::CreateAccountAddress(web::CWebSettings::LoadUser().strServiceAddress);
}

}  // namespace webui
