/*
 * Edits the general album settings and stores them in the project in two steps. The constructor
 * builds the widgets and fills them from the project; the user then works on the widgets alone,
 * except that a folder picked by browsing goes to the project at once through BrowseInto. The
 * owner must call CheckValues first and Apply only when it returns true, because Apply writes the
 * folders without testing them. The JPEG quality takes its own path: nJpegQuality holds the last
 * integer read, and both the spin buttons and ReadQuality fall back on it when the text is no
 * number.
 */
#include "widgets/options/DlgOptGeneral.h"

#include "document/AlbumProject.h"
#include "platform/Launcher.h"
#include "widgets/controls/FolderBrowser.h"
#include "widgets/options/TypedLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

const char* const kCaption = "Pictavo Professional";

QCheckBox* AddCheck(QWidget* parent, const char* name, const char* text) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

QLineEdit* AddEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    // A push button in a QDialog is auto-default unless told otherwise. With that turned off,
    // Enter does not press Check or a Browse button merely because it has the focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CDlgOptGeneral::CDlgOptGeneral(CAlbumProject& project_, QWidget* parent)
    : QWidget(parent),
      project(project_),
      openLink([](const std::string& url) { return platform::OpenWithDesktop(url); }) {
    editUrl = AddEdit(this, "defaultUrl");
    buttonCheck = AddButton(this, "check", "Check");
    comboTarget = new QComboBox(this);
    comboTarget->setObjectName(QStringLiteral("urlTarget"));
    // The order of the items is part of the stored setting: the project keeps the row number, 0
    // for _blank up to 3 for _top. Moving or inserting an item would change the meaning of saved
    // values.
    comboTarget->addItems({QStringLiteral("_blank"), QStringLiteral("_parent"),
                           QStringLiteral("_self"), QStringLiteral("_top")});
    checkTitle = AddCheck(this, "useTitle", "Show Title on each photo (*)");
    checkTruncate =
        AddCheck(this, "truncateMusic", "Truncate or repeat background music to fit slideshow");
    editOutput = AddEdit(this, "outputFolder");
    buttonBrowseOutput = AddButton(this, "browseOutput", "Browse...");
    editTemp = AddEdit(this, "tempFolder");
    buttonBrowseTemp = AddButton(this, "browseTemp", "Browse...");
    checkNewVersion =
        AddCheck(this, "checkNewVersion", "Check new version when launching the software");
    checkOpenService = AddCheck(this, "openService", "Open the photo-sharing page after uploading");
    editQuality = AddEdit(this, "jpegQuality");
    editQuality->setMaximumWidth(56);
    editQuality->setAlignment(Qt::AlignRight);

    // The quality's spin buttons step within the range; typing is free, and checked on OK.
    auto* spinUp = new QToolButton(this);
    spinUp->setObjectName(QStringLiteral("qualityUp"));
    spinUp->setArrowType(Qt::UpArrow);
    auto* spinDown = new QToolButton(this);
    spinDown->setObjectName(QStringLiteral("qualityDown"));
    spinDown->setArrowType(Qt::DownArrow);
    for (QToolButton* spin : {spinUp, spinDown}) {
        // Holding an arrow down repeats its clicked signal, so the value keeps stepping.
        spin->setAutoRepeat(true);
        spin->setFixedSize(18, 12);
    }
    // Steps from the text as it stands, or from nJpegQuality when the text is no integer, and
    // clamps the result. With 30 typed, one step up gives 31, which is raised to 50; at 100 a step
    // up stays at 100. Only the text changes here; nJpegQuality waits for ReadQuality.
    auto step = [this](int delta) {
        bool ok = false;
        int value = editQuality->text().trimmed().toInt(&ok);
        if (!ok) value = nJpegQuality;
        value = std::clamp(value + delta, kQualityMin, kQualityMax);
        editQuality->setText(QString::number(value));
    };
    connect(spinUp, &QToolButton::clicked, this, [step] { step(1); });
    connect(spinDown, &QToolButton::clicked, this, [step] { step(-1); });

    // Layout: the link rows at the top, then the two groups.
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Default URL on each photo:"), this), 0, 0);
    top->addWidget(editUrl, 0, 1);
    top->addWidget(buttonCheck, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("URL target:"), this), 1, 0);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(comboTarget);
    targetRow->addStretch(1);
    top->addLayout(targetRow, 1, 1, 1, 2);
    top->setColumnStretch(1, 1);

    auto* note = new QLabel(QStringLiteral("* Options are not available to all themes"), this);
    note->setEnabled(false);

    auto* folders = new QGroupBox(QStringLiteral("Folders"), this);
    auto* folderGrid = new QGridLayout(folders);
    folderGrid->addWidget(new QLabel(QStringLiteral("Output Folder:"), folders), 0, 0);
    folderGrid->addWidget(editOutput, 0, 1);
    folderGrid->addWidget(buttonBrowseOutput, 0, 2);
    folderGrid->addWidget(new QLabel(QStringLiteral("Temporary Folder:"), folders), 1, 0);
    folderGrid->addWidget(editTemp, 1, 1);
    folderGrid->addWidget(buttonBrowseTemp, 1, 2);
    folderGrid->setColumnStretch(1, 1);

    auto* misc = new QGroupBox(QStringLiteral("Misc."), this);
    auto* miscLayout = new QVBoxLayout(misc);
    miscLayout->addWidget(checkNewVersion);
    miscLayout->addWidget(checkOpenService);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(QStringLiteral("JPEG Quality:"), misc));
    qualityRow->addWidget(editQuality);
    auto* spins = new QVBoxLayout;
    spins->setSpacing(0);
    spins->addWidget(spinUp);
    spins->addWidget(spinDown);
    qualityRow->addLayout(spins);
    qualityRow->addStretch(1);
    miscLayout->addLayout(qualityRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(checkTitle);
    layout->addWidget(checkTruncate);
    layout->addWidget(note);
    layout->addWidget(folders);
    layout->addWidget(misc);
    layout->addStretch(1);

    connect(buttonCheck, &QPushButton::clicked, this, &CDlgOptGeneral::OnCheck);
    connect(buttonBrowseOutput, &QPushButton::clicked, this, &CDlgOptGeneral::OnBrowseOutput);
    connect(buttonBrowseTemp, &QPushButton::clicked, this, &CDlgOptGeneral::OnBrowseTemp);

    // Initial values from the project.
    nJpegQuality = project.GetJpegQuality();
    editUrl->setText(QString::fromStdString(project.GetDefaultURL()));
    // A stored target outside 0 to 3 selects row 0, so a stored 7 shows as _blank and OK then
    // saves 0.
    comboTarget->setCurrentIndex(project.nDefaultURLTarget >= 0 && project.nDefaultURLTarget <= 3
                                     ? project.nDefaultURLTarget
                                     : 0);
    checkTitle->setChecked(project.bUseTitle != 0);
    checkTruncate->setChecked(project.bTruncateMusic != 0);
    editOutput->setText(QString::fromStdString(project.GetOutputFolder()));
    editTemp->setText(QString::fromStdString(project.GetTempFolder()));
    checkNewVersion->setChecked(project.bCheckNewVersion != 0);
    checkOpenService->setChecked(project.bOpenNimbalo != 0);
    // The edit and nJpegQuality start equal, so text that is later spoiled falls back to the
    // project's own value.
    editQuality->setText(QString::number(nJpegQuality));
}

