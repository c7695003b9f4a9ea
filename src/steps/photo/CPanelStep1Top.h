#pragma once

#include <QWidget>

class CAlbumProject;
class QStackedLayout;

namespace steps {

class CExplorerBar;
class CPanelPhotoInfo;

// The top panel of the photo step: the explorer bar, the transition page or the photo
// information panel, one at a time. The transition page is handed in by the theme step; until
// then a blank placeholder holds its place.
class CPanelStep1Top : public QWidget {
    Q_OBJECT
public:
    enum Page { ExplorerPage = 0, TransitionPage = 1, PhotoInfoPage = 2 };

    explicit CPanelStep1Top(CAlbumProject& project, QWidget* parent = nullptr);

    void ShowExplorerBar();
    void ShowTransitionEffect();
    void ShowPhotoInfo();
    int CurrentPage() const;
    // Puts the transition page in the placeholder's place (the panel takes ownership).
    void SetTransitionPage(QWidget* page);

    CExplorerBar* ExplorerBar() const { return explorer_; }
    CPanelPhotoInfo* PhotoInfo() const { return info_; }
    QWidget* TransitionPageWidget() const { return transition_; }

private:
    void ShowPage(int page);

    QStackedLayout* stack_ = nullptr;
    CExplorerBar* explorer_ = nullptr;
    QWidget* transition_ = nullptr;
    CPanelPhotoInfo* info_ = nullptr;
};

}  // namespace steps
