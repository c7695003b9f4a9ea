/*
 * Makes the theme preview and plays it. The bar's buttons find the panel by name and call Preview
 * or StopPreview. Preview stores pending page edits, runs the progress dialog modally and reports
 * its problems, then either shows a failure text or goes on to PlayPreview, which loads the
 * finished movie from the manager's preview folder. The movie view and the failure text lie
 * outside the layout: frame_ only reserves the space, and their geometry is worked out from it by
 * hand.
 */
#include "steps/template/CDialogStepThemeNewRightPanel.h"

#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/template/CDlgPreviewProgress.h"
#include "steps/template/TemplatePreviewState.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/swfview/SwfView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace steps {

using tplui::TemplatePreviewState;

CDialogStepThemeNewPreviewBar::CDialogStepThemeNewPreviewBar(QWidget* parent)
    : QWidget(parent),
      play_(new QPushButton(tr("Play"), this)),
      refresh_(new QPushButton(tr("Refresh"), this)),
      stop_(new QPushButton(tr("Stop"), this)) {
    setObjectName(QStringLiteral("CDialogStepThemeNewPreviewBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 0, 0);
    row->setSpacing(12);
    for (QPushButton* b : {play_, refresh_, stop_}) {
        b->setMinimumSize(82, 27);
        b->setAccessibleName(b->text());
        b->setToolTip(b->text());
        row->addWidget(b);
    }
    // The panel is looked up at each click, because the bar is built inside the panel's
    // constructor, before the page has registered the panel.
    auto panel = [] {
        return app::GetUIDataManager().Lookup<CDialogStepThemeNewRightPanel>(
            QStringLiteral("CDialogStepThemeNewRightPanel"));
    };
    connect(play_, &QPushButton::clicked, this, [panel] {
        if (auto* p = panel()) p->Preview(1);
    });
    // Refresh passes 0 and leaves the photos-pending flag as it stands, whereas Play passes 1 and
    // sets it.
    connect(refresh_, &QPushButton::clicked, this, [panel] {
        if (auto* p = panel()) p->Preview(0);
    });
    connect(stop_, &QPushButton::clicked, this, [panel] {
        if (auto* p = panel()) p->StopPreview();
    });
}

CDialogStepThemeNewRightPanel::CDialogStepThemeNewRightPanel(CThemeTemplateManager* manager,
                                                             CAlbumProject* project,
                                                             QWidget* parent)
    : app::CPropertyPageBackground(parent),
      manager_(manager),
      project_(project),
      label_(new QLabel(tr("Theme Preview:"), this)),
      frame_(new QWidget(this)),
      bar_(new CDialogStepThemeNewPreviewBar(this)),
      problem_(new QLabel(this)),
      failure_(new QLabel(this)) {
    setObjectName(QStringLiteral("CDialogStepThemeNewRightPanel"));
    SetBackgroundColor(0xFBF8F5, false);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 2, 8, 2);
    rows->setSpacing(0);
    rows->addSpacing(2);
    rows->addWidget(label_);
    rows->addSpacing(6);
    frame_->setObjectName(QStringLiteral("previewFrame"));
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_->setMinimumSize(120, 100);
    rows->addWidget(frame_, 1);
    problem_->setObjectName(QStringLiteral("PreviewProblems"));
    problem_->setWordWrap(true);
    problem_->hide();
    // Drawn over the black preview area, outside the layout.
    failure_->setObjectName(QStringLiteral("PreviewFailure"));
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setMargin(12);
    QPalette onBlack = failure_->palette();
    onBlack.setColor(QPalette::WindowText, Qt::white);
    failure_->setPalette(onBlack);
    failure_->hide();
    rows->addWidget(problem_);
    rows->addSpacing(2);
    rows->addWidget(bar_, 0, Qt::AlignHCenter);
}

CDialogStepThemeNewRightPanel::~CDialogStepThemeNewRightPanel() {
    // The view is a child widget, deleted only later by the QWidget base destructor, so it can
    // still be told to stop here.
    StopPreview();
}

QRect CDialogStepThemeNewRightPanel::PreviewArea() const {
    // Leaves a margin of 20 pixels at the sides and 15 above and below: a 400 by 300 frame gives
    // an area of 360 by 270.
    return frame_->geometry().adjusted(20, 15, -20, -15);
}

// Centres the movie in the area, keeping its proportions. A movie that fits keeps its own size and
// is never enlarged; a width or height of zero or less counts as 100.
QRect CDialogStepThemeNewRightPanel::MovieRect(const QRect& area, QSize movie) {
    long w = movie.width() > 0 ? movie.width() : 100;
    long h = movie.height() > 0 ? movie.height() : 100;
    const long mw = w;
    const long mh = h;
    // Fits the height first, then the width if that is still too large. For an area of 360 by 270,
    // a 1600 by 600 movie first becomes 720 by 270, then 360 by 135, placed 67 pixels below the
    // top of the area.
    if (area.width() < w || area.height() < h) {
        h = area.height();
        w = mw * area.height() / mh;
        if (w > area.width()) {
            w = area.width();
            h = mh * area.width() / mw;
        }
    }
    const QRect r(area.left() + (area.width() - static_cast<int>(w)) / 2,
                  area.top() + (area.height() - static_cast<int>(h)) / 2, static_cast<int>(w),
                  static_cast<int>(h));
    return r.intersected(area);
}

int CDialogStepThemeNewRightPanel::Preview(int photos) {
    // The dialog's exec() runs a nested event loop, so a preview queued by the gallery can arrive
    // while one is being made; it is dropped, not postponed.
    if (running_) return 0;  // one preview at a time
    // The preview is made from the project: every page ends its edit and stores what the user
    // changed, like any other way out; a page that refuses (the user has been told) stops it.
    if (!app::GetUIDataManager().StoreProjectPages()) return 0;
    // Comes after the pages have agreed, so a refusal leaves the old movie playing, and before the
    // job starts, so the old movie is not running during it.
    StopPreview();
    if (photos == 1) {
        if (auto* page = app::GetUIDataManager().Lookup<CDialogStepThemeNew>(
                QStringLiteral("CDialogStepThemeNew"))) {
            // The page passes the flag on to the same shared state that the other branch sets
            // directly.
            page->SetPhotosPending(1);
        } else {
            TemplatePreviewState::Instance().SetPhotosPending(1);
        }
    }
    problem_->hide();
    failure_->hide();
    auto* dialog = new CDlgPreviewProgress(manager_, project_, this);
    running_ = dialog;
    if (dialog->Start()) {
        // Sent before exec() blocks, so listeners get hold of the dialog while it is running. If
        // Start() fails, both calls are skipped and the results are read straight away.
        emit previewStarted(dialog);
        dialog->exec();
    }
    // Everything needed later is copied out before the dialog is deleted.
    const bool stopped = dialog->WasStopped();
    const bool failed = dialog->Failed();
    std::vector<std::string> problems = dialog->Problems();
    delete dialog;
    if (!problems.empty()) {
        // Only the first problem is spelled out: with three, the line ends in "(and 2 more)".
        problem_->setText(
            QString::fromStdString(problems.front()) +
            (problems.size() > 1 ? tr(" (and %1 more)").arg(problems.size() - 1) : QString()));
        problem_->setToolTip(problem_->text());
        problem_->show();
    }
    if (failed) {
        // Whatever movie is still in the preview folder is not this preview's: say why there
        // is none instead of playing it.
        QString text = tr("The preview could not be made:");
        for (const std::string& p : problems) text += QLatin1Char('\n') + QString::fromStdString(p);
        failure_->setText(text);
        // Showing the problem line takes height from the frame, so the layout is brought up to
        // date before the preview area is measured.
        if (layout()) layout()->activate();
        failure_->setGeometry(PreviewArea());
        failure_->show();
        failure_->raise();
        return 0;
    }
    if (stopped) return 0;  // cancelled: nothing plays
    PlayPreview();
    return 1;
}

void CDialogStepThemeNewRightPanel::PlayPreview() {
    StopPreview();
    if (!manager_) return;
    // The preview area is where the layout puts the frame: lay out pending changes first.
    if (layout()) layout()->activate();
    // The template's own movie size sets the proportions that MovieRect keeps.
    CThemeTemplateItem_Root* root = manager_->GetRoot();
    const QSize movie(static_cast<int>(root->GetMovieWidth()),
                      static_cast<int>(root->GetMovieHeight()));
    // The view stays between previews: starting its web player again costs seconds.
    if (!swf_) {
        swf_ = new app::SwfView(this);
        swf_->setObjectName(QStringLiteral("StaticFlash"));
        swf_->setAccessibleName(tr("Theme Preview"));
    }
    swf_->setGeometry(MovieRect(PreviewArea(), movie));
    // The view reads the preview folder and nothing else.
    if (swf_->SetFolder(QString::fromStdString(manager_->GetPreviewFolder()))) {
        // The job copies the player under the output name an earlier publish set, else under
        // the template's own name: play the one it wrote.
        std::string name =
            root->GetOutputSwfName().empty() ? root->GetSwfFile() : root->GetOutputSwfName();
        SanitizeFileName(name, '-');
        swf_->LoadMovie(QString::fromStdString(name));
    }
    swf_->show();
    swf_->raise();
}

void CDialogStepThemeNewRightPanel::StopPreview() {
    if (swf_ && swf_->isVisible()) {
        swf_->Stop();
        swf_->hide();
    }
    // paintEvent draws differently while a movie plays, so the background needs repainting.
    update();
}

bool CDialogStepThemeNewRightPanel::IsPlaying() const {
    // isHidden() reports only an explicit hide, so a view whose page is not on screen at the
    // moment still counts as playing.
    return swf_ && !swf_->isHidden();
}

void CDialogStepThemeNewRightPanel::resizeEvent(QResizeEvent* event) {
    app::CPropertyPageBackground::resizeEvent(event);
    // The layout does not manage the failure text, so it has to be moved along with the frame on
    // each resize.
    if (!failure_->isHidden()) {
        if (layout()) layout()->activate();
        failure_->setGeometry(PreviewArea());
    }
    if (IsPlaying() && manager_) {
        CThemeTemplateItem_Root* root = manager_->GetRoot();
        swf_->setGeometry(
            MovieRect(PreviewArea(), QSize(static_cast<int>(root->GetMovieWidth()),
                                           static_cast<int>(root->GetMovieHeight()))));
    }
}

void CDialogStepThemeNewRightPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xF5, 0xF8, 0xFB));
    g.setColorAt(1, QColor(0xA6, 0xBF, 0xDA));
    p.fillRect(rect(), g);
    QRect area = PreviewArea();
    // The view's geometry is set only on playing and resizing, and the frame may have moved since.
    // The union keeps black behind the whole view.
    if (IsPlaying()) area = area.united(swf_->geometry());
    p.fillRect(area, Qt::black);
}

}  // namespace steps
