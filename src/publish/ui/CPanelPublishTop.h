#pragma once

#include <QWidget>

class CAlbumProject;

namespace publishui {

class CDlgOutputOption;

// The top panel of the publish step: the output type page.
class CPanelPublishTop : public QWidget {
    Q_OBJECT
public:
    explicit CPanelPublishTop(CAlbumProject& project, QWidget* parent = nullptr);
    CDlgOutputOption* OutputOption() const { return option_; }

private:
    CDlgOutputOption* option_ = nullptr;
};

}  // namespace publishui
