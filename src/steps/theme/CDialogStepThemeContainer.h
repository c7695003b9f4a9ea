#pragma once

#include "widgets/controls/PropertyPageBackground.h"
#include "widgets/core/ProjectPage.h"

class CAlbumProject;
class QPushButton;

namespace app {
class CImageButtonStrip;
}

namespace steps {

class CDialogStepTheme;

// The theme step: a two-button strip choosing the theme style, the classic step page and the
// template step page (built elsewhere, made by name), of which the project's style shows. A
// switch stores the pages being left into the project, then loads the pages being entered, so
// music, background colour and default durations stay the same on both sides.
class CDialogStepThemeContainer : public app::CPropertyPageBackground {
    Q_OBJECT
public:
    static constexpr int kStripTop = 40;
    static constexpr QRect kStripRect{266, 0, 339, 40};

    explicit CDialogStepThemeContainer(CAlbumProject& project, QWidget* parent = nullptr);

    void ShowStylePage();
    void SyncMusicLists();
    // Stores the options of the style being left and shows them on the other; a refused value
    // is returned and nothing is shown.
    app::PageStore SyncOptions();
    void SwitchStyle(int style);

    CDialogStepTheme* ClassicPage() const { return classic_; }
    QWidget* TemplatePage() const { return template_; }
    app::CImageButtonStrip* Strip() const { return strip_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowStyle(int style);
    void MarkStrip(int style);
    void MarkPhotosPending();

    CAlbumProject& project_;
    app::CImageButtonStrip* strip_ = nullptr;
    QPushButton* oldStyle_ = nullptr;
    QPushButton* newStyle_ = nullptr;
    CDialogStepTheme* classic_ = nullptr;
    QWidget* template_ = nullptr;
};

}  // namespace steps