void CDlgOptGeneral::OnCheck() {
    // A link typed without its scheme is opened as a web address; one that cannot be opened
    // says why instead of doing nothing.
    const TypedLinkCheck check = CheckTypedLink(editUrl->text().toStdString());
    if (!check.Ok()) {
        QMessageBox::warning(this, QString::fromUtf8(kCaption),
                             QString::fromStdString(check.refusal));
        return;
    }
    // An empty opener skips the opening without a message; calling an empty std::function would
    // throw.
    if (openLink && !openLink(check.address)) {
        QMessageBox::warning(
            this, QString::fromUtf8(kCaption),
            QStringLiteral("%1 could not be opened.").arg(QString::fromStdString(check.address)));
    }
}

// Runs the folder chooser on the trimmed text of the edit and, on OK, puts the result both in the
// edit and in the project. The setter comes in as a member pointer, so both folders share this
// code. The project changes immediately, so cancelling the Options dialog later does not bring the
// former folder back.
void CDlgOptGeneral::BrowseInto(QLineEdit* edit, void (CAlbumProject::*store)(const std::string&)) {
    CFolderBrowser browser(edit->text().trimmed().toStdString(), 0, this);
    if (browser.DoModal() != CFolderBrowser::kOk) return;
    const std::string folder = browser.GetFolderPath();
    edit->setText(QString::fromStdString(folder));
    (project.*store)(folder);
}

