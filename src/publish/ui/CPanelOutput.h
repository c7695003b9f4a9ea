#pragma once

#include <QWidget>

class CAlbumProject;

namespace publishui {

class CDlgPublish;

// The lower panel of the publish step: the publish page, or the burn page for a disc.
class CPanelOutput : public QWidget {
    Q_OBJECT
public:
    explicit CPanelOutput(CAlbumProject& project, QWidget* parent = nullptr);

    CDlgPublish* PublishPage() const { return publish_; }
    // The burn page (a blank placeholder when the shell registered none).
    QWidget* BurnPage() const { return burn_; }

    void ShowPublishPage();
    void ShowBurnDiscPage();

private:
    CDlgPublish* publish_ = nullptr;
    QWidget* burn_ = nullptr;
};

}  // namespace publishui
