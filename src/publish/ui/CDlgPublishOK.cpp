/*
 * Builds the page shown once a show has been made, and carries out its three choices: view it,
 * open its folder, or go on to an upload. Theme style 1 marks a template show, which lives in the
 * album folder; any other style is taken as a classic show in the output folder, and the path
 * methods and the view button all branch on that. Pages and folders go to the desktop through the
 * replaceable `launcher`, and a classic show whose page won't open falls back to `showMovie`. An
 * upload isn't done here: the page only posts a message to its parent.
 */
#include "publish/ui/CDlgPublishOK.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "document/template/ThemeTemplateRoot.h"
#include "platform/Launcher.h"
#include "publish/ui/PublishUiMessages.h"
#include "widgets/controls/ProblemList.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/WindowMessage.h"
#include "widgets/swfview/SwfView.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace publishui {

namespace {

// The dialog lives on the heap and deletes itself on close, because `open()` returns at once and
// nobody keeps a pointer to it. The view is told its folder before it loads the movie.
void OpenMovieView(QWidget* owner, const QString& folder, const QString& file) {
    auto* dialog = new QDialog(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QObject::tr("View slide show"));
    dialog->resize(820, 640);
    auto* view = new app::SwfView(dialog);
    view->setAccessibleName(QObject::tr("Slide show"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->SetFolder(folder);
    view->LoadMovie(file);
    dialog->open();
}

}  // namespace

CDlgPublishOK::CDlgPublishOK(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDlgPublishOK"));
    // Both are public members read at the moment of a click, so replacing them after construction
    // takes effect. Neither may be left empty, as calling an empty `std::function` throws.
    showMovie = OpenMovieView;
    launcher = [](const std::string& target, std::string* error) {
        return platform::OpenWithDesktop(target, error);
    };
    problems_ = new app::CProblemList(
        tr("Your slide show has been produced with 1 problem:"),
        tr("Your slide show has been produced with %1 problems:"),
        tr("Congratulations! Your slide show has been produced successfully."), this);
    problems_->Headline()->setObjectName(QStringLiteral("Congratulation"));
    problems_->List()->setObjectName(QStringLiteral("PublishProblems"));
    auto* would = new QLabel(tr("Would you like to:"), this);
    viewerNote_ = new QLabel(this);
    viewerNote_->setObjectName(QStringLiteral("ViewerNote"));
    viewerNote_->setWordWrap(true);
    viewerNote_->hide();
    view_ = new QPushButton(tr("View the slide show"), this);
    view_->setObjectName(QStringLiteral("ViewSlideShow"));
    openFolder_ = new QPushButton(tr("Open Output Folder"), this);
    openFolder_->setObjectName(QStringLiteral("OpenOutputFolder"));
    // The doubled ampersand shows as one on the button, where a single one would mark a shortcut
    // key. The accessible name is read as it stands, so it has just one.
    upload_ = new QPushButton(tr("Upload to Internet && share"), this);
    upload_->setObjectName(QStringLiteral("UploadAndShare"));
    upload_->setAccessibleName(tr("Upload to Internet & share"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(problems_, 1);
    layout->addSpacing(8);
    layout->addWidget(would);
    for (QPushButton* b : {view_, openFolder_, upload_}) layout->addWidget(b, 0, Qt::AlignLeft);
    layout->addWidget(viewerNote_);
    layout->addStretch(1);
    connect(view_, &QPushButton::clicked, this, &CDlgPublishOK::OnViewSlideShow);
    connect(openFolder_, &QPushButton::clicked, this, &CDlgPublishOK::OnOpenOutputFolder);
    connect(upload_, &QPushButton::clicked, this, &CDlgPublishOK::OnUpload);
    SetProblems({});
}

void CDlgPublishOK::SetProblems(const QStringList& problems) {
    problems_->SetProblems(problems);
}

QString CDlgPublishOK::HeadlineText() const {
    return problems_->HeadlineText();
}

QListWidget* CDlgPublishOK::ProblemList() const {
    return problems_->List();
}

std::string CDlgPublishOK::ShowFolder() const {
    return project_.GetThemeStyle() == 1 ? project_.GetAlbumFolder() : project_.GetOutputFolder();
}

// Joins the album folder and the page name: "/a/show" and "index.html" give "/a/show/index.html",
// and so does "/a/show/". An empty folder gets no slash, so the result stays a relative name
// instead of pointing at the file system's root. The template manager must have a root when this
// is called.
std::string CDlgPublishOK::TemplatePagePath() const {
    std::string folder = project_.GetAlbumFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const CThemeTemplateItem_Root& root = *GetThemeTemplateManager()->GetRoot();
    // The output page name wins when the template has one; otherwise the template's own page name
    // is used.
    const std::string page =
        root.GetOutputHtmlName().empty() ? root.GetHtmlFile() : root.GetOutputHtmlName();
    return folder + page;
}

std::string CDlgPublishOK::ShowPagePath() const {
    if (project_.GetThemeStyle() == 1) return TemplatePagePath();
    std::string folder = project_.GetOutputFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + project_.GetHtmlFileName();
}

bool CDlgPublishOK::Launch(const std::string& target, std::string* error) {
    // Override cursors stack, so this one needs exactly one restore, done before the caller can
    // put up a message box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = launcher(target, error);
    QApplication::restoreOverrideCursor();
    return opened;
}

void CDlgPublishOK::LaunchOrWarn(const std::string& target) {
    std::string error;
    if (!Launch(target, &error)) {
        app::ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("Pictavo Professional"),
                            QString::fromStdString(error));
    }
}

void CDlgPublishOK::OnOpenOutputFolder() {
    LaunchOrWarn(ShowFolder());
}

// A template show gets only a warning when its page can't be opened, while a classic show still
// plays in the viewer, with a note saying why.
void CDlgPublishOK::OnViewSlideShow() {
    // The show is its page, with its player and files around it, as whoever gets it sees it.
    if (project_.GetThemeStyle() == 1) {
        LaunchOrWarn(ShowPagePath());
        return;
    }
    std::string error;
    if (Launch(ShowPagePath(), &error)) {
        // Clears the note that an earlier failed attempt may have left on the page.
        viewerNote_->hide();
        return;
    }
    // Nothing here opens a web page: the classic movie still plays in the program's viewer.
    const QString note =
        tr("The show's page could not be opened (%1), so the slide show plays in the viewer "
           "of Pictavo Professional.")
            .arg(error.empty() ? tr("no program opens web pages") : QString::fromStdString(error));
    viewerNote_->setText(note);
    viewerNote_->setAccessibleName(note);
    viewerNote_->show();
    showMovie(this, QString::fromStdString(project_.GetOutputFolder()),
              QString::fromStdString(project_.GetSwfFileName()));
}

void CDlgPublishOK::OnUpload() {
    // The parent is looked up at the click; without one the click does nothing.
    if (QWidget* host = parentWidget()) {
        app::QtMessageSink(host).Post(WM_UPLOAD_BEGIN, 0, 0);
    }
}

}  // namespace publishui