void CDlgOptGeneral::OnBrowseOutput() {
    BrowseInto(editOutput, &CAlbumProject::SetOutputFolder);
}

void CDlgOptGeneral::OnBrowseTemp() {
    BrowseInto(editTemp, &CAlbumProject::SetTempFolder);
}

// Moves the typed text into nJpegQuality and only warns, without telling its caller that anything
// was wrong. With "abc" the previous value stays; with 120 the member becomes 120 and the user is
// told the range, and Apply then replaces the number. Apply must therefore test the range after
// this call.
void CDlgOptGeneral::ReadQuality() {
    bool ok = false;
    const int typed = editQuality->text().trimmed().toInt(&ok);
    if (!ok) {
        QMessageBox::warning(this, QString::fromUtf8(kCaption),
                             QStringLiteral("Please enter an integer."));
        return;
    }
    nJpegQuality = typed;
    if (typed < kQualityMin || typed > kQualityMax) {
        QMessageBox::warning(this, QString::fromUtf8(kCaption),
                             QStringLiteral("Please enter an integer between %1 and %2.")
                                 .arg(kQualityMin)
                                 .arg(kQualityMax));
    }
}

// Accepts only text that starts with "/" once trimmed; whether the folder exists is not tested.
// Apply trims in the same way, so the text judged here is the text stored.
bool CDlgOptGeneral::CheckFolder(QLineEdit* edit, const QString& what) {
    const QString text = edit->text().trimmed();
    QString refusal;
    if (text.isEmpty()) {
        refusal = QStringLiteral("Please enter the %1: it cannot be empty.").arg(what);
    } else if (!text.startsWith(QLatin1Char('/'))) {
        // A relative folder would follow the working folder of the moment (the settings load
        // ignores such folders too).
        refusal = QStringLiteral(
                      "The %1 \"%2\" is not a full path. Please enter a folder that "
                      "starts with \"/\", or choose one with Browse...")
                      .arg(what, text);
    }
    if (refusal.isEmpty()) return true;
    // This comes before the message and the focus change, because the page may be hidden behind
    // another one: the user should see the edit that the message is about, and the cursor should
    // land on a visible field.
    if (onRefusing) onRefusing();
    QMessageBox::warning(this, QString::fromUtf8(kCaption), refusal);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

// The second folder is checked only after the first has passed, so the user gets one message at a
// time even when both are wrong.
bool CDlgOptGeneral::CheckValues() {
    return CheckFolder(editOutput, QStringLiteral("output folder")) &&
           CheckFolder(editTemp, QStringLiteral("temporary folder"));
}

// Quality is read first, since its warnings appear here and the final range test depends on the
// member it sets. Nothing in this method stops the storing: after a warning the remaining values
// are still written.
void CDlgOptGeneral::Apply() {
    ReadQuality();
    // CheckValues refused any other folder before.
    project.SetOutputFolder(editOutput->text().trimmed().toStdString());
    project.SetTempFolder(editTemp->text().trimmed().toStdString());
    // Only the blanks around the link are removed; CheckTypedLink runs for the Check button and
    // not here.
    project.SetDefaultURL(editUrl->text().trimmed().toStdString());
    project.bUseTitle = checkTitle->isChecked() ? 1 : 0;
    project.bTruncateMusic = checkTruncate->isChecked() ? 1 : 0;
    // A combo box without a selection reports -1, which is stored as 0, the _blank row.
    project.nDefaultURLTarget = std::max(0, comboTarget->currentIndex());
    project.bCheckNewVersion = checkNewVersion->isChecked() ? 1 : 0;
    project.bOpenNimbalo = checkOpenService->isChecked() ? 1 : 0;
    // An out-of-range number is replaced by the fallback and not by the nearest limit: a typed 120
    // is stored as 85, not 100. The limits themselves, 50 and 100, are stored unchanged.
    const bool inRange = nJpegQuality >= kQualityMin && nJpegQuality <= kQualityMax;
    project.SetJpegQuality(inRange ? nJpegQuality : kQualityFallback);
}

}  // namespace app
