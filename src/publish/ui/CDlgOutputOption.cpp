/*
 * Lets the user pick one of three output types and keeps the radio buttons, the description and
 * the page below in step with the project. A click goes through OnChoice, which stores the type
 * and then calls ShowOutputType; a change made elsewhere comes in through SyncOutputType.
 * ShowOutputType reads the type back from the project, so the project's value decides what is
 * shown. It finds the output panel by name in the UI data manager, so that panel must be
 * registered before it runs.
 */
#include "publish/ui/CDlgOutputOption.h"

#include "document/AlbumProject.h"
#include "publish/ui/CPanelOutput.h"
#include "web/WebSettings.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/UIDataManager.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace publishui {

namespace {

const QColor kPageGrey(0xEE, 0xEE, 0xEE);

// Reads the settings on each call, so a description follows a changed address, while the radio
// caption keeps the host read at construction. An address without a scheme parses with an empty
// host and gets the general phrase.
QString ServiceName() {
    const QUrl url(QString::fromStdString(web::CWebSettings::LoadUser().strServiceAddress));
    const QString host =
        url.host().isEmpty() ? QStringLiteral("the photo-sharing service") : url.host();
    return QStringLiteral("Nimbalo (%1)").arg(host);
}

}  // namespace

CDlgOutputOption::CDlgOutputOption(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDlgOutputOption"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDlgOutputOption"), this);

    auto* heading = new QLabel(tr("Output Options:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    radios_[0] = new QRadioButton(tr("Create Flash File Only"), this);
    radios_[1] = new QRadioButton(tr("Make a Gift/Presentation CD/DVD"), this);
    radios_[2] = new QRadioButton(
        tr("Create Flash file and upload to %1 to share with friends").arg(ServiceName()), this);
    group_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        radios_[i]->setObjectName(QStringLiteral("OutputType%1").arg(i));
        radios_[i]->setAccessibleName(radios_[i]->text());
        // The button id is the output type itself, which idClicked passes to OnChoice.
        group_->addButton(radios_[i], i);
    }
    descriptionBox_ = new QGroupBox(tr("Description"), this);
    descriptionBox_->setAccessibleName(tr("Description"));
    description_ = new QLabel(descriptionBox_);
    description_->setObjectName(QStringLiteral("OutputDescription"));
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* boxLayout = new QVBoxLayout(descriptionBox_);
    boxLayout->addWidget(description_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(heading);
    for (QRadioButton* radio : radios_) layout->addWidget(radio);
    layout->addWidget(descriptionBox_, 1);

    // idClicked comes from clicks, not from setChecked, so checking a radio in code does not run
    // OnChoice again.
    connect(group_, &QButtonGroup::idClicked, this, &CDlgOutputOption::OnChoice);
    radios_[0]->setChecked(true);
}

QString CDlgOutputOption::Description(int type) {
    // The remainder of a negative number is negative in C++, so 3 is added and the remainder taken
    // again: -1 gives -1, then 2, and 4 gives 1, then 4, then 1.
    switch (((type % 3) + 3) % 3) {
        case 1:
            return tr(
                "Create the slide show and burn it to CD-R/RW or DVD+/-R/RW to make a "
                "gift, backup or presentation CD.");
        case 2:
            return tr("Create the Flash file and upload it to %1 to share it with your friends "
                      "at once, or use the Flash in your blog or on social sites.")
                .arg(ServiceName());
        default:
            return tr(
                "Create the Flash file, to share with your friends by e-mail or on your "
                "own web site.");
    }
}

QString CDlgOutputOption::DescriptionText() const {
    return description_->text();
}

QRadioButton* CDlgOutputOption::Radio(int type) const {
    return radios_[((type % 3) + 3) % 3];
}

void CDlgOutputOption::OnChoice(int type) {
    choice_ = type;
    project_.SetOutputType(type);
    ShowOutputType();
}

void CDlgOutputOption::ShowOutputType() {
    const int type = ((project_.GetOutputType() % 3) + 3) % 3;
    choice_ = type;
    // The radio and the text are set before the panel is looked up, so they match the project even
    // when the lookup fails and the page cannot be swapped.
    radios_[type]->setChecked(true);
    description_->setText(Description(type));
    auto* panel = app::GetUIDataManager().Lookup<CPanelOutput>(QStringLiteral("CPanelOutput"));
    if (panel == nullptr) {
        app::ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("Pictavo Professional"),
                            QStringLiteral("Unexpected error with CUIDataManager at  "
                                           "CDlgOutputOption"));
        return;
    }
    if (type == 1) {
        panel->ShowBurnDiscPage();
    } else {
        panel->ShowPublishPage();
    }
}

void CDlgOutputOption::SyncOutputType() {
    ShowOutputType();
}

void CDlgOutputOption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageGrey);
}

}  // namespace publishui
