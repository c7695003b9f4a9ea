#pragma once

#include <QWidget>

class CAlbumProject;

namespace steps {

class CDialogPhotoProperties;

// Holds the photo properties page centred on a quiet background.
class CPanelPhotoInfo : public QWidget {
    Q_OBJECT
public:
    explicit CPanelPhotoInfo(CAlbumProject& project, QWidget* parent = nullptr);
    CDialogPhotoProperties* Properties() const { return properties_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CDialogPhotoProperties* properties_ = nullptr;
};

}  // namespace steps
