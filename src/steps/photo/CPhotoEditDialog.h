#pragma once

#include <QDialog>

#include <cstdint>

#include "image/Image.h"
#include "image/PhotoEdits.h"

class CAlbumProject;
class QLabel;
class QSlider;
class QSpinBox;

namespace steps {

// The photo editing dialog: crop, rotation, brightness and contrast of one photo with a live
// preview. OK stores the edits in the imaging list (they reach the ".info" file with the next
// save and every rendering), the rotation in the photo's record, marks the project modified
// and reports the reply message (wParam: the photo index) to the owner.
class CPhotoEditDialog : public QDialog {
    Q_OBJECT
public:
    CPhotoEditDialog(CAlbumProject& project, int index, QWidget* owner, std::uint32_t replyMessage);

    // The edits and rotation as the controls now say.
    image::PhotoEdits Edits() const;
    int RotateAngle() const { return angle_; }
    void RotateClockwise();
    void RotateCounterclockwise();
    // The preview as last drawn (for tests and screenshots).
    QImage PreviewImage() const { return preview_; }

    QSpinBox* CropLeft() const { return crop_[0]; }
    QSpinBox* CropTop() const { return crop_[1]; }
    QSpinBox* CropRight() const { return crop_[2]; }
    QSpinBox* CropBottom() const { return crop_[3]; }
    QSlider* Brightness() const { return brightness_; }
    QSlider* Contrast() const { return contrast_; }

public slots:
    void accept() override;

private:
    void LoadControls(const image::PhotoEdits& edits);
    void Reset();
    void UpdatePreview();

    CAlbumProject& project_;
    const int index_;
    QWidget* owner_;
    const std::uint32_t reply_;
    image::Image source_;  // the photo at preview size, unedited
    QImage preview_;
    int angle_ = 0;
    QLabel* view_ = nullptr;
    QSpinBox* crop_[4] = {};
    QSlider* brightness_ = nullptr;
    QSlider* contrast_ = nullptr;
    bool loading_ = false;
};

// Opens the editing dialog for photo `index` of the project, modal over `owner`; the reply
// message goes to `owner` after a change. Returns the dialog's result (0 when it was
// cancelled or the index is bad).
int ShowProcessDialog(CAlbumProject& project, int index, QWidget* owner,
                      std::uint32_t replyMessage);

}  // namespace steps
