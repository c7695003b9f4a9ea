/*
 * Edits the texts of one photo node in place, with no separate save step. SetPhoto fills the edits
 * from the node, and from then on each change runs StoreEdits, which writes all three texts back
 * and marks the project modified. The loading_ flag separates these two directions. The link
 * buttons work on the text in the link edit instead of the node, so they do not need a bound
 * photo.
 */
#include "steps/photo/CDialogPhotoProperties.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "document/AlbumProject.h"
#include "platform/Launcher.h"
#include "steps/photo/CDlgEditor.h"
#include "widgets/options/TypedLink.h"

namespace steps {

namespace {
// The first `limit` characters (not bytes) of a text.
std::string Cut(const QString& text, int limit) {
    // The limit counts QString's UTF-16 units, while the result is UTF-8 and can be longer in
    // bytes: 100 times "ä" passes a limit of 100 and gives 200 bytes.
    return text.left(limit).toStdString();
}
}  // namespace

CDialogPhotoProperties::CDialogPhotoProperties(CAlbumProject& project, QWidget* parent)
    : QWidget(parent),
      project_(project),
      openLink_([](const std::string& url) { return platform::OpenWithDesktop(url); }) {
    setObjectName(QStringLiteral("CDialogPhotoProperties"));
    setMinimumSize(520, 250);
    // A child widget does not paint its palette's window colour by itself; without this the grey
    // set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(238, 238, 238));
    setPalette(pal);

    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("title"));
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("description"));
    // Tab moves on to the next field instead of putting a tab character into the text.
    description_->setTabChangesFocus(true);
    link_ = new QLineEdit(this);
    link_->setObjectName(QStringLiteral("link"));
    link_->setPlaceholderText(QStringLiteral("https://"));
    check_ = new QPushButton(tr("Check Valid"), this);
    applySelected_ = new QPushButton(tr("Apply to Selected"), this);
    applyAll_ = new QPushButton(tr("Apply to All"), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    // The labels are the edits' buddies: screen readers and Alt+letter find the edits by them.
    auto* titleLabel = new QLabel(tr("&Title:"), this);
    titleLabel->setBuddy(title_);
    auto* descriptionLabel = new QLabel(tr("&Description:"), this);
    descriptionLabel->setBuddy(description_);
    // The link edit has no buddy label, just the group's title, so its accessible name is set
    // directly.
    link_->setAccessibleName(tr("URL:"));
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(descriptionLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(description_, 1, 1);
    description_->setTabChangesFocus(true);
    auto* group = new QGroupBox(tr("URL:"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(link_, 1);
    row->addWidget(check_);
    row->addWidget(applySelected_);
    row->addWidget(applyAll_);
    grid->addWidget(group, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);

    connect(title_, &QLineEdit::textChanged, this, &CDialogPhotoProperties::StoreEdits);
    connect(description_, &QPlainTextEdit::textChanged, this, &CDialogPhotoProperties::StoreEdits);
    connect(link_, &QLineEdit::textChanged, this, &CDialogPhotoProperties::StoreEdits);
    connect(check_, &QPushButton::clicked, this, &CDialogPhotoProperties::CheckValid);
    connect(applySelected_, &QPushButton::clicked, this, [this] {
        // editor_ is a QPointer and turns null when the editor is destroyed, so a late click does
        // nothing.
        if (editor_) editor_->ApplyUrlToSelected(Cut(link_->text(), kUrlLimit));
    });
    connect(applyAll_, &QPushButton::clicked, this, [this] {
        if (editor_) editor_->ApplyUrlToAll(Cut(link_->text(), kUrlLimit));
    });
    // Starts unbound, with title and description disabled, until the editor reports a photo.
    SetPhoto(nullptr);
}

void CDialogPhotoProperties::SetEditor(CDlgEditor* editor) {
    editor_ = editor;
}

// The node is kept as a bare pointer and not owned: bind another photo or null before it is freed.
// With null the link edit stays enabled, because its text can still be checked or applied to other
// photos.
void CDialogPhotoProperties::SetPhoto(_PHOTO_LIST_NODE* node) {
    node_ = node;
    title_->setEnabled(node != nullptr);
    description_->setEnabled(node != nullptr);
    if (!node) return;
    // Each setText() below emits textChanged at once. Without the flag, the new title would
    // trigger StoreEdits while the description edit still held the previous photo's text, and that
    // text would be written into the new node.
    loading_ = true;
    title_->setText(QString::fromStdString(std::string(image::NodeText(node->szTitle))));
    description_->setPlainText(
        QString::fromStdString(std::string(image::NodeText(node->szDescription))));
    link_->setText(QString::fromStdString(std::string(image::NodeText(node->szUrl))));
    loading_ = false;
}

void CDialogPhotoProperties::StoreEdits() {
    if (loading_ || !node_) return;
    // Only the stored copy is cut: of 120 characters typed as a title, the node gets the first 100
    // and the edit goes on showing all of them.
    image::SetNodeText(node_->szTitle, Cut(title_->text(), kTitleLimit));
    image::SetNodeText(node_->szDescription, Cut(description_->toPlainText(), kDescriptionLimit));
    image::SetNodeText(node_->szUrl, Cut(link_->text(), kUrlLimit));
    project_.SetModified(1);
}

void CDialogPhotoProperties::CheckValid() {
    // Only web and mail addresses are handed to the desktop (a link is never a local program
    // or file); "www.example.com" opens as an http address, and a link that cannot be opened
    // says why.
    const app::TypedLinkCheck check = app::CheckTypedLink(link_->text().toStdString());
    if (!check.Ok()) {
        QMessageBox::warning(this, tr("Check Valid"), QString::fromStdString(check.refusal));
        return;
    }
    // The opener gets the address from the check, not the typed text. An empty opener opens
    // nothing and shows no message.
    if (openLink_ && !openLink_(check.address)) {
        QMessageBox::warning(
            this, tr("Check Valid"),
            tr("%1 could not be opened.").arg(QString::fromStdString(check.address)));
    }
}

}  // namespace steps
