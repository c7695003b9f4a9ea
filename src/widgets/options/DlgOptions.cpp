/*
 * Ties a list of page names to a stack of three option pages under a shared caption. A row change
 * in the list runs OnSelChange, which calls ShowPage to switch both the stack and the caption. The
 * pages hold the edits, and all of them work on the same project reference, which must outlive the
 * dialog. On OK, accept first lets the General page check its folders and then has each page store
 * its own values. A refusal travels back through onRefusing, which brings the General page to the
 * front.
 */
#include "widgets/options/DlgOptions.h"

#include "document/AlbumProject.h"
#include "widgets/controls/GradientLabel.h"
#include "widgets/controls/IconListBox.h"
#include "widgets/options/DlgOptBackgroundMusic.h"
#include "widgets/options/DlgOptFlashControl.h"
#include "widgets/options/DlgOptGeneral.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace app {

namespace {

QPixmap RenderSvg(const QString& path, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the drawing is laid over it.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter must let go of the image before the image is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

CDlgOptions::CDlgOptions(QWidget* parent) : CDlgOptions(GetAlbumProject(), parent) {}

CDlgOptions::CDlgOptions(CAlbumProject& project_, QWidget* parent)
    : QDialog(parent), project(project_) {
    setWindowTitle(QStringLiteral("Options"));
    setObjectName(QStringLiteral("optionsDialog"));

    labelCaption = new CGradientLabel(this);
    labelCaption->setObjectName(QStringLiteral("caption"));
    labelCaption->setFixedHeight(26);

    listPages = new CIconListBox(this);
    listPages->setObjectName(QStringLiteral("pages"));
    listPages->LoadIcons(RenderSvg(QStringLiteral(":/options/page-icons.svg"), {160, 32}));
    listPages->SetSelectedBitmap(
        RenderSvg(QStringLiteral(":/options/page-selected.svg"), {99, 60}));
    listPages->AddString(QStringLiteral("General"), 0);
    listPages->AddString(QStringLiteral("Flash Control"), 1);
    listPages->AddString(QStringLiteral("Background Music"), 2);
    // No row is selected at the start, although ShowPage below already displays the General page.
    listPages->setCurrentRow(-1);
    listPages->setFixedWidth(kListWidth);

    // Indexed by page number, so the order must match the Page values and the rows added above.
    strCaptions = {QStringLiteral("Gerneral options"), QStringLiteral("Flash Control Options"),
                   QStringLiteral("Background Music Options")};

    pageArea = new QStackedWidget(this);
    pageArea->setObjectName(QStringLiteral("pageArea"));
    pageGeneral = new CDlgOptGeneral(project, pageArea);
    pageBackgroundMusic = new CDlgOptBackgroundMusic(project, pageArea);
    pageFlashControl = new CDlgOptFlashControl(project, pageArea);
    pageArea->addWidget(pageGeneral);
    pageArea->addWidget(pageFlashControl);
    pageArea->addWidget(pageBackgroundMusic);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgOptions::reject);

    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(labelCaption);
    right->addWidget(pageArea, 1);
    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    body->addWidget(listPages);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    setMinimumSize(560, 400);

    // Connected only after the pages and captions exist, because ShowPage uses both and an earlier
    // row change would reach them unset.
    connect(listPages, &QListWidget::currentRowChanged, this, &CDlgOptions::OnSelChange);
    pageGeneral->onRefusing = [this] {
        listPages->setCurrentRow(kGeneral);
        // Setting the row signals only when it really changes. ShowPage can also be called from
        // outside without moving the list, so with row 0 already current the page has to be
        // switched here directly.
        ShowPage(kGeneral);
    };
    ShowPage(kGeneral);
}

void CDlgOptions::ShowPage(int page) {
    if (page < 0 || page > 2) return;
    QWidget* pages[3] = {pageGeneral, pageFlashControl, pageBackgroundMusic};
    pageArea->setCurrentWidget(pages[page]);
    labelCaption->SetText(strCaptions.at(page));
}

int CDlgOptions::CurrentPage() const {
    QWidget* current = pageArea->currentWidget();
    if (current == pageGeneral) return kGeneral;
    if (current == pageFlashControl) return kFlashControl;
    // Relies on the stack holding just these three pages: whatever is not one of the first two
    // counts as Background Music.
    return kBackgroundMusic;
}

void CDlgOptions::OnSelChange(int row) {
    if (row < 0) return;
    ShowPage(row % 3);
}

void CDlgOptions::accept() {
    // A value that cannot be stored keeps the dialog open on its page; nothing is stored.
    if (!pageGeneral->CheckValues()) return;
    // From here on OK goes through: a bad JPEG quality makes the General page warn and store a
    // substitute, but the dialog still closes.
    pageGeneral->Apply();
    pageFlashControl->Apply();
    pageBackgroundMusic->Apply();
    QDialog::accept();
}

}  // namespace app
