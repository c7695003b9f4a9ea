/*
 * Edits a project's album information through a set of plain members that stand between the
 * project and the controls. OnInitDialog reads the project into the members and
 * DoDataExchange(false) shows them; OnApply goes the opposite way. Edits therefore reach the
 * project only through OnApply or CheckAndApply.
 */
#include "web/ui/CNimbaloInfo.h"

#include "document/AlbumProject.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace webui {

CNimbaloInfo::CNimbaloInfo(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CNimbaloInfo"));
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("AlbumTitle"));
    title_->setAccessibleName(tr("Title:"));
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("AlbumDescription"));
    description_->setAccessibleName(tr("Description:"));
    // Tab moves on to the tags field instead of typing a tab character into the description.
    description_->setTabChangesFocus(true);
    tags_ = new QLineEdit(this);
    tags_->setObjectName(QStringLiteral("AlbumTags"));
    tags_->setAccessibleName(tr("Tags:"));
    public_ = new QRadioButton(tr("Public"), this);
    public_->setObjectName(QStringLiteral("PrivacyPublic"));
    private_ = new QRadioButton(tr("Private"), this);
    private_->setObjectName(QStringLiteral("PrivacyPrivate"));
    // The group lets just one of the two be checked; its ids match the values of m_nPrivacy, 0 for
    // public and 1 for private.
    auto* privacy = new QButtonGroup(this);
    privacy->addButton(public_, 0);
    privacy->addButton(private_, 1);

    auto* heading = new QLabel(tr("Set some information for your album:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Title:"), this), 0, 0);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(new QLabel(tr("Description:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(description_, 1, 1);
    grid->addWidget(new QLabel(tr("Tags:"), this), 2, 0);
    grid->addWidget(tags_, 2, 1);
    grid->addWidget(new QLabel(tr("Privacy:"), this), 3, 0);
    auto* radios = new QHBoxLayout;
    radios->addWidget(public_);
    radios->addWidget(private_);
    radios->addStretch(1);
    grid->addLayout(radios, 3, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid, 1);
    // Comes last because it writes into the controls created above.
    OnInitDialog();
}

void CNimbaloInfo::DoDataExchange(bool save) {
    if (save) {
        m_strTitle = title_->text().toStdString();
        m_strDescription = description_->toPlainText().toStdString();
        m_strTags = tags_->text().toStdString();
        // With neither button checked the value is -1, which OnApply stores as 0.
        m_nPrivacy = private_->isChecked() ? 1 : public_->isChecked() ? 0 : -1;
    } else {
        title_->setText(QString::fromStdString(m_strTitle));
        description_->setPlainText(QString::fromStdString(m_strDescription));
        tags_->setText(QString::fromStdString(m_strTags));
        // Any value but 1 shows as public, so a member still at -1 selects a button too.
        public_->setChecked(m_nPrivacy != 1);
        private_->setChecked(m_nPrivacy == 1);
    }
}

void CNimbaloInfo::OnInitDialog() {
    // Set before the call so that the default of -1 is not what goes in.
    m_nPrivacy = 0;
    project_.GetUploadInfo(m_strTitle, m_strDescription, m_strTags, m_nPrivacy);
    DoDataExchange(false);
}

void CNimbaloInfo::OnApply() {
    DoDataExchange(true);
    // Narrows the privacy to 0 or 1 whatever the member holds; -1 or 2 is stored as 0, public.
    project_.SetUploadInfo(m_strTitle, m_strDescription, m_strTags, m_nPrivacy == 1 ? 1 : 0);
}

int CNimbaloInfo::CheckAndApply() {
    OnApply();
    return 1;
}

}  // namespace webui
