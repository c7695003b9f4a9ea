#pragma once

#include "widgets/controls/PropertyPageBackground.h"
#include "widgets/core/ProjectPage.h"

class CAlbumProject;
class CThemeTemplateManager;
class QSplitter;

namespace steps {

class CDialogStepThemeNewOper;
class CDialogStepThemeNewRightPanel;

// The template theme step: the preview on the left and, past a splitter, the gallery or the
// property editor above the music page on the right.
class CDialogStepThemeNew : public app::CPropertyPageBackground, public app::IPhotoCopies {
    Q_OBJECT
public:
    static constexpr int kRightMinWidth = 80;
    static constexpr int kRightMaxWidth = 380;

    CDialogStepThemeNew(CThemeTemplateManager* manager, CAlbumProject* project,
                        QWidget* parent = nullptr);

    // The photos-pending flag of the preview: 1 makes the next preview write the slide
    // pictures again.
    Q_INVOKABLE int GetPhotosPending() const;
    Q_INVOKABLE void SetPhotosPending(int pending) override;

    CDialogStepThemeNewOper* Oper() const { return oper_; }
    CDialogStepThemeNewRightPanel* RightPanel() const { return right_; }
    QSplitter* Splitter() const { return splitter_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TellDescendants(bool shown);

    QSplitter* splitter_;
    CDialogStepThemeNewOper* oper_;
    CDialogStepThemeNewRightPanel* right_;
};

}  // namespace steps
