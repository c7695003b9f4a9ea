/*
 * Shows the result of a version check that runs on its own thread. On first display the dialog
 * registers its sink as the check's target and, if opened from the menu, starts the check; the
 * answer arrives as a message in event(), which picks the handler that sets the text. Closing or
 * destroying the dialog goes through DestroyWindow, which gives up the target and ends the check.
 */
#include "web/ui/DlgNewVersion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "widgets/controls/HyperlinkCtrl.h"
#include "web/ui/StartupVersionCheck.h"

namespace webui {

CDlgNewVersion::CDlgNewVersion(QWidget* parent)
    : QDialog(parent), checkSettings(UserVersionCheckSettings()), sink_(this) {
    setObjectName(QStringLiteral("CDlgNewVersion"));
    lblMessage_ = new QLabel(this);
    lblMessage_->setObjectName(QStringLiteral("Message"));
    // The message can carry error text, so characters such as "<" are shown as written and not
    // read as markup.
    lblMessage_->setTextFormat(Qt::PlainText);
    lblMessage_->setWordWrap(true);
    lblMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage_->setMinimumHeight(90);
    lblWebsite_ = new QLabel(tr("Website:"), this);
    m_wndLink = new app::CHyperlinkCtrl(QString(), this);
    m_wndLink->setObjectName(QStringLiteral("Link"));
    btnClose_ = new QPushButton(tr("&Close"), this);
    btnClose_->setObjectName(QStringLiteral("Close"));
    btnClose_->setDefault(true);
    connect(btnClose_, &QPushButton::clicked, this, &CDlgNewVersion::OnClose);

    auto* website = new QHBoxLayout;
    website->addWidget(lblWebsite_);
    website->addWidget(m_wndLink);
    website->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage_, 1);
    layout->addLayout(website);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    // Hidden until ShowLink: an answer of "current" or an error does not bring the link up.
    lblWebsite_->hide();
    m_wndLink->hide();
}

CDlgNewVersion::~CDlgNewVersion() {
    DestroyWindow();
}

void CDlgNewVersion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive more than one show event, for instance after being hidden; the flag
    // keeps the check from starting twice.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
}

void CDlgNewVersion::OnInitDialog() {
    m_wndLink->setText(QString::fromStdString(ProductPageAddress()));
    m_wndLink->SetURL(QString::fromStdString(UpgradePageAddress()));
    m_wndLink->SetAutoSize(true);
    m_wndLink->SetColors(kLinkColor, kVisitedColor, app::CHyperlinkCtrl::kSystemHighlight);
    m_wndLink->Bind();

    // The target is set before the check starts, since a quick answer would otherwise find no
    // window and be lost.
    web::CNewVersionTarget::Set(&sink_);
    if (m_bFromMenu) {
        SetMessage(QString::fromStdString(web::FormatCheckingText()));
        check_ = std::make_unique<web::CNewVersionCheck>();
        check_->Start(checkSettings);
    } else {
        // Without the menu flag no check is started here; the link is offered straight away.
        ShowLink();
    }
    setWindowTitle(QString::fromStdString(web::FormatCheckCaption()));
}

void CDlgNewVersion::OnNewVersionAvailable(int version, int build) {
    SetMessage(QString::fromStdString(web::FormatNewVersionText(version, build)));
    ShowLink();
}

void CDlgNewVersion::OnNewVersionCurrent() {
    SetMessage(QString::fromStdString(web::CurrentVersionText()));
}

void CDlgNewVersion::OnNewVersionError() {
    const std::string text = web::CNewVersionTarget::TakeErrorText();
    // A second error report of one run finds the text already shown.
    if (!text.empty()) {
        SetMessage(QString::fromStdString(text));
    }
}

void CDlgNewVersion::OnClose() {
    done(QDialog::Accepted);
}

// Close, Escape and the window's close button all end here in QDialog, so overriding it covers
// each way of closing.
void CDlgNewVersion::done(int result) {
    DestroyWindow();
    QDialog::done(result);
}

// Runs on closing and again on destruction. The second run finds no check left, and Clear leaves
// the slot alone if another dialog has taken it meanwhile. closed_ is never reset, so a dialog
// shown again would ignore answers; each check needs a new dialog.
void CDlgNewVersion::DestroyWindow() {
    closed_ = true;
    web::CNewVersionTarget::Clear(&sink_);
    check_.reset();
}

bool CDlgNewVersion::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (closed_) {
            return true;  // an answer that was on its way when the dialog closed
        }
        switch (m->Msg()) {
            case web::WM_NEWVERSION_AVAILABLE:
                // The version travels in the first parameter and the build in the second, as for
                // the "current" message, whose handler uses neither.
                OnNewVersionAvailable(static_cast<int>(m->WParam()), static_cast<int>(m->LParam()));
                break;
            case web::WM_NEWVERSION_CURRENT:
                OnNewVersionCurrent();
                break;
            case web::WM_NEWVERSION_ERROR:
                OnNewVersionError();
                break;
            default:
                break;
        }
        return true;
    }
    return QDialog::event(e);
}

void CDlgNewVersion::SetMessage(const QString& text) {
    m_strMessage = text;
    lblMessage_->setText(text);
}

void CDlgNewVersion::ShowLink() {
    lblWebsite_->show();
    m_wndLink->show();
}

}  // namespace webui
