#pragma once

#include "steps/template/CDlgPreviewProgress.h"
#include "widgets/controls/PropertyPageBackground.h"

#include "widgets/swfview/SwfView.h"

#include <QPointer>
#include <QRect>

class CAlbumProject;
class CThemeTemplateManager;
class QLabel;
class QPushButton;

namespace steps {

// The Play, Refresh and Stop buttons under the preview.
class CDialogStepThemeNewPreviewBar : public QWidget {
    Q_OBJECT
public:
    explicit CDialogStepThemeNewPreviewBar(QWidget* parent = nullptr);
    QPushButton* PlayButton() const { return play_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* StopButton() const { return stop_; }

private:
    QPushButton* play_;
    QPushButton* refresh_;
    QPushButton* stop_;
};

// The preview of the template theme step: makes a slide show of the project with the current
// template in the preview folder (the output job in preview mode, under its progress dialog)
// and plays it in the movie view.
class CDialogStepThemeNewRightPanel : public app::CPropertyPageBackground {
    Q_OBJECT
public:
    CDialogStepThemeNewRightPanel(CThemeTemplateManager* manager, CAlbumProject* project,
                                  QWidget* parent = nullptr);
    ~CDialogStepThemeNewRightPanel() override;

    // Runs a preview; photos 1 writes the slide pictures again. 1 when a movie plays after it.
    Q_INVOKABLE int Preview(int photos);
    Q_INVOKABLE void PlayPreview();
    Q_INVOKABLE void StopPreview();

    // The movie's window rectangle for a movie of `movie` size in the preview area `area`.
    static QRect MovieRect(const QRect& area, QSize movie);
    QRect PreviewArea() const;

    // The movie view (kept hidden between previews once made), and whether it shows a movie.
    app::SwfView* Movie() const { return swf_; }
    bool IsPlaying() const;
    CDialogStepThemeNewPreviewBar* Bar() const { return bar_; }
    // What a preview that played left out (under the preview), and why a preview could not be
    // made (in the preview area, where no movie plays then).
    QLabel* ProblemLine() const { return problem_; }
    QLabel* FailureText() const { return failure_; }
    // The progress dialog of the preview under way (tests drive it); null between previews.
    CDlgPreviewProgress* RunningDialog() const { return running_; }

signals:
    // A preview dialog is about to run modally.
    void previewStarted(steps::CDlgPreviewProgress* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CThemeTemplateManager* manager_;
    CAlbumProject* project_;
    QLabel* label_;
    QWidget* frame_;
    CDialogStepThemeNewPreviewBar* bar_;
    QLabel* problem_;
    QLabel* failure_;
    QPointer<app::SwfView> swf_;
    QPointer<CDlgPreviewProgress> running_;
};

}  // namespace steps
